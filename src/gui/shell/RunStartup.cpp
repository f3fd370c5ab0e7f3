#include "gui/shell/RunStartup.h"

#include "core/dictionary/DictionaryFile.h"
#include "core/dictionary/modDB.h"
#include "core/history/KeywordLists.h"
#include "core/lookup/KeywordIndexCache.h"
#include "core/platform/runtime.h"
#include "core/shell/HandOver.h"
#include "core/update/InstalledRows.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/platform/Announcer.h"
#include "gui/platform/forms.h"
#include "gui/platform/modHelp.h"
#include "gui/platform/msgbox.h"
#include "gui/shell/ApplicationIcon.h"
#include "gui/shell/LookupServer.h"
#include "gui/shell/MDI.h"
#include "gui/shell/SelectionReader.h"
#include "gui/shell/UpdateReminder.h"
#include "gui/views/frmMain.h"
#include "gui/views/WebBrowser.h"

#include <QGuiApplication>
#include <QTextStream>

namespace {

const QString MissingFilesMessage =
    QStringLiteral("Files Needed To Run Cardivex Is Missing\rPlease Reinstall Software.");
const QString AlreadyRunningMessage = QStringLiteral("Application is already running");
const QString UnsafeDataFolderMessage =
    QStringLiteral("Cardivex will not start: others could change the files it keeps.\r%1\r"
                   "Make that folder yours alone, or set XDG_DATA_HOME to a folder of your own.");
const QString UnreadableDictionaryMessage = QStringLiteral("The dictionary cannot be read.\r%1");
const QString RootMessage =
    QStringLiteral("Cardivex cannot run as root: its web browser's sandbox refuses to start for root.\r"
                   "Start it as a normal user, or, where root cannot be avoided, turn the sandbox off "
                   "by setting QTWEBENGINE_DISABLE_SANDBOX=1.");
const QString UnsafeRuntimeFolderMessage =
    QStringLiteral("Cardivex cannot run safely: the folder %1, where it marks itself running, is not yours alone "
                   "(%2).\rSet XDG_RUNTIME_DIR to a folder of your own with mode 0700.");

// Said on standard error too: a start without a runtime folder is often a start from a terminal.
void Tell(const QString& message)
{
    QTextStream(stderr) << QString(message).replace(QLatin1Char('\r'), QLatin1Char('\n')) << Qt::endl;
    msgbox::MsgBox(message, msgbox::vbInformation);
}

void Refuse(const QString& message)
{
    msgbox::MsgBox(message, msgbox::vbInformation);
    UnloadAllForms();
}

// A later start hands its keyword over, or asks for the selection or the clipboard to be read:
// the window comes forward and displays it. Without the socket the program still runs; later
// starts then say it is running, as they always did. The reader reads for this start's own
// command line too.
SelectionReader& listenForLaterStarts(MDI& mainWindow)
{
    auto* handed = new HandedKeywords(
        [&mainWindow](const QString& keyword) {
            BringForward(mainWindow);
            mainWindow.picLeft->DisplayKeyword(keyword);
        },
        &mainWindow);
    auto* reader = new SelectionReader(
        mainWindow, ReadingClipboardNeedsFocus(), [handed](const QString& term) { handed->take(term); }, &mainWindow);
    auto* server = new LookupServer(&mainWindow);
    if (!server->Listen(runtime::runningCopySocketPath()))
        return *reader;
    QObject::connect(server, &LookupServer::keywordReceived, handed, &HandedKeywords::take);
    QObject::connect(server, &LookupServer::readRequested, reader, &SelectionReader::read);
    return *reader;
}

// What this start hands the running copy: its keyword, or its request to read, with the token
// its launcher gave it to bring a window forward.
std::optional<HandOver> handOverOf(const LookUpRequest& request)
{
    switch (request.source) {
    case LookUpRequest::Source::Words:
        if (request.words.isEmpty())
            break;
        return HandOver{request.source, request.words, {}};
    case LookUpRequest::Source::Selection:
    case LookUpRequest::Source::Clipboard:
        return HandOver{request.source, {}, qEnvironmentVariable("XDG_ACTIVATION_TOKEN")};
    case LookUpRequest::Source::Nothing:
        break;
    }
    return std::nullopt;
}

// Said in the status bar as whatever happened out of the user's sight is, good news too: it stays
// its while, and the home page's title, announced moments later, does not replace it. A failure
// needs no box: the program works on with the copy as it was, and the next start tries again.
void tellInstalledRows(const InstalledRowsOutcome& outcome)
{
    if (const QString news = InstalledRowsNews(outcome); !news.isEmpty())
        ReportProblem(news);
}

} // namespace

