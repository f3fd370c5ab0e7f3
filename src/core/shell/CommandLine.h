#pragma once

#include <QString>
#include <QStringList>

// What the program's command line asks it to look up: a keyword given in words, the primary
// selection (--selection) or the clipboard (--clipboard). The words of a keyword given in several
// arguments are joined with spaces; other options are ignored, and what follows --webEngineArgs
// belongs to the web engine.
struct LookUpRequest {
    enum class Source { Nothing, Words, Selection, Clipboard };
    Source source = Source::Nothing;
    QString words;
};
LookUpRequest ParseCommandLine(const QStringList& arguments);

// A text from outside (the command line, a selection) as a term to look up: on one plain line
// (OnOnePlainLine), without the spaces around it, and no longer than a keyword can be.
QString TermFromOutside(const QString& text);
