#pragma once

#include "core/dictionary/DictionaryFile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// One address to check, with the keywords whose Link it is.
struct LinkToCheck {
    QString address;
    QStringList keys;
};

// Every distinct Link of `rows` in table order; a row without a Link is left out.
std::vector<LinkToCheck> LinksOf(const std::vector<DictionaryRow>& rows);

// Whether `link` is a complete http or https address, the only kind the program can show.
bool IsWebAddress(const QString& link);

struct LinkResult {
    LinkToCheck link;
    bool dead = false;
    QString finalAddress; // where the redirects ended; the address itself when none
    int status = 0;       // the last HTTP status, 0 when none came
    QString error;        // why a dead link is dead
    qint64 elapsedMs = 0;
    bool redirected() const { return !dead && finalAddress != link.address; }
};

// Dead, redirected and slow links, each kind under a line with its count, then a summary line.
struct LinkReport {
    QStringList lines;
    qsizetype dead = 0;
};
LinkReport ReportLinks(const std::vector<LinkResult>& results, double slowSeconds);

struct LinkCheckOptions {
    int parallel = 8;      // requests at once
    int timeoutMs = 10000; // a request that stays silent this long fails
};

// Requests every link, a bounded number at once: HEAD first, then GET where HEAD is refused,
// following redirects.
class LinkChecker : public QObject {
    Q_OBJECT
public:
    LinkChecker(std::vector<LinkToCheck> links, LinkCheckOptions options);
    ~LinkChecker() override;

    // Runs to the end in an event loop of its own; `progress` hears each finished link.
    std::vector<LinkResult> run(const std::function<void(qsizetype done, qsizetype total)>& progress);

private:
    struct Pending {
        LinkResult result;
        QElapsedTimer clock;
        bool triedGet = false;
    };
    void startNext();
    enum class Method { Head, Get };
    void send(qsizetype index, Method method);
    void finished(qsizetype index, QNetworkReply* reply);
    void record(qsizetype index);

    LinkCheckOptions m_options;
    QNetworkAccessManager* m_network;
    std::vector<Pending> m_pending;
    qsizetype m_next = 0;
    qsizetype m_done = 0;
    std::function<void(qsizetype, qsizetype)> m_progress;
    std::function<void()> m_allDone;
};
