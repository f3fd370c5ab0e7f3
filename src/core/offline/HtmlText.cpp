/*
 * Turns HTML into its visible text in one forward pass. HtmlReader walks the input with a single
 * cursor, m_at. On '<' it goes to markup handling and on '&' to reference decoding; every other
 * character goes to TextBuilder. TextBuilder owns the output and defers whitespace: spaces and
 * block boundaries only set flags, and one space or newline is written just before the next
 * visible character, so the text never starts or ends with one. Named references come from a hash
 * built once from the two tables, and numeric ones go through numericCharacter.
 */
#include "core/offline/HtmlText.h"

#include "core/platform/ansi.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// The named references of the Latin-1 letters and signs, U+00A0 to U+00FF in order.
constexpr std::array<const char*, 96> Latin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

struct NamedCharacter {
    const char* name;
    char32_t character;
};

// The other named references that pages of prose use.
constexpr std::array<NamedCharacter, 51> OtherNames = {{
    {"amp", U'&'},         {"lt", U'<'},          {"gt", U'>'},          {"quot", U'"'},        {"apos", U'\''},
    {"OElig", U'\u0152'},  {"oelig", U'\u0153'},  {"Scaron", U'\u0160'}, {"scaron", U'\u0161'}, {"Yuml", U'\u0178'},
    {"fnof", U'\u0192'},   {"circ", U'\u02C6'},   {"tilde", U'\u02DC'},  {"ensp", U'\u2002'},   {"emsp", U'\u2003'},
    {"thinsp", U'\u2009'}, {"zwnj", U'\u200C'},   {"zwj", U'\u200D'},    {"lrm", U'\u200E'},    {"rlm", U'\u200F'},
    {"ndash", U'\u2013'},  {"mdash", U'\u2014'},  {"lsquo", U'\u2018'},  {"rsquo", U'\u2019'},  {"sbquo", U'\u201A'},
    {"ldquo", U'\u201C'},  {"rdquo", U'\u201D'},  {"bdquo", U'\u201E'},  {"dagger", U'\u2020'}, {"Dagger", U'\u2021'},
    {"bull", U'\u2022'},   {"hellip", U'\u2026'}, {"permil", U'\u2030'}, {"prime", U'\u2032'},  {"Prime", U'\u2033'},
    {"lsaquo", U'\u2039'}, {"rsaquo", U'\u203A'}, {"euro", U'\u20AC'},   {"trade", U'\u2122'},  {"larr", U'\u2190'},
    {"uarr", U'\u2191'},   {"rarr", U'\u2192'},   {"darr", U'\u2193'},   {"harr", U'\u2194'},   {"minus", U'\u2212'},
    {"infin", U'\u221E'},  {"spades", U'\u2660'}, {"clubs", U'\u2663'},  {"hearts", U'\u2665'}, {"diams", U'\u2666'},
    {"starf", U'\u2605'},
}};

// Bounds the window that readReference searches for the closing ';'.
constexpr qsizetype LongestReferenceName = 8;

// Elements whose content a reader never sees as text.
constexpr std::array<QLatin1StringView, 5> HiddenContent = {QLatin1StringView("script"), QLatin1StringView("style"),
                                                            QLatin1StringView("template"), QLatin1StringView("title"),
                                                            QLatin1StringView("noscript")};

// Elements that stand apart from the text around them.
constexpr std::array<QLatin1StringView, 41> Blocks = {
    QLatin1StringView("address"),    QLatin1StringView("article"), QLatin1StringView("aside"),
    QLatin1StringView("blockquote"), QLatin1StringView("br"),      QLatin1StringView("caption"),
    QLatin1StringView("dd"),         QLatin1StringView("details"), QLatin1StringView("div"),
    QLatin1StringView("dl"),         QLatin1StringView("dt"),      QLatin1StringView("fieldset"),
    QLatin1StringView("figcaption"), QLatin1StringView("figure"),  QLatin1StringView("footer"),
    QLatin1StringView("form"),       QLatin1StringView("h1"),      QLatin1StringView("h2"),
    QLatin1StringView("h3"),         QLatin1StringView("h4"),      QLatin1StringView("h5"),
    QLatin1StringView("h6"),         QLatin1StringView("header"),  QLatin1StringView("hr"),
    QLatin1StringView("li"),         QLatin1StringView("main"),    QLatin1StringView("nav"),
    QLatin1StringView("ol"),         QLatin1StringView("option"),  QLatin1StringView("p"),
    QLatin1StringView("pre"),        QLatin1StringView("section"), QLatin1StringView("summary"),
    QLatin1StringView("table"),      QLatin1StringView("tbody"),   QLatin1StringView("td"),
    QLatin1StringView("tfoot"),      QLatin1StringView("th"),      QLatin1StringView("thead"),
    QLatin1StringView("tr"),         QLatin1StringView("ul"),
};

