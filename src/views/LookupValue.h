#pragma once

#include <QString>

// The address the home view shows when it is next loaded; empty when none waits. The keyword
// panel's handlers leave a term, a page address or a wildcard pattern in it; the home view's
// load consumes it.
extern QString LookupValue;
