/*
 * Builds the dialog that asks for search words: a labelled field, a hint that is also read out as
 * the field's description, and a button box with Search as its default button and Close. Search
 * trims the words, hides the window and sends them through searchRequested. Because the field is
 * never cleared, Ask shows the earlier words selected.
 */
#include "gui/fulltext/SearchDefinitionsDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SearchDefinitionsDialog::SearchDefinitionsDialog(QWidget* parent)
    : QDialog(parent), txtWords(new QLineEdit(this)), cmdSearch(new QPushButton(QStringLiteral("&Search"), this))
{
    setWindowTitle(QStringLiteral("Search Definitions"));
    auto* prompt = new QLabel(QStringLiteral("&Words to find in the kept definitions:"), this);
    prompt->setBuddy(txtWords);
    auto* hint = new QLabel(QStringLiteral("Put words in quotes to find them together, as a phrase."), this);
    txtWords->setAccessibleDescription(hint->text());
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdSearch, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Close);
    cmdSearch->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(txtWords);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    // The field is made about forty average characters wide.
    txtWords->setMinimumWidth(txtWords->fontMetrics().averageCharWidth() * 40);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Blank or space-only words do nothing, and the window stays open.
    connect(cmdSearch, &QPushButton::clicked, this, [this] {
        const QString words = txtWords->text().trimmed();
        if (words.isEmpty())
            return;
        hide();
        emit searchRequested(words);
    });
}

void SearchDefinitionsDialog::Ask()
{
    show();
    raise();
    activateWindow();
    txtWords->setFocus(Qt::ShortcutFocusReason);
    txtWords->selectAll();
}
