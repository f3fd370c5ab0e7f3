#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

// The search form the web views write into a blank page and submit: an HTML page of 22 lines,
// each ending with CR LF, whose form sends a GET request to the search engine's /custom path,
// its text in the single-byte code page the form declares.
QString SearchFormPage();

// The same page with the closing comment and the closing body tag on one line (21 lines).
QString JoinedSearchFormPage();

// The fields the form sends for `query`, in the form's order: the query as q, then the submit
// button and every hidden field.
QList<std::pair<QString, QString>> SearchFormFields(const QString& query);

// The address the form's GET request goes to when `query` is submitted.
QUrl WebSearchAddress(const QString& query);
