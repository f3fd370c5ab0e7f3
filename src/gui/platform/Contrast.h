#pragma once

class QColor;

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white), as readability
// guidelines measure it: text wants 4.5, a focus indicator or a control's edge 3.
double ContrastRatio(const QColor& one, const QColor& other);
