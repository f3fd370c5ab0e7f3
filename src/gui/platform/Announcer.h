#pragma once

#include <QObject>
#include <QString>

// What the program tells the user happened, in a few words: how many keywords a search found,
// the page that loaded, the zoom, a keyword marked. The windows that know it say it here; the main
// window shows it in its status bar, where a screen reader speaks it.
class Announcer : public QObject {
    Q_OBJECT
public:
    static Announcer& instance();

signals:
    void announced(const QString& news);
    // What went wrong out of the user's sight, such as a kept file that cannot be read.
    void problemReported(const QString& problem);
};

void Announce(const QString& news);
void ReportProblem(const QString& problem);
