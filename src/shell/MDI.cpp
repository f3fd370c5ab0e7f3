/*
 * The main window. A frame stacks a toolbar strip, a top strip, the keyword panel beside the
 * child-window area, and a bottom strip. Navigation buttons go onto the toolbar, and the window is
 * sized to its designed size and centred. Form_Load fills the keyword panel. Each toolbar button
 * passes its object name to TB_ButtonClick, which runs the matching action on the home view's
 * browser.
 */
#include "shell/MDI.h"

#include "lookup/KeywordPanel.h"
#include "platform/forms.h"
#include "platform/twips.h"
#include "views/NavigationButtons.h"
#include "views/WebBrowser.h"
#include "views/frmMain.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QToolButton>

namespace {
const QString Caption = QStringLiteral("Cardivex v1.10");
constexpr int DesignedClientWidth = 9900;
constexpr int DesignedClientHeight = 7080;
} // namespace

MDI::MDI()
{
    setWindowTitle(Caption);
    createFrame();
    // Must follow createFrame: the buttons go onto TB and are centred on its height. Its fixed 540
    // twips make that 36 px, so the buttons stand at y = 3.
    createNavigationButtons();
    // 9900 by 7080 twips is 660 by 472 pixels.
    resize(twips::toPixels(DesignedClientWidth), twips::toPixels(DesignedClientHeight));
    // Without a primary screen, the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void MDI::createFrame()
{
    auto* frame = new QWidget(this);
    auto* rows = new QVBoxLayout(frame);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    TB = new QWidget(frame);
    TB->setFixedHeight(twips::toPixels(540));
    picTop = new QWidget(frame);
    picTop->setFixedHeight(twips::toPixels(645));
    picLeft = new KeywordPanel(frame);
    picLeft->setFixedWidth(twips::toPixels(2925));
    clientArea = new QMdiArea(frame);
    picBottom = new QWidget(frame);
    picBottom->setFixedHeight(twips::toPixels(525));

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(picLeft);
    middle->addWidget(clientArea, 1);

    rows->addWidget(TB);
    rows->addWidget(picTop);
    rows->addLayout(middle, 1);
    rows->addWidget(picBottom);
    setCentralWidget(frame);
}

void MDI::Form_Load()
{
    picLeft->LoadKeywords();
}

void MDI::createNavigationButtons()
{
    IL = NavigationImages();
    for (QToolButton* button : AddNavigationButtons(TB, IL))
        connect(button, &QToolButton::clicked, this,
                [this, key = button->objectName()] { TB_ButtonClick(key); });
}

void MDI::TB_ButtonClick(const QString& key)
{
    using Action = void (WebBrowser::*)();
    // Built once. It covers all six navigation keys, and a key it lacks does nothing.
    static const QList<std::pair<QString, Action>> actions = {
        {QStringLiteral("Back"), &WebBrowser::GoBack},   {QStringLiteral("Forward"), &WebBrowser::GoForward},
        {QStringLiteral("Refresh"), &WebBrowser::Refresh}, {QStringLiteral("Home"), &WebBrowser::GoHome},
        {QStringLiteral("Search"), &WebBrowser::GoSearch}, {QStringLiteral("Stop"), &WebBrowser::Stop},
    };
    for (const auto& [actionKey, action] : actions) {
        if (actionKey == key) {
            (forms::form<frmMain>().WB->*action)();
            return;
        }
    }
}
