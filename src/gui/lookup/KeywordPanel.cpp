#include "gui/lookup/KeywordPanel.h"

#include "core/common/ProgramState.h"
#include "core/dictionary/modDB.h"
#include "core/lookup/TermPageMatches.h"
#include "core/lookup/modDict.h"
#include "core/views/BrowserAddress.h"
#include "gui/lookup/KeywordListModel.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/NearestKeywordLinks.h"
#include "gui/platform/Announcer.h"
#include "gui/platform/ClickableLabel.h"
#include "gui/platform/controls.h"
#include "gui/platform/fontscale.h"
#include "gui/platform/msgbox.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QValidator>

namespace {

const QString EnterTermMessage = QStringLiteral("Please Enter Search Term");
const QString NotFoundMessage = QStringLiteral("Keyword not found - Please search in google\r"
                                               "Or write to us so that we can add the term in our dictionary");
constexpr int EnterKey = 13;

QString keywordsFound(int count)
{
    return count == 1 ? QStringLiteral("1 keyword found") : QStringLiteral("%1 keywords found").arg(count);
}
// How often the list looks whether the dictionary's read has landed: often enough that the user
// sees no wait beyond the read's own.
constexpr int ReadWatchMs = 10;

// The keyword box holds one line. The box keeps pasted line breaks, which a web page's search
// field then drops, running the words on either side together: each becomes a space instead.
// A validator sees every change, typed, pasted, dropped or set, before the box shows it.
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override
    {
        position = int(OnOneLine(input.left(position)).size());
        input = OnOneLine(input);
        return Acceptable;
    }
};

} // namespace

KeywordPanel::KeywordPanel(QWidget* parent) : QWidget(parent)
{
    createControls();
    placeControls();
    connectHandlers();
}

void KeywordPanel::connectHandlers()
{
    // The web views search for whatever the box holds; they read it from the program's state.
    KeywordText = txtKey->text();
    connect(txtKey, &QLineEdit::textChanged, this, [](const QString& text) { KeywordText = text; });
    connect(lstKeys, &QAbstractItemView::clicked, this, &KeywordPanel::lstKeys_Click);
    // Activation is a double click on an item, or Enter on the list for keyboard users: it acts
    // on that row, which the user sees. A double click where no item lies (an empty list, or below
    // the last item) is caught by the filter.
    connect(lstKeys, &QAbstractItemView::activated, this, [this](const QModelIndex& row) {
        selectRow(row);
        lstKeys_DblClick();
    });
    lstKeys->viewport()->installEventFilter(this);
    // The row the keyboard is on is the selected row, so Display acts on it too.
    lstKeys->installEventFilter(this);
    connect(lstKeys->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& row) {
        if (lstKeys->hasFocus())
            selectRow(row);
    });
    connect(txtKey, &QLineEdit::textChanged, this, &KeywordPanel::txtKey_Change);
    txtKey->installEventFilter(this);
    connect(cmdSearch, &QPushButton::clicked, this, &KeywordPanel::cmdSearch_Click);
    connect(cmdDisplay, &QPushButton::clicked, this, &KeywordPanel::cmdDisplay_Click);
    for (QRadioButton* option : {optWildCard, optExact, optGoogle})
        connect(option, &QRadioButton::toggled, this, &KeywordPanel::tabToChosenOptionOnly);
    tabToChosenOptionOnly();
    connect(optExact, &QRadioButton::clicked, this, &KeywordPanel::optExact_Click);
    connect(optWildCard, &QRadioButton::clicked, this, &KeywordPanel::optWildCard_Click);
    connect(optGoogle, &QRadioButton::clicked, this, &KeywordPanel::optGoogle_Click);
    // A list that changes is no longer the answer the links stood for.
    connect(m_keywords, &QAbstractItemModel::modelReset, picNearest, &QWidget::hide);
    connect(picNearest, &NearestKeywordLinks::chosen, this, &KeywordPanel::DisplayKeyword);
    connect(m_readWatch, &QTimer::timeout, this, &KeywordPanel::listKeywordsOnceRead);
}

bool KeywordPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtKey && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (!typed.isEmpty())
            txtKey_KeyPress(typed.front().unicode());
    }
    if (watched == lstKeys && event->type() == QEvent::FocusIn)
        selectKeyboardRow(static_cast<QFocusEvent*>(event)->reason());
    if ((watched == lstKeys && event->type() == QEvent::Move) ||
        (watched == lstKeys->viewport() && event->type() == QEvent::Resize))
        placeNearestOverList();
    if (watched == lstKeys->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        !lstKeys->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid())
        lstKeys_DblClick();
    return QWidget::eventFilter(watched, event); // the key or click still reaches the control
}

