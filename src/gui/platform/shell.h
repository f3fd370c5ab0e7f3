#pragma once

#include <QString>
#include <functional>

// Opens an address in the user's default browser. The program neither waits for the browser nor
// learns whether a page was shown; only when no browser could be started at all does it say so,
// in a box that holds the address for the user to copy.
namespace shell {

void openUrl(const QString& address);

// What the box says when no browser could be started for `address`.
QString noBrowserMessage(const QString& address);

// Opens the address; false when no browser could be started.
using Handler = std::function<bool(const QString& address)>;
// Replaces the real opener (for tests); returns the handler it replaced. Empty restores it.
Handler setHandler(Handler handler);

} // namespace shell
