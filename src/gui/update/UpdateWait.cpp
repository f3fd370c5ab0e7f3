#include "gui/update/UpdateWait.h"

#include "core/platform/twips.h"
#include "gui/platform/controls.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <memory>

// The progress window's size and places, with room below for the button.
UpdateWait::UpdateWait(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setWindowTitle(controls::ProductCaption);
    setFixedSize(twips::toPixels(5925), twips::toPixels(1815));
    message = new QLabel(QStringLiteral("Please wait while Dictionary is Updating ...."), this);
    controls::place(message, 195, 240, 5520, 255);
    message->setAlignment(Qt::AlignCenter);
    busy = new QProgressBar(this);
    controls::place(busy, 195, 720, 5520, 300);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    controls::place(cancelButton, 4440, 1200, 1275, 375);
    connect(cancelButton, &QPushButton::clicked, this, &UpdateWait::reject);
}

void UpdateWait::reject()
{
    if (!cancelButton->isEnabled())
        return;
    cancelButton->setEnabled(false);
    message->setText(QStringLiteral("Stopping the update ...."));
    emit cancelRequested();
}

MergeResult RunUpdateWork(QWidget* owner, const QString& updatePath, const QString& dictionaryPath)
{
    std::atomic<bool> stop{false};
    MergeResult result;
    const std::unique_ptr<QThread> worker(
        QThread::create([&] { result = MergeUpdateFile(updatePath, dictionaryPath, &stop); }));
    UpdateWait wait(owner);
    QObject::connect(&wait, &UpdateWait::cancelRequested, &wait, [&stop] { stop = true; });
    QObject::connect(worker.get(), &QThread::finished, &wait, &QDialog::accept);
    worker->start();
    wait.exec();
    // The wait ends before the work only when the program quits, which wants the work no more; once
    // the work has ended the flag changes nothing.
    if (worker->isRunning())
        stop = true;
    worker->wait();
    return result;
}
