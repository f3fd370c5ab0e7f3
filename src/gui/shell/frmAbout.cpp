/*
 * Builds the modal About dialog over whichever window is active. The constructor fixes the size
 * from the designed client size through fontscale::pixels and applies the orange palette, unless a
 * high-contrast palette is in use. It then creates the controls, places them, centres the dialog
 * and connects the clicks. createControls must run before placeControls and the connects, because
 * both use the member pointers it fills. OK, Esc and the close box all end in
 * forms::unload<frmAbout>(), and the two link labels open the home page and the co-branding page.
 */
#include "gui/shell/frmAbout.h"

#include "core/common/SiteAddresses.h"
#include "gui/platform/ClickableLabel.h"
#include "gui/platform/contrast.h"
#include "gui/platform/controls.h"
#include "gui/platform/fontscale.h"
#include "gui/platform/forms.h"
#include "gui/platform/modHelp.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

const QString Description =
    QStringLiteral("Cardivex Software is a collection of all words possible related to the esoteric world of tarot. "
                   "This software is an easy reference of words and terms related to tarot reading like descriptions "
                   "of various cards, decks, spreads and kinds.");
const QString CoBrandOffer =
    QStringLiteral("Co-brand this software for your site.  Increase loyalty and traffic to your site. Put your site's "
                   "name &  link here.");
const QColor Orange(255, 128, 0);
constexpr int ClientWidth = 6825;
constexpr int ClientHeight = 3420;
constexpr int IconPixels = 32;

// The window's orange, with black text, which reads on it at 8.3:1 where white reached only 2.5:1. A
// palette chosen for high contrast is followed instead, as the user asked of every window.
QPalette aboutPalette(QPalette palette)
{
    if (contrast::isHighContrast(palette))
        return palette;
    palette.setColor(QPalette::Window, Orange);
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

// Makes a label of any type built from (text, parent), such as QLabel or ClickableLabel, in
// Verdana at `points`. Plain text keeps the caption and descriptions from ever being read as
// rich-text markup.
template <typename Label = QLabel>
Label* textLabel(const QString& text, qreal points, QWidget* parent)
{
    auto* label = new Label(text, parent);
    label->setFont(controls::verdana(points));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Link labels are styled by controls::lookLikeLink against the WindowText role, so they follow the
// colours aboutPalette left in the window.
ClickableLabel* linkLabel(const QString& text, QWidget* parent)
{
    auto* label = textLabel<ClickableLabel>(text, 8.25, parent);
    controls::lookLikeLink(label, QPalette::WindowText);
    return label;
}

} // namespace

// The parent is the window active when the dialog is made, so the modal dialog stays over that
// window.
frmAbout::frmAbout() : QDialog(QApplication::activeWindow())
{
    setWindowTitle(controls::ProductCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(fontscale::pixels(ClientWidth), fontscale::pixels(ClientHeight));
    // The palette the dialog inherited is what decides the high-contrast case, so it is read
    // before the new one is set.
    setPalette(aboutPalette(palette()));
    setAutoFillBackground(true);

    createControls();
    placeControls();
    controls::centreOnScreen(this);

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(lblHomePage, &ClickableLabel::clicked, this, &frmAbout::lblHomePage_Click);
    connect(lblCoBrand, &ClickableLabel::clicked, this, &frmAbout::lblCoBrand_Click);
}

void frmAbout::createControls()
{
    // OK comes first so that it holds the focus and leads the tab order.
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);

    Picture1 = new QLabel(this);
    Picture1->setPixmap(QApplication::windowIcon().pixmap(fontscale::scaled(IconPixels)));
    Label2 = textLabel(controls::ProductCaption, 9.75, this);
    // The caption's font is set a second time, with verdana's second argument true, replacing the
    // one textLabel gave it.
    Label2->setFont(controls::verdana(9.75, true));
    Label1 = textLabel(Description, 8.25, this);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblHomePage = linkLabel(QStringLiteral("Click here to visit ") + HomePageAddress(), this);
    Label3 = textLabel(CoBrandOffer, 8.25, this);
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCoBrand = linkLabel(QStringLiteral("Click Here for more info on Co-branding"), this);

    Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    cmdOK->setFocus();
}

void frmAbout::placeControls()
{
    // Each rectangle is in the same designed units as ClientWidth and ClientHeight, converted by
    // fontscale::pixels or by controls::placeLabel. Line1 starts at -60 and is 6900 wide, which is
    // wider than the 6825 client, so the rule runs past both edges.
    Picture1->setGeometry(fontscale::pixels(150, 150, 480, 480));
    controls::placeLabel(Label2, 960, 120, 3360, 240);
    Label1->setGeometry(fontscale::pixels(960, 480, 5655, 1065));
    controls::placeLabel(lblHomePage, 2670, 1560, 4050, 195);
    Label3->setGeometry(fontscale::pixels(1080, 2070, 5685, 435));
    controls::placeLabel(lblCoBrand, 3270, 2565, 3465, 195);
    Line1->setGeometry(fontscale::pixels(-60, 2910, 6900, 15));
    cmdOK->setGeometry(fontscale::pixels(5400, 3000, 1260, 345));
}

void frmAbout::cmdOK_Click() { forms::unload<frmAbout>(); }

void frmAbout::lblHomePage_Click() { OpenHomePage(); }

void frmAbout::lblCoBrand_Click() { OpenCoBrandPage(); }

// Closing goes through the same unload as OK, not through QDialog::reject.
void frmAbout::reject() { cmdOK_Click(); }
