#include "support/WindowFixtures.h"

#include "gui/platform/forms.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

FakeMessageBoxes::FakeMessageBoxes()
    : m_handler([this](const msgbox::Box& box) {
          m_shown << box;
          if (!m_answers.empty()) {
              const int answer = m_answers.front();
              m_answers.pop_front();
              return answer;
          }
          return (box.flags & 7) == msgbox::vbYesNo ? msgbox::vbNo : msgbox::vbOK;
      })
{
}

QStringList FakeMessageBoxes::prompts() const
{
    QStringList prompts;
    for (const msgbox::Box& box : m_shown)
        prompts << box.prompt;
    return prompts;
}

FakeShell::FakeShell() : m_handler([this](const QString& address) { m_opened << address; }) {}

int runUntilProgramEnds(const std::function<void()>& start)
{
    // A quit left queued by an earlier test would end this run at once.
    QCoreApplication::sendPostedEvents();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTimer::singleShot(0, start);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    const int ended = QCoreApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    return ended;
}

void unloadEveryForm()
{
    QList<QWidget*> loaded = forms::loadedForms();
    std::reverse(loaded.begin(), loaded.end());
    for (QWidget* form : loaded)
        forms::unloadForm(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList listedKeywords(const QAbstractItemView& list)
{
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        texts << list.model()->index(row, 0).data().toString();
    return texts;
}
