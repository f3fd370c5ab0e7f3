#include "shell/MDI.h"

#include "lookup/KeywordPanel.h"
#include "platform/forms.h"
#include "platform/twips.h"
#include "shell/frmAbout.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>

namespace {
const QString Caption = QStringLiteral("Cardivex v1.10");
constexpr int DesignedClientWidth = 9900;
constexpr int DesignedClientHeight = 7080;
} // namespace

MDI::MDI()
{
    setWindowTitle(Caption);
    createFrame();
    resize(twips::toPixels(DesignedClientWidth), twips::toPixels(DesignedClientHeight));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    mnuAbout = menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About Software"));
    connect(mnuAbout, &QAction::triggered, this, &MDI::mnuAbout_Click);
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

void MDI::mnuAbout_Click()
{
    forms::form<frmAbout>().exec();
}
