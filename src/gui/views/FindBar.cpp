#include "gui/views/FindBar.h"

#include "gui/platform/Announcer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>

FindBar::FindBar(QWebEnginePage* page, QWidget* parent)
    : QWidget(parent), txtFind(new QLineEdit(this)), lblMatches(new QLabel(this)), cmdClose(new QToolButton(this)),
      m_page(page)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(QStringLiteral("Find:"), this));
    row->addWidget(txtFind, 1);
    row->addWidget(lblMatches);
    row->addWidget(cmdClose);
    txtFind->setAccessibleName(QStringLiteral("Find in page"));
    lblMatches->setAccessibleName(QStringLiteral("Matches"));
    cmdClose->setText(QStringLiteral("Close"));
    cmdClose->setAutoRaise(true);
    txtFind->installEventFilter(this);
    connect(txtFind, &QLineEdit::textChanged, this, [this] { find(false); });
    connect(cmdClose, &QToolButton::clicked, this, &FindBar::dismiss);
    connect(m_page, &QWebEnginePage::findTextFinished, this, &FindBar::showMatches);
    hide();
}

void FindBar::open()
{
    show();
    txtFind->setFocus(Qt::ShortcutFocusReason);
    txtFind->selectAll();
}

void FindBar::openWith(const QString& text)
{
    open();
    if (txtFind->text() == text)
        find(false);
    else
        txtFind->setText(text); // which finds it
}

// Closing clears the highlighted matches and gives the keys back to the page.
void FindBar::dismiss()
{
    hide();
    m_page->findText(QString());
    // Ending the search leaves the match in view selected, drawn as marked as before. The page
    // ends it on its own time: the selection is dropped again once a script has gone there and back.
    m_page->triggerAction(QWebEnginePage::Unselect);
    m_page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                          [page = QPointer<QWebEnginePage>(m_page)](const QVariant&) {
                              if (page)
                                  page->triggerAction(QWebEnginePage::Unselect);
                          });
    if (QWidget* view = parentWidget())
        view->setFocus(Qt::OtherFocusReason);
}

// A hidden bar is disabled too, so that a window that gives the focus to its first control, as a
// document window does when it comes in front, never puts the keys into a field no one sees.
void FindBar::setVisible(bool visible)
{
    setEnabled(visible);
    QWidget::setVisible(visible);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != txtFind)
        return QWidget::eventFilter(watched, event);
    // Esc closes this bar rather than stopping the page, which the main window binds it to.
    if (event->type() == QEvent::ShortcutOverride) {
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        find(key->modifiers().testFlag(Qt::ShiftModifier));
        return true;
    }
    return false;
}

void FindBar::find(bool backward)
{
    m_page->findText(txtFind->text(), backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void FindBar::showMatches(const QWebEngineFindTextResult& result)
{
    // Closing the bar ends the search too, and that end is no news.
    if (txtFind->text().isEmpty() || isHidden()) {
        lblMatches->clear();
        return;
    }
    lblMatches->setText(result.numberOfMatches() == 0
                            ? QStringLiteral("No matches")
                            : QStringLiteral("%1 of %2").arg(result.activeMatch()).arg(result.numberOfMatches()));
    Announce(lblMatches->text());
}
