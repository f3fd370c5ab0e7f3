#pragma once

#include <QString>
#include <functional>

// Opens an address in the user's default browser. The answer is not reported: the program
// neither waits for the browser nor learns whether a page was shown.
namespace shell {

void openUrl(const QString& address);

using Handler = std::function<void(const QString& address)>;
// Replaces the real opener (for tests); returns the handler it replaced. Empty restores it.
Handler setHandler(Handler handler);

} // namespace shell
