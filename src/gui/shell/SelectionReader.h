#pragma once

#include "core/shell/CommandLine.h"

#include <QClipboard>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

// Whether the platform hands the selection and the clipboard only to a window with the focus.
bool ReadingClipboardNeedsFocus();

// Un-minimises, raises and activates `window`. On Wayland the compositor may give a window the
// focus only with an activation token from the program that asked for it (the launcher of a later
// start): a non-empty `activationToken` is handed to the compositor with the request.
void BringForward(QWidget& window, const QString& activationToken = QString());

// Reads the selection or the clipboard for a look-up. Where the read needs the keyboard focus (a
// Wayland compositor hands them to no other window) it waits until a window of the program has
// it: the window is brought forward first, and when the compositor has not given it the focus
// within a few seconds, the status bar says that nothing could be read, rather than nothing
// happening. Elsewhere (X11) the window comes forward and the read is at once, as a window
// manager may refuse a program the focus it asks for. Of two requests that wait, the latest wins.
class SelectionReader : public QObject {
    Q_OBJECT
public:
    using Display = std::function<void(const QString& term)>;
    SelectionReader(QWidget& window, bool readNeedsFocus, Display display, QObject* parent);

    // `source` is Selection or Clipboard.
    void read(LookUpRequest::Source source, const QString& activationToken);

private:
    void readOnceFocused();
    void readNow();
    void giveUp();

    QWidget& m_window;
    bool m_readNeedsFocus;
    Display m_display;
    std::optional<QClipboard::Mode> m_waiting;
    QTimer m_focusWait;
};
