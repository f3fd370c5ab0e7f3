#pragma once

#include <QString>
#include <cstdint>

// What the windows share, in one place: each window reads and writes these instead of reaching
// into another window's controls.

// The address the home view shows when it is next loaded; empty when none waits. The keyword
// panel's handlers leave a term, a page address or a wildcard pattern in it; the home view's
// load consumes it.
extern QString LookupValue;

// 1 when an internet connection was found at start-up; any other value means offline.
extern std::int32_t OnlineState;

// The text of the keyword box as the user last left it; the web views search for it.
extern QString KeywordText;
