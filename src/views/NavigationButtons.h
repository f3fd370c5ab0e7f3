#pragma once

#include <QList>
#include <QPixmap>
#include <QStringList>

class QToolButton;
class QWidget;

// The keys of the navigation buttons, in the order they stand on a toolbar.
inline const QStringList NavigationKeys = {QStringLiteral("Back"), QStringLiteral("Forward"),
                                           QStringLiteral("Stop"), QStringLiteral("Refresh"),
                                           QStringLiteral("Home"), QStringLiteral("Search")};

// One 24 by 24 picture per key, in key order.
QList<QPixmap> NavigationImages();

// Puts one captionless button per key at the left of `bar`, in key order; its tooltip and its
// accessible name are its key. Button n shows the desktop theme's icon for it, or images[n]
// where the theme has none.
QList<QToolButton*> AddNavigationButtons(QWidget* bar, const QList<QPixmap>& images);
