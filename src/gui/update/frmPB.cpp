/*
 * Shows a progress dialog with no owner, whose bar is moved by a timer rather than by any work.
 * The constructor builds the controls and connects the timer, Form_Load sets the length and starts
 * the ticks, and each tick advances the bar. At the end the timer stops, the count is reset and
 * the form unloads itself.
 */
#include "gui/update/frmPB.h"

#include "gui/platform/controls.h"
#include "gui/platform/fontscale.h"
#include "gui/platform/forms.h"

#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

constexpr int ClientWidth = 5925;
constexpr int ClientHeight = 1305;
constexpr int AnimationLength = 50;
constexpr int TickIntervalMs = 100;

} // namespace

frmPB::frmPB()
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
{
    setWindowTitle(controls::ProductCaption);
    setFixedSize(fontscale::pixels(ClientWidth), fontscale::pixels(ClientHeight));
    createControls();
    controls::centreOnScreen(this);
    connect(Timer1, &QTimer::timeout, this, &frmPB::Timer1_Timer);
}

void frmPB::createControls()
{
    Label1 = new QLabel(QStringLiteral("Please wait while Dictionary is Updating ...."), this);
    // The box was designed around the classic 8-point dialog font; a larger default font would cut
    // the text, unless the box grows with it.
    QFont dialogFont(QStringLiteral("MS Sans Serif"));
    // The point size is 8 times fontscale::ofText(), so the label grows with the box that
    // fontscale::pixels sizes.
    dialogFont.setPointSizeF(8 * fontscale::ofText());
    Label1->setFont(dialogFont);
    controls::placeLabel(Label1, 1110, 240, 3690, 195);
    PB = new QProgressBar(this);
    controls::place(PB, 195, 720, 5520, 300);
    PB->setMinimum(0);
    PB->setValue(0);
    PB->setTextVisible(false);
    Timer1 = new QTimer(this);
}

// Ticking starts only here, so this must be called after construction. Fifty ticks of 100 ms take
// five seconds.
void frmPB::Form_Load()
{
    m_animationLength = AnimationLength;
    PB->setMaximum(m_animationLength);
    PB->setVisible(false);
    Timer1->stop();
    Timer1->setInterval(TickIntervalMs);
    PB->setVisible(true);
    Timer1->start();
}

void frmPB::Timer1_Timer()
{
    // The bar reaches 50 on the 50th tick, and the 51st tick finds m_ticks equal to the length and
    // unloads. Resetting to 0 lets a later Form_Load start from an empty bar.
    if (m_ticks == m_animationLength) {
        Timer1->stop();
        m_ticks = 0;
        PB->setVisible(false);
        forms::unload<frmPB>();
        return;
    }
    ++m_ticks;
    PB->setValue(m_ticks);
}

void frmPB::reject()
{
    Timer1->stop();
    forms::unload<frmPB>();
}
