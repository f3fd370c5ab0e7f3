#pragma once

#include <QString>
#include <QUrl>

// What the web views do with a text they are asked to open.
enum class AddressKind {
    Nothing,   // a blank text: there is nothing to open
    Page,      // a complete http or https address, or about:blank
    Term,      // any other text without a scheme: a term, shown on a page of the program's own
    Refused,   // another scheme (javascript:, file:, data:, ...): not opened
};

struct BrowserTarget {
    AddressKind kind;
    QUrl url; // the page; empty for the other kinds
};

// Spaces and line breaks around the text are not part of it.
BrowserTarget ResolveAddress(const QString& text);

// Whether the panes may show this page: http or https with a host, or about:blank.
bool IsAllowedPage(const QUrl& url);

// The short page shown instead of an address that is not opened.
QString RefusedPage(const QString& address);
