#include "core/fulltext/Folding.h"

namespace {

// One character of the original (a surrogate pair is one), folded on its own: a decomposition
// never reaches across characters, and a combining mark left alone folds to nothing.
QString foldCharacter(QStringView character)
{
    QString folded;
    for (const QChar c : character.toString().normalized(QString::NormalizationForm_KD))
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            folded += c;
    return folded.toLower();
}

} // namespace

FoldedText FoldWithOrigins(QStringView text)
{
    FoldedText folded;
    folded.text.reserve(text.size());
    folded.origin.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        // Plain ASCII, nearly all of a page, needs no decomposition.
        if (text[at].unicode() < 0x80) {
            folded.text.append(text[at].toLower());
            folded.origin.append(at++);
            continue;
        }
        const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString piece = foldCharacter(text.mid(at, length));
        folded.text += piece;
        folded.origin.insert(folded.origin.size(), piece.size(), at);
        at += length;
    }
    return folded;
}

QString FoldForSearch(QStringView text) { return FoldWithOrigins(text).text; }
