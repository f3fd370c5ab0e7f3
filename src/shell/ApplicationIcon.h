#pragma once

#include <QIcon>

#include <array>

// The sizes, in pixels, at which the program's icon is drawn for windows and desktops.
inline constexpr std::array ApplicationIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// The program's icon: a tarot card with a star, at every size of ApplicationIconSizes.
QIcon ApplicationIcon();
