// The JavaScript string literal writer: for any text, its literal is printable ASCII that cannot
// end a script element, and read back by the grammar of a JavaScript string literal it gives
// the same UTF-16 code units, a lone surrogate too.
#include "FuzzInput.h"
#include "views/PageScript.h"

#include <optional>

namespace {

// Reads one double-quoted JavaScript string literal that fills `source`, by the language's
// grammar for strict code: the escapes of one character, \0 not followed by a digit, \xHH,
// \uHHHH, \u{H...}, a backslash before a line end that stands for nothing, and any other
// character after a backslash standing for itself. Nothing when `source` is not such a literal.
class LiteralReader {
public:
    explicit LiteralReader(const QString& source) : m_source(source) {}

    std::optional<QString> read()
    {
        if (!take(u'"'))
            return std::nullopt;
        QString value;
        while (m_at < m_source.size()) {
            const char16_t unit = next();
            if (unit == u'"')
                return m_at == m_source.size() ? std::optional<QString>(value) : std::nullopt;
            if (unit == u'\n' || unit == u'\r')
                return std::nullopt;
            if (unit != u'\\') {
                value += QChar(unit);
            } else if (!readEscape(value)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    bool take(char16_t unit)
    {
        if (m_at < m_source.size() && m_source[m_at].unicode() == unit) {
            ++m_at;
            return true;
        }
        return false;
    }
    char16_t next() { return m_source[m_at++].unicode(); }
    static bool isDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

    std::optional<char32_t> hexDigits(int count)
    {
        char32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_at >= m_source.size())
                return std::nullopt;
            bool ok = false;
            const uint digit = QString(m_source[m_at++]).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            value = value * 16 + digit;
        }
        return value;
    }

    std::optional<char32_t> bracedCodePoint()
    {
        char32_t value = 0;
        int digits = 0;
        while (m_at < m_source.size() && !take(u'}')) {
            const std::optional<char32_t> digit = hexDigits(1);
            if (!digit || (value = value * 16 + *digit) > 0x10FFFF)
                return std::nullopt;
            ++digits;
        }
        if (digits == 0 || m_source[m_at - 1] != u'}')
            return std::nullopt;
        return value;
    }

    static void append(QString& value, char32_t codePoint)
    {
        if (codePoint > 0xFFFF)
            value += QString::fromUcs4(&codePoint, 1);
        else
            value += QChar(char16_t(codePoint));
    }

    bool readEscape(QString& value)
    {
        if (m_at >= m_source.size())
            return false;
        const char16_t unit = next();
        switch (unit) {
        case u'b':
            value += QChar(u'\b');
            return true;
        case u'f':
            value += QChar(u'\f');
            return true;
        case u'n':
            value += QChar(u'\n');
            return true;
        case u'r':
            value += QChar(u'\r');
            return true;
        case u't':
            value += QChar(u'\t');
            return true;
        case u'v':
            value += QChar(u'\v');
            return true;
        case u'\n':
            return true;
        case u'\r':
            take(u'\n');
            return true;
        case u'x': {
            const std::optional<char32_t> code = hexDigits(2);
            if (code)
                append(value, *code);
            return code.has_value();
        }
        case u'u': {
            const std::optional<char32_t> code = take(u'{') ? bracedCodePoint() : hexDigits(4);
            if (code)
                append(value, *code);
            return code.has_value();
        }
        default:
            break;
        }
        if (unit == u'0' && !(m_at < m_source.size() && isDigit(m_source[m_at].unicode()))) {
            value += QChar(u'\0');
            return true;
        }
        // Octal escapes and \8, \9 are refused in strict code.
        if (isDigit(unit))
            return false;
        value += QChar(unit);
        return true;
    }

    const QString& m_source;
    qsizetype m_at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = inputUtf16(data, size);
    const QString literal = JavaScriptString(text);
    for (const QChar character : literal)
        FUZZ_CHECK(character.unicode() >= 0x20 && character.unicode() < 0x7f);
    FUZZ_CHECK(!literal.contains(QLatin1Char('<')));
    const std::optional<QString> value = LiteralReader(literal).read();
    FUZZ_CHECK(value.has_value());
    FUZZ_CHECK(*value == text);
    return 0;
}
