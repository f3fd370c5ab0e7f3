#pragma once

// What the tool's commands share: the options, the command line as parsed, and its output.

#include "core/common/Status.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

inline const QString NamesOption = QStringLiteral("--names");
inline const QString OutOption = QStringLiteral("--out");
inline const QString ReplaceOption = QStringLiteral("--replace");
inline const QString ParallelOption = QStringLiteral("--parallel");
inline const QString TimeoutOption = QStringLiteral("--timeout");
inline const QString SlowOption = QStringLiteral("--slow");
inline const QString TableOption = QStringLiteral("--table");
inline const QString TimeLimitOption = QStringLiteral("--time-limit");

// A command line past its command name: the operands, and the options with their values.
struct Invocation {
    QStringList operands;
    QString inputName;              // what messages call the first operand's file
    QHash<QString, QString> values; // option -> value, for the options that take one
    bool replace = false;

    std::optional<QString> value(const QString& option) const
    {
        const auto found = values.constFind(option);
        return found == values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
};

// `text` and a line break, in the locale's encoding.
void PrintLine(FILE* stream, const QString& text);

// Readies the first operand's file for reading, under the limits of an Access file when it is one.
Status PrepareCommandInput(const Invocation& invocation);
