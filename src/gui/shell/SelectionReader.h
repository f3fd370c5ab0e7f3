#pragma once

#include "core/shell/CommandLine.h"

#include <QClipboard>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

// Un-minimises, raises and activates `window`. On Wayland the compositor may give a window the
// focus only with an activation token from the program that asked for it (the launcher of a later
// start): a non-empty `activationToken` is handed to the compositor with the request.
void BringForward(QWidget& window, const QString& activationToken = QString());

// Reads the selection or the clipboard for a look-up once a window of the program has the
// keyboard focus: a Wayland compositor hands them to no other window, while on X11 the read needs
// no focus but comes to no harm from it. The window is brought forward first; when the compositor
// has not given it the focus within a few seconds, the status bar says that nothing could be read,
// rather than nothing happening. Of two requests that wait, the latest wins.
class SelectionReader : public QObject {
    Q_OBJECT
public:
    using Display = std::function<void(const QString& term)>;
    SelectionReader(QWidget& window, Display display, QObject* parent);

    // `source` is Selection or Clipboard.
    void read(LookUpRequest::Source source, const QString& activationToken);

private:
    void readOnceFocused();
    void giveUp();

    QWidget& m_window;
    Display m_display;
    std::optional<QClipboard::Mode> m_waiting;
    QTimer m_focusWait;
};
