/*
 * The left-hand keyword panel. It builds three search options, a keyword box, a search button, a
 * keyword list and a display button at fixed twip positions. It fills the list from the dictionary
 * file, and a clicked keyword is copied into the box. When the box is emptied, or holds only
 * spaces, the whole list is read and shown again. Both loading and refilling pass through
 * ShowKeywords, which replaces the list's contents.
 */
#include "lookup/KeywordPanel.h"

#include "dictionary/modDB.h"
#include "lookup/KeywordList.h"
#include "lookup/modDict.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/twips.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

KeywordPanel::KeywordPanel(QWidget* parent) : QWidget(parent)
{
    // Runs before placeControls and the connections, because both use the pointers these controls
    // are stored in.
    createControls();
    placeControls();
    connect(lstKeys, &QTreeWidget::itemClicked, this, &KeywordPanel::lstKeys_Click);
    connect(txtKey, &QLineEdit::textChanged, this, &KeywordPanel::txtKey_Change);
}

void KeywordPanel::createControls()
{
    optWildCard = new QRadioButton(QStringLiteral("Use WildCard (*)"), this);
    optExact = new QRadioButton(QStringLiteral("Exact Search"), this);
    optGoogle = new QRadioButton(QStringLiteral("Google Search"), this);
    auto* options = new QButtonGroup(this);
    for (QRadioButton* option : {optWildCard, optExact, optGoogle})
        options->addButton(option);
    // The button group keeps exactly one of the three checked, and Exact Search is the one checked
    // at start.
    optExact->setChecked(true);

    Label1 = new QLabel(QStringLiteral("Type in the Key&word to find:"), this);
    txtKey = new QLineEdit(this);
    // The ampersand before "w" makes Alt+W move the focus into the keyword box.
    Label1->setBuddy(txtKey);
    cmdSearch = new QPushButton(QStringLiteral("&Search"), this);

    lstKeys = new QTreeWidget(this);
    lstKeys->setColumnCount(1);
    lstKeys->setHeaderLabels({QStringLiteral("Keywords")});
    lstKeys->setRootIsDecorated(false);
    lstKeys->setUniformRowHeights(true);
    lstKeys->setSelectionMode(QAbstractItemView::SingleSelection);
    lstKeys->header()->setStretchLastSection(false);
    lstKeys->header()->setSectionResizeMode(QHeaderView::Interactive);
    // 1440 twips is 96 pixels (1440 / 15); LoadKeywords widens the column again once the list has
    // been placed.
    lstKeys->setColumnWidth(0, twips::toPixels(1440));

    cmdDisplay = new QPushButton(QStringLiteral("&Display"), this);

    // The keyword box and the three options keep the default font.
    for (QWidget* control : std::initializer_list<QWidget*>{Label1, cmdSearch, lstKeys, cmdDisplay})
        control->setFont(controls::verdana());
}

void KeywordPanel::placeControls()
{
    // The top of -30 twips becomes -2 pixels, so the first option starts just above the panel's
    // edge.
    controls::place(optWildCard, 90, -30, 2205, 315);
    controls::place(optExact, 90, 255, 2205, 315);
    controls::place(optGoogle, 90, 540, 2205, 315);
    controls::place(Label1, 120, 840, 2445, 195);
    controls::place(txtKey, 60, 1110, 2775, 375);
    controls::place(cmdSearch, 60, 1500, 2775, 435);
    controls::place(lstKeys, 60, 1920, 2775, 6225);
    controls::place(cmdDisplay, 60, 8160, 2775, 435);
}

void KeywordPanel::LoadKeywords()
{
    // A dictionary that cannot be read at load leaves the list empty; the window still opens.
    QStringList keywords;
    ReadAllKeywords(DataFilePath(), keywords);
    ShowKeywords(keywords);
    // The column is 200 twips narrower than the list. Example: a 185 px list is 2775 twips, minus
    // 200 gives 2575, which truncates to a 171 px column.
    lstKeys->setColumnWidth(0, twips::toPixels(twips::fromPixels(lstKeys->width()) - 200));
}

void KeywordPanel::ShowKeywords(const QStringList& keywords)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(keywords.size());
    for (const QString& keyword : keywords)
        items << new QTreeWidgetItem(QStringList{keyword});
    // The items are built first, and painting is held off while the old ones are cleared and the
    // new ones added, so the list repaints once.
    lstKeys->setUpdatesEnabled(false);
    lstKeys->clear();
    lstKeys->addTopLevelItems(items);
    lstKeys->setUpdatesEnabled(true);
}

void KeywordPanel::lstKeys_Click()
{
    const QList<QTreeWidgetItem*> selected = lstKeys->selectedItems();
    // Single selection means the first selected item is the clicked one. Setting the text fires
    // txtKey_Change, which leaves the list alone unless the keyword is blank.
    if (!selected.isEmpty())
        txtKey->setText(selected.first()->text(0));
}

void KeywordPanel::txtKey_Change()
{
    // Any text other than spaces leaves the list as it is.
    if (!TrimSpaces(txtKey->text()).isEmpty())
        return;
    QStringList keywords;
    // Unlike LoadKeywords, a failed read here is reported and the list already shown is kept.
    if (Status read = ReadAllKeywords(DataFilePath(), keywords); !read) {
        msgbox::MsgBox(QStringLiteral("The keyword list cannot be shown.\r%1").arg(read.error()), msgbox::vbInformation);
        return;
    }
    ShowKeywords(keywords);
}
