#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// A ring round the control the keyboard brought the focus to, in every window of the program but
// menus: two pixels wide, just outside the control, in the theme's highlight colour, or its text
// colour where the highlight stands out less than 3:1 from the window. Some styles show a
// focused list, toolbar button or link faintly, and a page pane not at all.
class FocusRing : public QObject {
    Q_OBJECT
public:
    // Follows the focus from now on; once is enough.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusRing();
    void follow(QWidget* control);
    void place();

    QPointer<QWidget> m_control;
    QPointer<QWidget> m_ring;
};
