#pragma once

#include <QChar>
#include <optional>

// The single-byte code page the program's texts are counted in: Windows-1252. The five codes the
// page leaves unassigned stand for the control characters of the same number, so each of the 256
// codes has exactly one character and each of those characters exactly one code.
namespace ansi {

// The code of `character`, or nothing when the code page cannot hold it.
std::optional<int> codeOf(QChar character);

// The character of `code`, which must lie in 0 to 255.
QChar characterOf(int code);

} // namespace ansi
