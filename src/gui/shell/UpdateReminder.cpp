#include "gui/shell/UpdateReminder.h"

#include "core/platform/runtime.h"
#include "gui/platform/modHelp.h"
#include "gui/platform/msgbox.h"

#include <tuple>

namespace {
const QString UpdateQuestion =
    QStringLiteral("There maybe an update to this software available\rDo you want to check for an update?");
} // namespace

void CheckUpdateReminder()
{
    const QDate today = runtime::today();
    const std::optional<QDate> lastReminder = StoredReminderDate(today);
    // A stored text that is no date counts as none: kept, it would silence the reminder for good.
    // A store that cannot be written leaves everything as it was, silently.
    if (!lastReminder) {
        std::ignore = StoreReminderDate(today);
        return;
    }
    if (!ReminderDue(*lastReminder, today))
        return;
    const int answer = msgbox::MsgBox(UpdateQuestion, msgbox::vbYesNo | msgbox::vbInformation);
    std::ignore = StoreReminderDate(today);
    if (answer == msgbox::vbYes)
        OpenDownloadPage();
}