bool isHtmlSpace(QChar c)
{
    // U+00A0 counts as space, so a decoded "&nbsp;" collapses with the spaces around it like any
    // other blank.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == QChar(0xA0);
}

// A tag name ends at the first other character, so "<br/>" reads as "br".
bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_'; }

// Tag names are ASCII, and a page's every tag is looked up: no Unicode case folding.
bool equalsIgnoringAsciiCase(QStringView name, QLatin1StringView lowerCase)
{
    if (name.size() != lowerCase.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // Only ASCII A to Z are folded, so `lowerCase` must already be lower-case for a match.
        if ((c >= u'A' && c <= u'Z' ? c + 32 : c) != char16_t(lowerCase[i].unicode()))
            return false;
    }
    return true;
}

template <size_t N>
bool isOneOf(QStringView name, const std::array<QLatin1StringView, N>& names)
{
    return std::any_of(names.begin(), names.end(),
                       [name](QLatin1StringView known) { return equalsIgnoringAsciiCase(name, known); });
}

std::optional<char32_t> namedCharacter(QStringView name)
{
    // Built once on first use. Entry i of Latin1Names maps to 0xA0 + i, so that table's order is
    // its code order.
    static const QHash<QString, char32_t> characters = [] {
        QHash<QString, char32_t> byName;
        for (size_t i = 0; i < Latin1Names.size(); ++i)
            byName.insert(QLatin1StringView(Latin1Names[i]), char32_t(0xA0 + i));
        for (const NamedCharacter& named : OtherNames)
            byName.insert(QLatin1StringView(named.name), named.character);
        return byName;
    }();
    // The lookup is case-sensitive, so "Auml" and "auml" are different characters and "AMP" is no
    // reference.
    const auto found = characters.constFind(name.toString());
    return found == characters.cend() ? std::nullopt : std::optional(*found);
}

// A numeric reference as a browser reads it: nothing, a surrogate or beyond Unicode is the
// replacement character, and the codes 128 to 159 are Windows-1252's, as old pages meant them.
char32_t numericCharacter(char32_t code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return U'\uFFFD';
    if (code >= 0x80 && code <= 0x9F)
        return ansi::characterOf(int(code)).unicode();
    return code;
}

// The text as it is gathered: runs of space become one space, blocks their own lines.
class TextBuilder {
public:
    void add(char32_t character)
    {
        // Only characters below 0x10000 can be HTML spaces; testing first keeps a supplementary
        // code from being truncated to a QChar.
        if (character < 0x10000 && isHtmlSpace(QChar(char16_t(character)))) {
            m_space = true;
            return;
        }
        // A pending break wins over a pending space: "a <p>b" gives "a", a newline, then "b".
        // Nothing is written while the text is still empty.
        if (!m_text.isEmpty() && (m_break || m_space))
            m_text += m_break ? u'\n' : u' ';
        m_space = m_break = false;
        if (character < 0x10000)
            m_text += QChar(char16_t(character));
        else
            m_text += QString::fromUcs4(&character, 1);
    }
    void breakLine() { m_break = true; }
    void reserve(qsizetype size) { m_text.reserve(size); }
    // Callable only on an rvalue; the text is moved out, so the builder is used up.
    QString text() && { return std::move(m_text); }

private:
    QString m_text;
    bool m_space = false;
    bool m_break = false;
};

class HtmlReader {
public:
    explicit HtmlReader(QStringView html) : m_html(html) {}

    QString read() &&
    {
        // The output is reserved at the input's size.
        m_text.reserve(m_html.size());
        while (m_at < m_html.size()) {
            const QChar c = m_html[m_at];
            if (c == u'<')
                readMarkup();
            else if (c == u'&')
                readReference();
            else {
                m_text.add(c.unicode());
                ++m_at;
            }
        }
        return std::move(m_text).text();
    }

private:
    void skipPast(QStringView end, Qt::CaseSensitivity letterCase = Qt::CaseSensitive)
    {
        const qsizetype found = m_html.indexOf(end, m_at, letterCase);
        m_at = found < 0 ? m_html.size() : found + end.size();
    }

