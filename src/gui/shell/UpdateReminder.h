#pragma once

#include "core/shell/ReminderSetting.h"

// At start, asks whether to look for a newer version when the last reminder lies 15 or more
// days away from today, and opens the download page on Yes. A first run only records the date.
void CheckUpdateReminder();
