#pragma once

#include "core/common/Status.h"

#include <QByteArray>
#include <optional>

// What the windows keep of the user's view between starts: the main window's size and place
// (maximised or not, as Qt's saved geometry holds it) and the pages' zoom. They live in the
// settings store under the executable's name, section "Window", apart from the reminder's entry.

std::optional<QByteArray> StoredWindowGeometry();
Status StoreWindowGeometry(const QByteArray& geometry);

// A stored zoom is taken only within the zoom the panes offer.
std::optional<double> StoredZoom();
Status StoreZoom(double zoom);
constexpr double SmallestZoom = 0.25;
constexpr double LargestZoom = 5.0;