    void readMarkup()
    {
        const QStringView rest = m_html.sliced(m_at);
        // A comment runs to the next "-->", or to the end of the input when there is none.
        if (rest.startsWith(u"<!--")) {
            m_at += 4;
            skipPast(u"-->");
        } else if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            // Declarations such as "<!DOCTYPE" and processing instructions such as "<?xml" are
            // skipped to the next '>'.
            skipPast(u">");
        } else if (rest.size() > 2 && rest[1] == u'/' && rest[2].isLetter()) {
            m_at += 2;
            endTag(readName());
        } else if (rest.size() > 1 && rest[1].isLetter()) {
            ++m_at;
            startTag(readName());
        } else {
            m_text.add(u'<');
            ++m_at;
        }
    }

    QStringView readName()
    {
        const qsizetype start = m_at;
        while (m_at < m_html.size() && isNameCharacter(m_html[m_at]))
            ++m_at;
        return m_html.sliced(start, m_at - start);
    }

    void startTag(QStringView name)
    {
        // The tag's attributes are consumed before the name is checked, so m_at stands after the
        // '>' for both the break and the hidden-content skip.
        skipAttributes();
        if (isOneOf(name, Blocks))
            m_text.breakLine();
        if (isOneOf(name, HiddenContent)) {
            // Its content runs to its own end tag, whatever markup it seems to hold.
            skipPast(QString(QStringLiteral("</") + name.toString()), Qt::CaseInsensitive);
            // After "</script" is found, its own '>' is passed too. Matching ignores case, so
            // "<script>...</SCRIPT>" is skipped whole, with any '<' inside it.
            skipPast(u">");
        }
    }

    void endTag(QStringView name)
    {
        // End tags get no quote handling; everything to the next '>' is dropped.
        skipPast(u">");
        if (isOneOf(name, Blocks))
            m_text.breakLine();
    }

    // To the end of the tag; a '>' inside a quoted value belongs to the value.
    void skipAttributes()
    {
        QChar before;
        while (m_at < m_html.size()) {
            const QChar c = m_html[m_at++];
            if (c == u'>')
                return;
            // A quote opens a value only right after '=' (spaces between are ignored), so `<a
            // href="x>y">` ends at the last '>'. An apostrophe in a bare word does not start a
            // value.
            if ((c == u'"' || c == u'\'') && before == u'=') {
                const qsizetype close = m_html.indexOf(c, m_at);
                m_at = close < 0 ? m_html.size() : close + 1;
            }
            if (!isHtmlSpace(c))
                before = c;
        }
    }

    // A reference that is not one stays as it was written.
    void readReference()
    {
        // A reference ends within a few characters; a lone '&' must not send the search to the end.
        const qsizetype start = m_at + 1;
        // The window holds at most LongestReferenceName + 2 characters after the '&', clipped at
        // the end of the input.
        const qsizetype near = std::min(m_html.size() - start, LongestReferenceName + 2);
        // indexOf returns -1 when there is no ';', which makes `semicolon` start - 1. For "&amp;x"
        // the ';' is at offset 3, so `semicolon` is start + 3 and the body is "amp".
        const qsizetype semicolon = m_html.sliced(start, near).indexOf(u';') + start;
        // Both a missing ';' (start - 1) and "&;" (start itself) fail this test, so the '&' is
        // kept as written.
        if (semicolon > start) {
            if (const std::optional<char32_t> character = reference(m_html.sliced(start, semicolon - start))) {
                m_text.add(*character);
                m_at = semicolon + 1;
                return;
            }
        }
        m_text.add(u'&');
        ++m_at;
    }

    static std::optional<char32_t> reference(QStringView body)
    {
        if (!body.startsWith(u'#'))
            return namedCharacter(body);
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        bool ok = false;
        // "&#65;" reads 65 in decimal and "&#x41;" reads 0x41 in hex, both 'A'. An empty or
        // non-numeric body, or one too large for uint, sets ok to false and the text stays as
        // written.
        const uint code = body.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        if (!ok)
            return std::nullopt;
        return numericCharacter(code);
    }

    // A view only: the HTML must outlive the reader, which HtmlText ensures by building and
    // consuming it in one expression.
    QStringView m_html;
    qsizetype m_at = 0;
    TextBuilder m_text;
};

} // namespace

QString HtmlText(QStringView html) { return HtmlReader(html).read(); }
