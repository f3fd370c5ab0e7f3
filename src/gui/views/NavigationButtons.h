#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>

class QToolButton;
class QWidget;

// The keys of the navigation buttons, in the order they stand on a toolbar.
inline const QStringList NavigationKeys = {QStringLiteral("Back"), QStringLiteral("Forward"),
                                           QStringLiteral("Stop"), QStringLiteral("Refresh"),
                                           QStringLiteral("Home"), QStringLiteral("Search")};

// One picture per key, in key order, drawn as a vector image so that it stays sharp at any scale
// (24 by 24 at the usual one).
QList<QIcon> NavigationImages();

// Puts one captionless button per key at the left of `bar`, in key order; its tooltip and its
// accessible name are its key. The buttons show the desktop theme's icons when it has one for
// every key and each shows on the bar as clearly as the one in `images`, and `images` otherwise;
// never some of each. Buttons and pictures grow with a larger font.
QList<QToolButton*> AddNavigationButtons(QWidget* bar, const QList<QIcon>& images);
