#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;

// Controls are designed in twips at fixed places inside their container, grown with a font larger
// than the designed one (fontscale.h).
namespace controls {

// The caption every window of the program starts with.
inline const QString ProductCaption = QStringLiteral("Cardivex v" CARDIVEX_VERSION);

void place(QWidget* control, int left, int top, int width, int height);

// The places were designed for narrower fonts than this platform's: a one-line label grows to show
// its whole text rather than cut it.
void placeLabel(QLabel* label, int left, int top, int width, int height);

// The program's face, Verdana; the keyword list, its buttons and the link labels use it at
// 8.25 points at the designed font, and grow or shrink with the user's.
QFont verdana(qreal points = 8.25, bool bold = false);

void centreOnScreen(QWidget* window);

// A label drawn as a link: underlined in `face`, with the hand for a pointer, in the theme's
// `colour` made just light or dark enough to read on what lies behind the label (a dark theme's
// link colour is often too faint on its own window). The label is in its place already.
void lookLikeLink(QLabel* link, QPalette::ColorRole colour = QPalette::Link, const QFont& face = verdana());

// Rings the circle of an option button in the theme's text colour: some styles draw it dark on
// dark under a dark theme, where an unchosen option cannot be seen.
void ringOptionCircle(QWidget* option);

} // namespace controls
