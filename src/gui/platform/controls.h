#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;

// Controls are designed in twips at fixed places inside their container.
namespace controls {

// The caption every window of the program starts with.
inline const QString ProductCaption = QStringLiteral("Cardivex v" CARDIVEX_VERSION);

void place(QWidget* control, int left, int top, int width, int height);

// The program's face, Verdana; the keyword list, its buttons and the link labels use it at
// 8.25 points.
QFont verdana(qreal points = 8.25, bool bold = false);

void centreOnScreen(QWidget* window);

// A label drawn as a link: underlined, in the theme's `colour` (so a dark theme keeps it
// readable), with the hand for a pointer.
void lookLikeLink(QLabel* link, QPalette::ColorRole colour = QPalette::Link);

// Rings the circle of an option button in the theme's text colour: some styles draw it dark on
// dark under a dark theme, where an unchosen option cannot be seen.
void ringOptionCircle(QWidget* option);

} // namespace controls
