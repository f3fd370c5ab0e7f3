#pragma once

#include <QIcon>

// The program's icon: a tarot card with a star, drawn at the sizes the windows ask for.
QIcon ApplicationIcon();
