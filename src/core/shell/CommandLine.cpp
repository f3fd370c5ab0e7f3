/*
 * Turns the program's arguments into one lookup request, skipping the program's own name at the
 * start.
 */
#include "core/shell/CommandLine.h"

#include "core/lookup/modDict.h"

LookUpRequest ParseCommandLine(const QStringList& arguments)
{
    LookUpRequest request;
    QStringList words;
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--webEngineArgs"))
            break;
        // A later --selection or --clipboard replaces an earlier one; words count only when
        // neither was given, so [prog, foo, -x, bar] asks for "foo bar".
        if (argument == QLatin1String("--selection"))
            request.source = LookUpRequest::Source::Selection;
        else if (argument == QLatin1String("--clipboard"))
            request.source = LookUpRequest::Source::Clipboard;
        else if (!argument.startsWith(QLatin1Char('-')))
            words << argument;
    }
    if (request.source == LookUpRequest::Source::Nothing && !words.isEmpty()) {
        request.source = LookUpRequest::Source::Words;
        request.words = TermFromOutside(words.join(QLatin1Char(' ')));
    }
    return request;
}

QString TermFromOutside(const QString& text) { return OnOnePlainLine(text).trimmed().left(MostKeywordCharacters); }
