#include "shell/MDI.h"

#include "dictionary/modDB.h"
#include "lookup/KeywordPanel.h"
#include "platform/forms.h"
#include "platform/msgbox.h"
#include "platform/twips.h"
#include "update/DictionaryMerge.h"
#include "update/frmPB.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QTreeWidget>

namespace {
const QString Caption = QStringLiteral("Cardivex v1.10");
constexpr int DesignedClientWidth = 9900;
constexpr int DesignedClientHeight = 7080;
} // namespace

MDI::MDI()
{
    setWindowTitle(Caption);
    createFrame();
    createUpdateMenuEntry();
    resize(twips::toPixels(DesignedClientWidth), twips::toPixels(DesignedClientHeight));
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

void MDI::createUpdateMenuEntry()
{
    mnuUpdate = menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Update"));
    connect(mnuUpdate, &QAction::triggered, this, &MDI::mnuUpdate_Click);
}

void MDI::Form_Load()
{
    picLeft->LoadKeywords();
}

namespace {

// The message for every end of an update but a cancel.
QString UpdateMessage(const MergeResult& result)
{
    switch (result.outcome) {
    case MergeOutcome::NothingToUpdate:
        return QStringLiteral("There is nothing to Update");
    case MergeOutcome::WrongFile:
        return QStringLiteral("This is the wrong file! Lookup online help");
    case MergeOutcome::Merged:
        return QStringLiteral("Cardivex Successfully Updated\rPlease restart dictionary ");
    case MergeOutcome::Failed:
        break;
    }
    return QStringLiteral("The dictionary was not updated; it is as it was.\r") + result.error;
}

} // namespace

void MDI::mnuUpdate_Click()
{
    CD.FileName.clear();
    CD.ShowOpen(this);
    if (CD.FileName.isEmpty())
        return;
    const MergeResult result = MergeUpdateFile(CD.FileName, DataFilePath());
    if (result.outcome == MergeOutcome::Merged) {
        forms::form<frmPB>().exec();
        // The list keeps its items: new keywords appear after a restart.
        picLeft->lstKeys->repaint();
    }
    msgbox::MsgBox(UpdateMessage(result), msgbox::vbInformation);
    picLeft->txtKey->setFocus();
}
