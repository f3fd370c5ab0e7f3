/*
 * Gathers the distinct links of dictionary rows and checks them over HTTP. LinksOf merges rows by
 * their Link text into LinkToCheck entries; LinkChecker takes these, and run starts up to
 * `parallel` chains through startNext, where each finished reply records its result and starts the
 * next link, so that number of requests is the most in flight at once. A nested event loop runs
 * until m_done reaches the number of links, and the results come back in the order of the input.
 * ReportLinks then sorts the results into dead, redirected and slow sections and adds a summary
 * line.
 */
#include "LinkCheck.h"

#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

std::vector<LinkToCheck> LinksOf(const std::vector<DictionaryRow>& rows)
{
    // `seen` maps each address to its index in `links`, so a repeated address only adds its
    // keyword to the first entry: rows A→x, B→y, C→x give [x: A, C] and [y: B].
    std::vector<LinkToCheck> links;
    QHash<QString, size_t> seen;
    for (const DictionaryRow& row : rows) {
        // A NULL Link and an empty one are both skipped.
        if (!row.Link || row.Link->isEmpty())
            continue;
        // A NULL Key is listed as empty text, so it still takes a place in the keyword list.
        const QString key = row.Key.value_or(QString());
        if (const auto found = seen.constFind(*row.Link); found != seen.constEnd()) {
            links[*found].keys << key;
            continue;
        }
        seen.insert(*row.Link, links.size());
        links.push_back({*row.Link, {key}});
    }
    return links;
}

bool IsWebAddress(const QString& link)
{
    // A missing host fails the check even when the scheme is http, so "http:page" is refused.
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

namespace {

// HEAD is refused by some servers that serve GET: any error answer is asked again with GET, so
// that only a page that GET cannot fetch counts as dead.
bool refusedHead(const QNetworkReply& reply)
{
    // Only a real HTTP status of 400 or more counts: a reply with no HTTP status, such as a failed
    // connection, gives 0 and is not asked again with GET.
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400;
}

} // namespace

LinkChecker::LinkChecker(std::vector<LinkToCheck> links, LinkCheckOptions options)
    : m_options(options), m_network(new QNetworkAccessManager(this))
{
    // m_pending is sized once and never resized afterwards, so the indices captured by the reply
    // handlers and the references taken in startNext and finished stay valid.
    m_pending.resize(links.size());
    for (size_t i = 0; i < links.size(); ++i)
        m_pending[i].result.link = std::move(links[i]);
}

LinkChecker::~LinkChecker() = default;

std::vector<LinkResult> LinkChecker::run(const std::function<void(qsizetype, qsizetype)>& progress)
{
    m_progress = progress;
    QEventLoop loop;
    // The lambda holds the local loop by reference, so m_allDone may only be called while run is
    // executing.
    m_allDone = [&loop] { loop.quit(); };
    // At least one chain is started even when parallel is below 1, so the links are always worked
    // through.
    for (int i = 0; i < std::max(1, m_options.parallel); ++i)
        startNext();
    // When every link is settled without a request (no web addresses, or no links at all),
    // startNext has already called m_allDone before the loop runs; quit before exec would not stop
    // exec, hence this check.
    if (m_done < qsizetype(m_pending.size()))
        loop.exec();
    std::vector<LinkResult> results;
    results.reserve(m_pending.size());
    for (Pending& pending : m_pending)
        results.push_back(std::move(pending.result));
    return results;
}

// Starts the next link that needs a request; a link that is no web address is settled at once.
void LinkChecker::startNext()
{
    // Links that are not web addresses are settled in this loop without a request, and the loop
    // returns after the first link it sends, so each chain has one request at a time.
    while (m_next < qsizetype(m_pending.size())) {
        const qsizetype index = m_next++;
        Pending& pending = m_pending[size_t(index)];
        pending.clock.start();
        if (IsWebAddress(pending.result.link.address)) {
            send(index, Method::Head);
            return;
        }
        pending.result.dead = true;
        pending.result.error = QStringLiteral("not an http(s) address");
        record(index);
    }
    // Every chain reaches this line once the links run out, but only the call that finds every
    // link done ends the loop.
    if (m_done == qsizetype(m_pending.size()))
        m_allDone();
}

void LinkChecker::send(qsizetype index, Method method)
{
    QNetworkRequest request(QUrl(m_pending[size_t(index)].result.link.address));
    // Redirects are followed except those that lead from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A request that receives no data for this many milliseconds is aborted; it finishes with
    // OperationCanceledError, which finished reports as no answer.
    request.setTransferTimeout(m_options.timeoutMs);
    QNetworkReply* reply = method == Method::Head ? m_network->head(request) : m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, index, reply] { finished(index, reply); });
}