void KeywordPanel::selectRow(const QModelIndex& row)
{
    if (row.isValid() && !lstKeys->selectionModel()->isRowSelected(row.row()))
        lstKeys->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// A list reached with Tab shows its keyboard row (the first one, when it had none) as selected.
// A click selects the row under the mouse itself.
void KeywordPanel::selectKeyboardRow(Qt::FocusReason reason)
{
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
        return;
    if (!lstKeys->currentIndex().isValid() && m_keywords->rowCount() > 0)
        lstKeys->setCurrentIndex(m_keywords->index(0));
    selectRow(lstKeys->currentIndex());
}

// The options are one stop for Tab, as a group of option buttons is: Tab and Shift+Tab reach the
// chosen one alone, and the arrow keys move between them.
void KeywordPanel::tabToChosenOptionOnly()
{
    for (QRadioButton* option : {optWildCard, optExact, optGoogle})
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void KeywordPanel::createControls()
{
    optWildCard = new QRadioButton(QStringLiteral("Use WildCard (*)"), this);
    optExact = new QRadioButton(QStringLiteral("Exact Search"), this);
    optGoogle = new QRadioButton(QStringLiteral("Google Search"), this);
    auto* options = new QButtonGroup(this);
    for (QRadioButton* option : {optWildCard, optExact, optGoogle}) {
        options->addButton(option);
        controls::ringOptionCircle(option);
    }
    optExact->setChecked(true);

    Label1 = new QLabel(QStringLiteral("Type in the Key&word to find:"), this);
    txtKey = new QLineEdit(this);
    txtKey->setValidator(new OneLineValidator(txtKey));
    Label1->setBuddy(txtKey);
    cmdSearch = new QPushButton(QStringLiteral("&Search"), this);

    lstKeys = new KeywordListView(this);
    m_keywords = new KeywordListModel(lstKeys);
    lstKeys->setModel(m_keywords);
    lstKeys->setSelectionMode(QAbstractItemView::SingleSelection);
    lstKeys->setColumnWidth(0, fontscale::pixels(1440));
    m_readWatch = new QTimer(this);
    m_readWatch->setInterval(ReadWatchMs);

    cmdDisplay = new QPushButton(QStringLiteral("&Display"), this);
    // Over the empty list's top, so that it reads as the list's answer and Tab reaches it from
    // the list. It is the panel's own, not the list's, whose accessible children are its rows
    // alone: assistive technology then finds the links and their label.
    picNearest = new NearestKeywordLinks(this);
    // Tab goes from the list through the links to Display, in the order they stand.
    QWidget* previous = lstKeys;
    for (QWidget* link : picNearest->lblKeywords) {
        setTabOrder(previous, link);
        previous = link;
    }
    setTabOrder(previous, cmdDisplay);

    for (QWidget* control : std::initializer_list<QWidget*>{Label1, cmdSearch, lstKeys, cmdDisplay})
        control->setFont(controls::verdana());
    // Names a listener tells apart from the toolbar's Search, which opens the search engine.
    cmdSearch->setAccessibleName(QStringLiteral("Search keywords"));
    lstKeys->setAccessibleName(QStringLiteral("Keywords"));
}

void KeywordPanel::placeControls()
{
    controls::place(optWildCard, 90, -30, 2205, 315);
    controls::place(optExact, 90, 255, 2205, 315);
    controls::place(optGoogle, 90, 540, 2205, 315);
    controls::placeLabel(Label1, 120, 840, 2445, 195);
    controls::place(txtKey, 60, 1110, 2775, 375);
    controls::place(cmdSearch, 60, 1500, 2775, 435);
    controls::place(lstKeys, 60, 1920, 2775, 6225);
    controls::place(cmdDisplay, 60, 8160, 2775, 435);
}

void KeywordPanel::LoadKeywords()
{
    lstKeys->setColumnWidth(0, fontscale::pixels(fontscale::twips(lstKeys->width()) - 200));
    // A large dictionary may still be being read when the window is ready: the window shows at
    // once, and its list fills the moment the read lands. A search or a display asked for before
    // then waits for the whole read (readDictionary), so none ever acts on part of the keywords.
    if (KeywordIndexCache::ReadingAhead(DataFilePath())) {
        m_readWatch->start();
        return;
    }
    listEveryKeyword();
}

// A dictionary that cannot be read at load leaves the list empty; the window still opens, and
// start-up has told the user why.
void KeywordPanel::listEveryKeyword()
{
    std::shared_ptr<const KeywordIndex> index;
    if (!m_dictionary.Current(DataFilePath(), index))
        index.reset();
    m_keywords->ShowAll(index);
}

void KeywordPanel::listKeywordsOnceRead()
{
    if (KeywordIndexCache::ReadingAhead(DataFilePath()))
        return;
    m_readWatch->stop();
    // A search or a display that waited for the read has listed its own answer already.
    if (!m_keywords->isFilled())
        listEveryKeyword();
    emit readAheadListed();
}

void KeywordPanel::ShowKeywords(const QStringList& keywords)
{
    m_keywords->ShowAll(std::make_shared<const KeywordIndex>(KeywordIndex::OfKeywords(keywords)));
}

void KeywordPanel::FocusKeywordBox()
{
    txtKey->setFocus(Qt::ShortcutFocusReason);
    txtKey->selectAll();
}

void KeywordPanel::lstKeys_Click() { takeSelectedKeyword(); }

void KeywordPanel::txtKey_Change()
{
    if (!TrimSpaces(txtKey->text()).isEmpty())
        return;
    std::shared_ptr<const KeywordIndex> index;
    if (Status read = m_dictionary.Current(DataFilePath(), index); !read) {
        msgbox::MsgBox(QStringLiteral("The keyword list cannot be shown.\r%1").arg(read.error()),
                       msgbox::vbInformation);
        return;
    }
    m_keywords->ShowAll(index);
}

bool KeywordPanel::readDictionary(std::shared_ptr<const KeywordIndex>& index)
{
    const Status opened = m_dictionary.Current(DataFilePath(), index);
    if (!opened) {
        msgbox::MsgBox(QStringLiteral("The dictionary cannot be read.\r%1").arg(opened.error()), msgbox::vbInformation);
        txtKey->setFocus();
    }
    return opened.ok();
}

void KeywordPanel::takeSelectedKeyword()
{
    const QModelIndexList selected = lstKeys->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        txtKey->setText(selected.first().data().toString());
}

// The page of the first row whose keyword is `term` goes to the home view, as long as the list
// holds anything at all. A term that is no keyword goes there itself when it is a web address;
// any other is shown on a page of ours with the keywords that match it, so that nothing is sent
// to the search engine unless the user asks.
void KeywordPanel::lookUpAndShow(const std::shared_ptr<const KeywordIndex>& index, const QString& term)
{
    LookupValue = term;
    const LookupResult result = index->Find(term);
    if (result.found && result.link)
        LookupValue = *result.link;
    if (saidNothingFound(*index))
        return;
    if (ResolveAddress(LookupValue).kind == AddressKind::Term)
        showTermPage(index);
    else
        emit homeViewShowRequested(LookupValue);
    if (result.found)
        emit keywordDisplayed(result.keyword);
}

void KeywordPanel::listMatches(const std::shared_ptr<const KeywordIndex>& index, bool wildcard)
{
    if (wildcard)
        LookupValue = StripWildcards(txtKey->text().toLower());
    m_keywords->ShowRows(index, matchingRows(*index, wildcard));
}

std::vector<int> KeywordPanel::matchingRows(const KeywordIndex& index, bool wildcard) const
{
    if (wildcard)
        return index.WildcardMatches(StripWildcards(txtKey->text().toLower()));
    return index.ExactMatches(TrimSpaces(txtKey->text()).toLower());
}

// The keywords that match the box's text in the chosen mode, then those that have its words.
TermMatches KeywordPanel::termMatches(const KeywordIndex& index, const std::vector<int>& matching) const
{
    const QString term = TrimSpaces(txtKey->text());
    return TermPageMatches(index, matching, index.WordMatches(optWildCard->isChecked() ? StripWildcards(term) : term));
}

// The page of ours for the box's term; the list shows the keywords that the page says match it,
// as a search lists them. When none does, the list stays as it was: empty, it would make the next
// display say that nothing was found.
void KeywordPanel::showTermPage(const std::shared_ptr<const KeywordIndex>& index)
{
    const std::vector<int> matching = matchingRows(*index, optWildCard->isChecked());
    emit homeViewTermShowRequested(TrimSpaces(txtKey->text()), termMatches(*index, matching));
    if (!matching.empty())
        m_keywords->ShowRows(index, matching);
}

// An empty box brings every keyword back and asks for a term.
bool KeywordPanel::refillWhenBoxEmpty(const std::shared_ptr<const KeywordIndex>& index)
{
    if (!txtKey->text().isEmpty())
        return false;
    m_keywords->ShowAll(index);
    askForTerm();
    return true;
}

void KeywordPanel::askForTerm()
{
    msgbox::MsgBox(EnterTermMessage, msgbox::vbInformation);
    txtKey->setFocus();
}

// The found test: an empty list means nothing was found, which the user is told; once the box
// is closed, the nearest keywords are offered.
bool KeywordPanel::saidNothingFound(const KeywordIndex& index)
{
    if (m_keywords->rowCount() > 0)
        return false;
    msgbox::MsgBox(NotFoundMessage, msgbox::vbInformation);
    txtKey->setFocus();
    offerNearestKeywords(index);
    return true;
}

void KeywordPanel::offerNearestKeywords(const KeywordIndex& index)
{
    const QString term = StripWildcards(TrimSpaces(txtKey->text()));
    QStringList nearest;
    for (int row : index.NearestKeywords(term, NearestKeywordLinks::Most))
        nearest << index.keyword(row);
    picNearest->Offer(nearest);
    placeNearestOverList();
}

void KeywordPanel::placeNearestOverList()
{
    const QWidget* rows = lstKeys->viewport();
    picNearest->setGeometry(
        QRect(rows->mapTo(this, QPoint(0, 0)), QSize(rows->width(), picNearest->sizeHint().height())));
    picNearest->raise();
}

// A term that is no keyword is looked for among the words of the keywords: "hermit" finds "The
// Hermit". One keyword found is displayed as if it had been given; several are listed and shown
// on a page of ours; none leaves the display to say so as it always did.
void KeywordPanel::DisplayKeyword(const QString& term)
{
    std::shared_ptr<const KeywordIndex> index;
    if (!readDictionary(index))
        return;
    optExact->setChecked(true);
    txtKey->setText(term);
    if (!index->Find(TrimSpaces(txtKey->text())).found) {
        const std::vector<int> rows = index->WordMatches(TrimSpaces(txtKey->text()));
        if (NamesOneKeyword(*index, rows)) {
            txtKey->setText(index->keyword(rows.front()));
        } else if (!rows.empty()) {
            showKeywordsWithWords(index, rows);
            return;
        }
    }
    listMatches(index, false);
    lookUpAndShow(index, TrimSpaces(txtKey->text()));
}

// The keywords that have the box's words: the list shows them, and the home view a page of ours
// that lists them, so that nothing is asked of the web until the user chooses.
void KeywordPanel::showKeywordsWithWords(const std::shared_ptr<const KeywordIndex>& index, const std::vector<int>& rows)
{
    LookupValue = TrimSpaces(txtKey->text());
    m_keywords->ShowRows(index, rows);
    emit homeViewTermShowRequested(LookupValue, TermPageMatches(*index, matchingRows(*index, false), rows));
}

void KeywordPanel::cmdDisplay_Click()
{
    if (optGoogle->isChecked()) {
        emit webSearchRequested();
        return;
    }
    std::shared_ptr<const KeywordIndex> index;
    if (!readDictionary(index))
        return;
    if (refillWhenBoxEmpty(index))
        return;
    takeSelectedKeyword();
    lookUpAndShow(index, TrimSpaces(txtKey->text()).toLower());
}

void KeywordPanel::lstKeys_DblClick()
{
    std::shared_ptr<const KeywordIndex> index;
    if (!readDictionary(index))
        return;
    takeSelectedKeyword();
    lookUpAndShow(index, TrimSpaces(txtKey->text()));
}

void KeywordPanel::cmdSearch_Click()
{
    if (TrimSpaces(txtKey->text()).isEmpty()) {
        askForTerm();
        return;
    }
    if (optGoogle->isChecked()) {
        emit webSearchRequested();
        return;
    }
    std::shared_ptr<const KeywordIndex> index;
    if (!readDictionary(index))
        return;
    // An exact search of an empty table leaves the list as it was.
    if (optWildCard->isChecked() || index->rowCount() > 0)
        listMatches(index, optWildCard->isChecked());
    if (saidNothingFound(*index))
        return;
    Announce(keywordsFound(m_keywords->rowCount()));
    // A web address opens as it is, a keyword's name (letter case aside) opens its page, and any
    // other term a page of ours with the matches just listed.
    const QString term = TrimSpaces(txtKey->text());
    const LookupResult keyword = index->Find(term);
    if (keyword.found && keyword.link) {
        emit homeViewOpenRequested(*keyword.link);
        emit homeViewRaiseRequested();
        emit keywordDisplayed(keyword.keyword);
    } else if (ResolveAddress(term).kind == AddressKind::Term)
        emit homeViewTermOpenRequested(term, termMatches(*index, matchingRows(*index, optWildCard->isChecked())));
    else
        emit homeViewOpenRequested(term);
}

void KeywordPanel::txtKey_KeyPress(int keyAscii)
{
    if (keyAscii != EnterKey)
        return;
    if (optGoogle->isChecked()) {
        emit webSearchRequested();
        return;
    }
    std::shared_ptr<const KeywordIndex> index;
    if (!readDictionary(index))
        return;
    if (refillWhenBoxEmpty(index))
        return;
    listMatches(index, optWildCard->isChecked());
    if (saidNothingFound(*index))
        return;
    Announce(keywordsFound(m_keywords->rowCount()));
    emit homeViewForwardRequested();
}

void KeywordPanel::optExact_Click() { txtKey->setFocus(); }

void KeywordPanel::optWildCard_Click() { txtKey->setFocus(); }

void KeywordPanel::optGoogle_Click() { txtKey->setFocus(); }
