#pragma once

#include <QFont>
#include <QString>

class QWidget;

// Controls are designed in twips at fixed places inside their container.
namespace controls {

// The caption every window of the program starts with.
inline const QString ProductCaption = QStringLiteral("Cardivex v1.10");

void place(QWidget* control, int left, int top, int width, int height);

// The face of the keyword list, its buttons and the link labels: Verdana at 8.25 points.
QFont verdana();

void centreOnScreen(QWidget* window);

} // namespace controls
