#include "shell/RunStartup.h"

#include "dictionary/DictionaryFile.h"
#include "dictionary/modDB.h"
#include "platform/forms.h"
#include "platform/msgbox.h"
#include "platform/runtime.h"
#include "lookup/KeywordPanel.h"
#include "shell/ApplicationIcon.h"
#include "shell/MDI.h"
#include "shell/UpdateReminder.h"
#include "shell/modHelp.h"
#include "views/frmMain.h"

#include <QGuiApplication>

namespace {

const QString MissingFilesMessage =
    QStringLiteral("Files Needed To Run Cardivex Is Missing\rPlease Reinstall Software.");
const QString AlreadyRunningMessage = QStringLiteral("Application is already running");
const QString UnreadableDictionaryMessage = QStringLiteral("The dictionary cannot be read.\r%1");

void Refuse(const QString& message)
{
    msgbox::MsgBox(message, msgbox::vbInformation);
    UnloadAllForms();
}

} // namespace

void RunStartup()
{
    QGuiApplication::setWindowIcon(ApplicationIcon());
    // An installed program works on the user's copy; when it cannot be made, the file test
    // below finds it missing.
    PrepareUserCopy(CurrentDictionaryPlaces());
    if (!runtime::normalFileExists(DataFilePath())) {
        Refuse(MissingFilesMessage);
        return;
    }
    if (runtime::previousInstance()) {
        Refuse(AlreadyRunningMessage);
        return;
    }
    // The window still opens, with an empty list; the user is told once why it is empty.
    if (Status readable = CheckDictionary(DataFilePath()); !readable)
        msgbox::MsgBox(UnreadableDictionaryMessage.arg(readable.error()), msgbox::vbInformation);
    CheckUpdateReminder();
    CheckOnline();
    forms::form<MDI>().ShowAtStart();
    forms::form<frmMain>().show();
    // Showing the home view moved the focus into its page; a user types a keyword first.
    forms::form<MDI>().picLeft->FocusKeywordBox();
}
