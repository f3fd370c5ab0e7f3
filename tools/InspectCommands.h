#pragma once

#include "Invocation.h"

// The commands that report on a file: check and tables.
Status runCheck(const Invocation& invocation);
Status runTables(const Invocation& invocation);
