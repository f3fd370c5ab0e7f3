#pragma once

#include "core/update/DictionaryMerge.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// Shown while an update file is read and merged, with a Cancel button. It closes itself when
// the work ends, not on Escape or its close button, which cancel as the button does.
class UpdateWait : public QDialog {
    Q_OBJECT
public:
    explicit UpdateWait(QWidget* owner);

    void reject() override;

    QLabel* message;
    QProgressBar* busy;
    QPushButton* cancelButton;

signals:
    void cancelRequested();
};

// Merges the update file into the dictionary on a worker thread, while an UpdateWait over
// `owner` runs the event loop: the windows repaint and a keyword handed over is shown. Cancel
// stops the work (and the Access reader's child process); the result is then Cancelled.
MergeResult RunUpdateWork(QWidget* owner, const QString& updatePath, const QString& dictionaryPath);
