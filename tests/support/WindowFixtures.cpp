/*
 * Stands in for the program's message boxes and browser, drives its event loop and windows the way
 * main() and a user would, and measures text that does not fit. FakeMessageBoxes and FakeShell
 * install seam handlers in their constructors that record each request and answer it.
 * runUntilProgramEnds and unloadEveryForm bracket a test's run, and ApplicationFont sets the font
 * for the windows made while it lives. textCutOff compares what a control's text needs with the
 * smaller of its own room and the part its parents leave visible.
 */
#include "support/WindowFixtures.h"

#include "gui/platform/forms.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTimer>

FakeMessageBoxes::FakeMessageBoxes()
    : m_handler([this](const msgbox::Box& box) {
          m_shown << box;
          // Answers queued by setNextAnswer are used in order, one per box shown.
          if (!m_answers.empty()) {
              const int answer = m_answers.front();
              m_answers.pop_front();
              return answer;
          }
          // With no queued answer, the low three bits of flags pick the button set: a Yes/No box
          // gets No, and any other box gets OK.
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

FakeShell::FakeShell()
    : m_handler([this](const QString& address) {
          // After removeBrowser the address is not recorded, and the handler reports that nothing
          // was opened.
          if (m_browserMissing)
              return false;
          m_opened << address;
          return true;
      })
{
}

int runUntilProgramEnds(const std::function<void()>& start)
{
    // A quit left queued by an earlier test would end this run at once.
    QCoreApplication::sendPostedEvents();
    // Turned off for the run and back on afterwards, so closing the last window cannot end the
    // loop on Qt's behalf.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // start runs from inside the loop that exec is about to start, so the program's own exit call
    // ends this exec.
    QTimer::singleShot(0, start);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // The watchdog ends a run that nothing else ends, with code 1, after five seconds.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    const int ended = QCoreApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    return ended;
}

void unloadEveryForm()
{
    QList<QWidget*> loaded = forms::loadedForms();
    // Reversed so that the last form loaded is unloaded first.
    std::reverse(loaded.begin(), loaded.end());
    for (QWidget* form : loaded)
        forms::unloadForm(form);
    // Unloaded forms are deleted now rather than on a later loop turn, so none carries over into
    // the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList listedKeywords(const QAbstractItemView& list)
{
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        texts << list.model()->index(row, 0).data().toString();
    return texts;
}

// The old font is kept and put back by the destructor.
ApplicationFont::ApplicationFont(qreal points) : m_kept(QApplication::font())
{
    QFont font = m_kept;
    font.setPointSizeF(points);
    QApplication::setFont(font);
}

ApplicationFont::~ApplicationFont() { QApplication::setFont(m_kept); }

namespace {

// What a control's text needs, and the room its place leaves it.
std::pair<QSize, QSize> textNeedsAndRoom(const QWidget& control)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        // A wrapping label can fit any width, so it needs no width of its own, only the height its
        // text takes at its current width.
        if (label->wordWrap())
            return {{0, label->heightForWidth(label->width())}, label->size()};
        return {label->sizeHint(), label->size()};
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        QStyleOptionButton drawn;
        drawn.initFrom(button);
        drawn.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &drawn, button);
        // A push button's text must fit its content rectangle, the area inside its frame and
        // margins; the mnemonic '&' is not drawn, so it is not measured.
        return {button->fontMetrics().size(Qt::TextShowMnemonic, button->text()), contents.size()};
    }
    // An option or a check box: its mark, the gap and the text.
    return {control.sizeHint(), control.size()};
}

// The part of a control its containers leave in sight, up to its window's edge.
QSize shownSize(const QWidget& control)
{
    QRect shown = control.rect();
    // Each step moves the visible rectangle into the parent's coordinates and clips it to the
    // parent. For example, a control 100 wide at x = 80 inside a parent 150 wide keeps 70 of its
    // width.
    for (const QWidget* inside = &control; !inside->isWindow(); inside = inside->parentWidget())
        shown = shown.translated(inside->pos()).intersected(inside->parentWidget()->rect());
    return shown.size();
}

} // namespace

QString textCutOff(const QWidget& control)
{
    const auto [needs, ownRoom] = textNeedsAndRoom(control);
    const QSize room = ownRoom.boundedTo(shownSize(control));
    // The text is whole only when it fits in both width and height.
    if (room.width() >= needs.width() && room.height() >= needs.height())
        return {};
    return QStringLiteral("needs %1 x %2, has %3 x %4")
        .arg(needs.width())
        .arg(needs.height())
        .arg(room.width())
        .arg(room.height());
}
