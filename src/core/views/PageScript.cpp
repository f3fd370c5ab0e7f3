/*
 * Builds script text that the web views run in a loaded page. Every string value goes through
 * JavaScriptString before it is put into the script. Element lookups paste the FindByName function
 * in as text and call it at once with the escaped name.
 */
#include "core/views/PageScript.h"

namespace {

// Looks an element of the body up by its name attribute, as a case-insensitive collection would.
const QString FindByName = QStringLiteral(R"(function (name) {
    if (!document.body) return null;
    var wanted = name.toLowerCase();
    var all = document.body.getElementsByTagName('*');
    for (var i = 0; i < all.length; ++i) {
        var own = all[i].getAttribute('name');
        if (own !== null && own.toLowerCase() === wanted) return all[i];
    }
    return null;
})");

QString unicodeEscape(char16_t unit) { return QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0')); }

bool passesAsIs(char16_t unit)
{
    // Markup characters are escaped too, so the literal can never close a script element.
    return unit >= 0x20 && unit < 0x7f && unit != u'"' && unit != u'\\' && unit != u'<' && unit != u'>' &&
           unit != u'&' && unit != u'\'';
}

} // namespace

QString JavaScriptString(const QString& text)
{
    QString literal = QStringLiteral("\"");
    literal.reserve(text.size() + 2);
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        literal += passesAsIs(unit) ? QString(character) : unicodeEscape(unit);
    }
    return literal + QLatin1Char('"');
}

QString SetBodyHtmlScript(const QString& html)
{
    return QStringLiteral("if (document.body) document.body.innerHTML = %1;").arg(JavaScriptString(html));
}

QString SetElementValueScript(const QString& name, const QString& value)
{
    // The outer function receives FindByName's result, so when no element matches it gets null and
    // the assignment is skipped.
    return QStringLiteral("(function (element) { if (element) element.value = %1; })((%2)(%3));")
        .arg(JavaScriptString(value), FindByName, JavaScriptString(name));
}

QString ClickElementScript(const QString& name)
{
    return QStringLiteral("(function (element) { if (element) element.click(); })((%1)(%2));")
        .arg(FindByName, JavaScriptString(name));
}
