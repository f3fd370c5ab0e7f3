#pragma once

#include <QDeadlineTimer>
#include <QStatusBar>

class QLabel;

// The main window's status bar: the message shown, news or a problem, stands in a label that
// assistive technology knows as the status bar's notification, and each new message is shown
// to it afresh, so that a screen reader speaks it as it comes.
class StatusLine : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    // What went wrong out of the user's sight: it stays a while, and news does not replace it.
    void ShowProblem(const QString& problem);
    // What just happened at the user's asking, shown for a few seconds.
    void ShowNews(const QString& news);

    QLabel* lblMessage;

protected:
    // The message is drawn by its label, not by the bar.
    void paintEvent(QPaintEvent* event) override;

private:
    void say(const QString& message, int shownMs);
    void present(const QString& message);

    QDeadlineTimer m_problemShown;
};
