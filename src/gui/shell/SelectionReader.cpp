#include "gui/shell/SelectionReader.h"

#include "gui/platform/Announcer.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// Long enough for a compositor's round trip on a busy machine, short enough that a user who
// waits for the look-up is told.
constexpr int FocusWaitMs = 3000;

QString nameOf(QClipboard::Mode mode)
{
    return mode == QClipboard::Selection ? QStringLiteral("selection") : QStringLiteral("clipboard");
}

} // namespace

void BringForward(QWidget& window, const QString& activationToken)
{
    // Qt's Wayland plugin activates a window with the token it finds in XDG_ACTIVATION_TOKEN, and
    // takes it out of the environment once used. It is taken out here as well, in case the
    // compositor knows no activation at all: a stale token must not reach a program started later.
    const bool withToken = !activationToken.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland");
    if (withToken)
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
    if (withToken)
        qunsetenv("XDG_ACTIVATION_TOKEN");
}

bool ReadingClipboardNeedsFocus() { return QGuiApplication::platformName() == QLatin1String("wayland"); }

SelectionReader::SelectionReader(QWidget& window, bool readNeedsFocus, Display display, QObject* parent)
    : QObject(parent), m_window(window), m_readNeedsFocus(readNeedsFocus), m_display(std::move(display))
{
    m_focusWait.setSingleShot(true);
    m_focusWait.setInterval(FocusWaitMs);
    connect(&m_focusWait, &QTimer::timeout, this, &SelectionReader::giveUp);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &SelectionReader::readOnceFocused);
}

void SelectionReader::read(LookUpRequest::Source source, const QString& activationToken)
{
    m_waiting = source == LookUpRequest::Source::Selection ? QClipboard::Selection : QClipboard::Clipboard;
    BringForward(m_window, activationToken);
    if (!m_readNeedsFocus)
        return readNow();
    m_focusWait.start();
    readOnceFocused();
}

// Any window of the program will do: the compositor hands the clipboard to the program whose
// window has the focus, a box of ours included.
void SelectionReader::readOnceFocused()
{
    if (m_waiting && QGuiApplication::focusWindow())
        readNow();
}

void SelectionReader::readNow()
{
    const QClipboard::Mode mode = *std::exchange(m_waiting, std::nullopt);
    m_focusWait.stop();
    const QString term = TermFromOutside(QGuiApplication::clipboard()->text(mode));
    if (term.isEmpty())
        Announce(QStringLiteral("The %1 holds no text to look up.").arg(nameOf(mode)));
    else
        m_display(term);
}

void SelectionReader::giveUp()
{
    if (!m_waiting)
        return;
    ReportProblem(QStringLiteral("The %1 could not be read: the desktop did not give Cardivex the keyboard focus.")
                      .arg(nameOf(*std::exchange(m_waiting, std::nullopt))));
}
