#pragma once

#include <functional>

// Whether an internet connection is up: 1 when it is, 0 when it is not.
namespace connectivity {

int connectedState();

using Handler = std::function<int()>;
// Replaces the real query (for tests); returns the handler it replaced. Empty restores it.
Handler setHandler(Handler handler);

} // namespace connectivity
