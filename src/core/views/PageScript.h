#pragma once

#include <QString>

// Scripts the web views run in a loaded page. Every value reaches the page as a JavaScript
// string literal, never pasted into markup or script text.

// `text` as a double-quoted JavaScript string literal of printable ASCII only: it survives any
// character, and cannot end a script element or a line.
QString JavaScriptString(const QString& text);

// Replaces the content of the document's body with `html`; a page without a body is left alone.
QString SetBodyHtmlScript(const QString& html);

// Sets the value of the first element of the body whose name equals `name` without regard to
// letter case; nothing happens when there is none.
QString SetElementValueScript(const QString& name, const QString& value);

// Clicks the first element of the body named `name` (letter case ignored), if there is one.
QString ClickElementScript(const QString& name);
