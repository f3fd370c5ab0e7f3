#pragma once

#include <QString>

// The term as the keyword panel compares it: leading and trailing spaces removed. Only the
// space character counts; tabs and other blanks are part of the term.
QString TrimSpaces(const QString& text);
