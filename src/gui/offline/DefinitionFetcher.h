#pragma once

#include "core/offline/KeptPages.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QTimer;

// Fetches pages in hidden engine pages, a few at a time, and keeps each that loads. A page that
// fails or runs past the time-out is counted and left for the next time. Stopping, or the end of
// the program, loses nothing kept already: each page is kept whole or not at all.
class DefinitionFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr int AtATime = 2;
    static constexpr std::chrono::seconds PageTimeout{30};

    DefinitionFetcher(std::shared_ptr<QWebEngineProfile> profile, QList<PageToKeep> pages,
                      std::chrono::milliseconds timeout = PageTimeout, QObject* parent = nullptr);
    ~DefinitionFetcher() override;

    void Start();
    // Abandons the pages under way; those kept stay kept.
    void Stop();

    int total() const { return int(m_pages.size()); }
    int done() const { return m_kept + m_failed; }
    int kept() const { return m_kept; }
    int failed() const { return m_failed; }
    // The keywords whose pages are being fetched.
    QStringList fetching() const;

signals:
    void progressed();
    void finished();

private:
    struct Fetch;

    void startNext();
    void loaded(Fetch* fetch, bool ok);
    void end(Fetch* fetch, const Status& kept);

    std::shared_ptr<QWebEngineProfile> m_profile;
    QList<PageToKeep> m_pages;
    std::chrono::milliseconds m_timeout;
    qsizetype m_next = 0;
    int m_kept = 0;
    int m_failed = 0;
    std::vector<std::unique_ptr<Fetch>> m_fetches;
};