void LinkChecker::finished(qsizetype index, QNetworkReply* reply)
{
    // The reply is deleted later, since this runs inside its own finished signal.
    reply->deleteLater();
    Pending& pending = m_pending[size_t(index)];
    // GET is tried at most once: triedGet stops a refused GET from being sent again. The clock is
    // not restarted, so the elapsed time covers both requests.
    if (!pending.triedGet && refusedHead(*reply)) {
        pending.triedGet = true;
        send(index, Method::Get);
        return;
    }
    LinkResult& result = pending.result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // After redirects are followed, the reply's url is where they ended, which redirected()
    // compares with the link's address.
    result.finalAddress = reply->url().toString();
    // The timeout is shown in seconds: 10000 ms gives "10 s", and 2500 ms gives "2.5 s".
    if (reply->error() == QNetworkReply::OperationCanceledError)
        result.error = QStringLiteral("no answer within %1 s").arg(m_options.timeoutMs / 1000.0);
    else if (reply->error() != QNetworkReply::NoError)
        result.error = result.status ? QStringLiteral("HTTP %1").arg(result.status) : reply->errorString();
    // A link is dead exactly when an error text was set, so a link with no network error counts as
    // alive.
    result.dead = !result.error.isEmpty();
    record(index);
    // Each finished link starts the next one in its place, which keeps the number of requests in
    // flight steady.
    startNext();
}

void LinkChecker::record(qsizetype index)
{
    // The elapsed time is measured from when startNext took the link, including any GET retry.
    m_pending[size_t(index)].result.elapsedMs = m_pending[size_t(index)].clock.elapsed();
    ++m_done;
    if (m_progress)
        m_progress(m_done, qsizetype(m_pending.size()));
}

namespace {

QString describeLink(const LinkResult& result)
{
    return result.link.address + QStringLiteral(" (") + result.link.keys.join(QLatin1String(", ")) + QLatin1Char(')');
}

void addSection(QStringList& report, const QString& title, const QStringList& lines)
{
    // A section with no lines is left out entirely, heading included.
    if (lines.isEmpty())
        return;
    report << QStringLiteral("%1: %2").arg(title).arg(lines.size());
    for (const QString& line : lines)
        report << QStringLiteral("  ") + line;
}

} // namespace

LinkReport ReportLinks(const std::vector<LinkResult>& results, double slowSeconds)
{
    QStringList dead, redirected, slow;
    for (const LinkResult& result : results) {
        if (result.dead)
            dead << describeLink(result) + QStringLiteral(": ") + result.error;
        else if (result.redirected())
            redirected << describeLink(result) + QStringLiteral(" -> ") + result.finalAddress;
        // Slowness is judged apart from redirection, so a redirected link can also be listed as
        // slow, but a dead one never is. With slowSeconds 3, 3001 ms counts as slow and 3000 ms
        // does not.
        if (!result.dead && result.elapsedMs > slowSeconds * 1000)
            slow << describeLink(result) + QStringLiteral(": %1 s").arg(result.elapsedMs / 1000.0, 0, 'f', 1);
    }
    LinkReport report;
    addSection(report.lines, QStringLiteral("dead"), dead);
    addSection(report.lines, QStringLiteral("redirected"), redirected);
    addSection(report.lines, QStringLiteral("slow (over %1 s)").arg(slowSeconds), slow);
    report.lines << QStringLiteral("checked %1 links: %2 dead, %3 redirected, %4 slow")
                        .arg(results.size())
                        .arg(dead.size())
                        .arg(redirected.size())
                        .arg(slow.size());
    // Only the dead count is carried out of the report, for runLinks to decide the exit status.
    report.dead = dead.size();
    return report;
}
