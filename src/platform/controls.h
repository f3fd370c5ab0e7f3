#pragma once

#include <QFont>

class QWidget;

// Controls are designed in twips at fixed places inside their container.
namespace controls {

void place(QWidget* control, int left, int top, int width, int height);

// The face of the keyword list, its buttons and the link labels: Verdana at 8.25 points.
QFont verdana();

} // namespace controls