void RefuseToRunAsRoot() { Tell(RootMessage); }

// Nothing is read from a data folder that start-up is about to refuse.
void ReadDictionaryAhead()
{
    if (SecureKeptListsFolder())
        KeywordIndexCache::ReadAhead(ChooseDataFile(CurrentDictionaryPlaces()));
}

void RunStartup(const QString& keyword)
{
    RunStartup(
        LookUpRequest{keyword.isEmpty() ? LookUpRequest::Source::Nothing : LookUpRequest::Source::Words, keyword});
}

void RunStartup(const LookUpRequest& request)
{
    InstallMainWindow();
    QGuiApplication::setWindowIcon(ApplicationIcon());
    // The data folder holds what the user keeps and, installed, the dictionary the lookups read:
    // one that anyone else could change is refused before anything is read from it.
    if (Status safe = SecureKeptListsFolder(); !safe) {
        Refuse(UnsafeDataFolderMessage.arg(safe.error()));
        return;
    }
    // An installed program works on the user's copy; when it cannot be made, or an unfinished one
    // an older version left cannot be made again, the refusal says why.
    const DictionaryPlaces places = CurrentDictionaryPlaces();
    const Status prepared = PrepareUserCopy(places);
    const QString dictionary = ChooseDataFile(places);
    if (!prepared || !runtime::normalFileExists(dictionary)) {
        Refuse(prepared ? MissingFilesMessage : MissingFilesMessage + '\r' + prepared.error());
        return;
    }
    // Another user who could write in the running copy's folder could stop this start or hear the
    // keyword it hands over.
    if (const runtime::RunningCopyFolder folder = runtime::runningCopyFolder(); !folder.safe()) {
        Tell(UnsafeRuntimeFolderMessage.arg(folder.path, folder.problem));
        UnloadAllForms();
        return;
    }
    if (runtime::previousInstance()) {
        const std::optional<HandOver> handOver = handOverOf(request);
        if (handOver && HandToRunningCopy(runtime::runningCopySocketPath(), *handOver))
            UnloadAllForms();
        else
            Refuse(AlreadyRunningMessage);
        return;
    }
    // A package upgrade's new keywords come in before the list is read; the read begun ahead
    // then sees the copy changed and reads it again.
    const InstalledRowsOutcome installedRows = BringInInstalledRows(places);
    // Nothing when the program's own start began this read already.
    KeywordIndexCache::ReadAhead(dictionary);
    // The web engine starts its helper processes while the reminder, the connection test and the
    // main window take their turn; the home view takes this same profile.
    const std::shared_ptr<QWebEngineProfile> webEngine = WebBrowser::SharedProfile();
    CheckUpdateReminder();
    CheckOnline();
    // Built hidden; its list takes the keywords read ahead.
    MDI& mainWindow = forms::form<MDI>();
    tellInstalledRows(installedRows);
    SelectionReader& reader = listenForLaterStarts(mainWindow);
    // The window still opens, with an empty list; the user is told once, before it shows, why it
    // is empty.
    if (Status readable = CheckDictionary(dictionary); !readable)
        msgbox::MsgBox(UnreadableDictionaryMessage.arg(readable.error()), msgbox::vbInformation);
    // The home view starts loading its page before the main window shows, so the page loads
    // while the window is laid out and drawn.
    frmMain& homeView = forms::form<frmMain>();
    mainWindow.ShowAtStart();
    homeView.show();
    // Showing the home view moved the focus into its page; a user types a keyword first.
    mainWindow.picLeft->FocusKeywordBox();
    if (request.source == LookUpRequest::Source::Words && !request.words.isEmpty())
        mainWindow.picLeft->DisplayKeyword(request.words);
    else if (request.source != LookUpRequest::Source::Nothing)
        reader.read(request.source, QString());
}
