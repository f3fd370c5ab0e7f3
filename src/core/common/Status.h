#pragma once

#include <QString>

// The outcome of an operation that can fail: success, or a message a user can read.
// Functions below the windows return it instead of showing anything; a caller must look at it.
class [[nodiscard]] Status {
public:
    static Status success() { return Status(); }
    static Status failure(const QString& message) { return Status(message); }

    bool ok() const { return m_error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }

private:
    Status() = default;
    explicit Status(const QString& message) : m_error(message.isEmpty() ? QStringLiteral("Unknown error") : message) {}
    QString m_error;
};
