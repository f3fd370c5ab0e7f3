#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

// The progress window shown after a merge: a fixed five-second animation of the bar, after
// which the window unloads itself. The merge is complete before it opens.
class frmPB : public QDialog {
    Q_OBJECT
public:
    frmPB();

    void Form_Load();
    void Timer1_Timer();

    // Ticks counted since the animation began; 0 again once it completes.
    int tickCount() const { return m_ticks; }

    QLabel* Label1;
    QProgressBar* PB;
    QTimer* Timer1;

    // Closing the window by hand ends the animation and unloads the window as well.
    void reject() override;

private:
    void createControls();

    int m_animationLength = 0;
    int m_ticks = 0;
};
