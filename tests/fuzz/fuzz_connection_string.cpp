// The connection-string parser: any text parses without harm, and the password and the path put
// into a connection string come back out of it unchanged, whatever the path holds.
#include "FuzzInput.h"
#include "dictionary/Connection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = inputUtf16(data, size);
    ParseConnectionString(text);

    // The first line is the password, the rest the path.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString password = lineEnd < 0 ? text : text.left(lineEnd);
    const QString path = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
    // A password may not hold the separator or the path's opening.
    if (password.contains(QLatin1Char(';')) || password.contains(QLatin1String("DBQ="), Qt::CaseInsensitive))
        return 0;
    const ConnectionTarget target =
        ParseConnectionString(QStringLiteral("UID=;PWD=") + password + QStringLiteral(";DBQ=") + path);
    FUZZ_CHECK(target.password == password);
    FUZZ_CHECK(target.path == path);
    return 0;
}
