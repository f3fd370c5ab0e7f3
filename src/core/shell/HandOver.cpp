/*
 * Writes and reads the one message a later start sends the running copy: a bare keyword, or a
 * marked request that names the selection or the clipboard and carries an optional token. The
 * parser takes only messages of the shape the encoder writes.
 */
#include "core/shell/HandOver.h"

#include "core/lookup/modDict.h"

#include <algorithm>

namespace {

constexpr char RequestMark = '\x01';
const QByteArray SelectionName = QByteArrayLiteral("selection");
const QByteArray ClipboardName = QByteArrayLiteral("clipboard");

bool isToken(QByteArrayView bytes)
{
    // Printable ASCII only, so a token can never hold the mark and reads back unchanged as
    // Latin-1.
    return bytes.size() <= MostActivationTokenBytes &&
           std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

std::optional<LookUpRequest::Source> sourceNamed(QByteArrayView name)
{
    if (name == SelectionName)
        return LookUpRequest::Source::Selection;
    if (name == ClipboardName)
        return LookUpRequest::Source::Clipboard;
    return std::nullopt;
}

} // namespace

QByteArray EncodeHandOver(const HandOver& handOver)
{
    if (handOver.source == LookUpRequest::Source::Words)
        return handOver.keyword.toUtf8();
    const QByteArray token = handOver.activationToken.toUtf8();
    const QByteArray& name = handOver.source == LookUpRequest::Source::Selection ? SelectionName : ClipboardName;
    // A refused token is sent empty, so the request still goes, without one.
    return RequestMark + name + RequestMark + (isToken(token) ? token : QByteArray());
}

// A request is the mark, the source's name, the mark and the token, which may be empty.
std::optional<HandOver> ParseHandOver(QByteArrayView bytes)
{
    if (!bytes.startsWith(RequestMark)) {
        if (std::optional<QString> keyword = KeywordFromOutside(bytes))
            return HandOver{LookUpRequest::Source::Words, *keyword, {}};
        return std::nullopt;
    }
    // Example: "\x01selection\x01abc" leaves "selection\x01abc"; the mark at 9 splits off the name
    // and the token "abc". Without a second mark nothing is taken.
    const QByteArrayView rest = bytes.sliced(1);
    const qsizetype end = rest.indexOf(RequestMark);
    if (end < 0)
        return std::nullopt;
    const std::optional<LookUpRequest::Source> source = sourceNamed(rest.first(end));
    const QByteArrayView token = rest.sliced(end + 1);
    if (!source || !isToken(token))
        return std::nullopt;
    return HandOver{*source, {}, QString::fromLatin1(token)};
}
