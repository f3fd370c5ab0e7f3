#include "core/platform/runtime.h"
#include "core/shell/CommandLine.h"
#include "gui/accessibility/LineEditAccessible.h"
#include "gui/shell/RunStartup.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstring>

namespace {

constexpr char Help[] = R"(Usage: cardivex [KEYWORD... | --selection | --clipboard]
       cardivex --help | --version

Cardivex, a dictionary of tarot terms: lists its keywords, searches them, and
shows the web page that explains each one.

  KEYWORD      look KEYWORD up, as typed into the keyword box and displayed;
               several words make one keyword
  --selection  look up the text selected in any program (the primary selection)
  --clipboard  look up the text on the clipboard
  --help       show this text and exit
  --version    show the version and exit

When Cardivex is running already, the running window comes forward and looks
the keyword up. Any other option is ignored. The program needs a display.
)";

// Answers --help and --version before Qt looks for a display, so both work on a bare terminal.
bool answeredOnTerminal(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(Help, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("cardivex " CARDIVEX_VERSION);
            return true;
        }
    }
    return false;
}

// The web engine reports its set-up, and web pages their console messages, at every start: a user
// who started the program from a terminal has no use for them. QT_LOGGING_RULES, which Qt applies
// after these rules, still brings them back.
void quietWebEngineLog()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\njs=false"));
}

// The arguments as the application object will give them, before it exists.
QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    if (answeredOnTerminal(argc, argv))
        return 0;
    // The window class on X11 and the application id on Wayland name the desktop entry, so a
    // desktop shows the running program under its launcher.
    QApplication::setApplicationName(QStringLiteral("Cardivex"));
    QApplication::setDesktopFileName(QStringLiteral(CARDIVEX_DESKTOP_ID));
    quietWebEngineLog();
    // Decided before the read ahead: a start refused as root writes nothing, not even the key the
    // read would keep.
    const bool refusedAsRoot = runtime::sandboxRefusesRoot(argumentsOf(argc, argv));
    if (!refusedAsRoot)
        ReadDictionaryAhead();
    QApplication app(argc, argv);
    InstallAccessibleLineEdits();
    if (refusedAsRoot) {
        RefuseToRunAsRoot();
        return 1;
    }
    RunStartup(ParseCommandLine(QCoreApplication::arguments()));
    return app.exec();
}
