#pragma once

#include <initializer_list>

class HttpServer;

// Waits until every request the web panes sent before this call has reached `servers`: a page
// that a pane of the same browser profile asks each server for now arrives after them. A test
// that must show nothing else was requested asserts after this instead of sleeping. The barrier's
// own requests are dropped from each server's record. False when a barrier page never arrived.
[[nodiscard]] bool awaitEarlierRequests(std::initializer_list<HttpServer*> servers);
