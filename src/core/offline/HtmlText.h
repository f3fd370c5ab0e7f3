#pragma once

#include <QString>
#include <QStringView>

// The text a reader sees in an HTML document: tags dropped, and with them whatever scripts, styles,
// templates, the title and comments hold; character references decoded. Spaces and line breaks
// inside a block run together into one space; blocks (paragraphs, headings, list items, table
// cells, line breaks) stand on lines of their own. One pass over the text, whatever it holds.
QString HtmlText(QStringView html);
