#pragma once

#include "core/shell/CommandLine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// What a later start hands the running copy over its socket: a keyword to look up, or the
// request to read the selection or the clipboard. A later start does not read those itself:
// a Wayland compositor hands them only to a window with the keyboard focus, which the running
// copy can get with the launcher's activation token and a later start, with no window, cannot.
struct HandOver {
    LookUpRequest::Source source = LookUpRequest::Source::Nothing; // Words, Selection or Clipboard
    QString keyword;                                               // for Words
    // For Selection and Clipboard: the launcher's XDG_ACTIVATION_TOKEN, or empty.
    QString activationToken;

    friend bool operator==(const HandOver&, const HandOver&) = default;
};

// Longer tokens than any compositor hands out are dropped rather than sent.
constexpr qsizetype MostActivationTokenBytes = 512;

// A keyword goes as its UTF-8 bytes, as it always did, so copies of older versions still take
// it. A request starts with a control character no keyword holds. A token that is not printable
// ASCII, or too long, is left out.
QByteArray EncodeHandOver(const HandOver& handOver);

// What came over the socket, from anyone: nothing when it is neither one keyword
// (KeywordFromOutside) nor one request with a printable token.
std::optional<HandOver> ParseHandOver(QByteArrayView bytes);
