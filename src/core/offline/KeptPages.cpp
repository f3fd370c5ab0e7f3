/*
 * Keeps offline copies of pages as files named by the SHA-256 of KeptPageKey, so a page's path
 * follows from its address alone. Saving goes through a staging folder: PrepareStaging must
 * succeed before the engine writes to StagingPath. KeepStagedPage then reads and checks those
 * bytes and writes them to the page's path through keptfile::Write. Lookups read a file back and
 * parse its header with ParseKeptPage. KeywordPages and PagesNotKept derive the work list from a
 * KeywordIndex, and MeasureKeptPages and DescribeKeptPages report the store's size.
 */
#include "core/offline/KeptPages.h"

#include "core/history/KeywordLists.h"
#include "core/lookup/KeywordIndex.h"
#include "core/platform/keptfile.h"
#include "core/views/BrowserAddress.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString KeptPageSuffix = QStringLiteral(".mhtml");
const QString StagingFolderName = QStringLiteral(".staging");

QString fileNameOf(const QUrl& address)
{
    // The hex digest is 64 lower-case characters, the form IsKeptPageFile's pattern expects.
    return QString::fromLatin1(
               QCryptographicHash::hash(KeptPageKey(address).toUtf8(), QCryptographicHash::Sha256).toHex()) +
           KeptPageSuffix;
}

QString stagingFolder() { return QDir(KeptPagesFolder()).filePath(StagingFolderName); }

QString notKept(const QUrl& address, const QString& why)
{
    return QStringLiteral("The page %1 was not kept: %2.").arg(address.toDisplayString(), why);
}

QString withHomeAsTilde(const QString& path)
{
    const QString home = QDir::homePath();
    // The '/' after the home folder keeps "/home/u2" from being shortened when home is "/home/u".
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.sliced(home.size());
    return path;
}

} // namespace

QString KeptPagesFolder() { return QDir(KeptListsFolder()).filePath(QStringLiteral("pages")); }

QString KeptPageKey(const QUrl& address)
{
    QUrl key = address.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
    if (key.path().isEmpty())
        key.setPath(QStringLiteral("/"));
    return key.toString(QUrl::FullyEncoded);
}

QString KeptPagePath(const QUrl& address) { return QDir(KeptPagesFolder()).filePath(fileNameOf(address)); }

// Read no further than the file is long: a reader never holds more than MostKeptPageBytes, and a
// file that grew past its size since is refused as too large.
keptfile::Contents ReadKeptPageFile(const QString& path)
{
    return keptfile::Read(path, std::min(MostKeptPageBytes, QFileInfo(path).size()));
}

bool IsKeptPageFile(const QUrl& url)
{
    static const QRegularExpression keptName(QStringLiteral("^[0-9a-f]{64}\\.mhtml$"));
    // A file: URL with a query or a host is never a kept page.
    if (!url.isLocalFile() || url.hasQuery() || !url.host().isEmpty())
        return false;
    const QFileInfo file(url.toLocalFile());
    // Only files directly in the pages folder match, so staged files under ".staging" are not
    // accepted.
    return QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(QFileInfo(KeptPagesFolder()).absoluteFilePath()) &&
           keptName.match(file.fileName()).hasMatch();
}

FoundPage FindKeptPage(const QUrl& address)
{
    FoundPage found;
    found.path = KeptPagePath(address);
    const keptfile::Contents kept = ReadKeptPageFile(found.path);
    // A file that is not there is simply not kept; `problem` stays empty.
    if (kept.missing)
        return found;
    if (kept.problem.isEmpty())
        found.page = ParseKeptPage(kept.bytes);
    // "damaged" names the case where the file read fine but ParseKeptPage refused it.
    if (!found.page) {
        found.problem =
            QStringLiteral("The kept copy of %1 cannot be read (%2): %3. It is kept afresh when the page "
                           "is next shown online.")
                .arg(address.toDisplayString(), kept.problem.isEmpty() ? "damaged" : kept.problem, found.path);
    }
    return found;
}

bool NeedsKeeping(const FoundPage& found, QDate today)
{
    // Dates are compared in local time. A copy 30 days old is still fresh; at 31 days it is kept
    // again.
    return !found.page || found.page->saved.toLocalTime().date().daysTo(today) > KeptPageFreshDays;
}

QString NotKeptPage(const QUrl& address)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Not kept for reading offline"
                          "</title></head><body><h3>Not kept for reading offline</h3><p>You are offline, and this "
                          "page is not kept on this computer:</p><p><code>%1</code></p><p>The definitions you read "
                          "online, and those that File &#9656; Keep Definitions Offline&#8230; fetches, can be read "
                          "offline.</p></body></html>")
        .arg(address.toDisplayString().toHtmlEscaped());
}

Status PrepareStaging()
{
    if (Status folder = keptfile::PrepareFolder(KeptPagesFolder()); !folder)
        return folder;
    return keptfile::PrepareFolder(stagingFolder());
}

QString StagingPath(const QUrl& address) { return QDir(stagingFolder()).filePath(fileNameOf(address)); }

Status KeepStagedPage(const QString& staged, const QUrl& address, const QUrl& shown)
{
    const keptfile::Contents saved = keptfile::Read(staged, MostKeptPageBytes);
    // The staged file is removed right after reading, before any check, so every return below
    // leaves none behind.
    QFile::remove(staged);
    if (saved.missing)
        return Status::failure(notKept(address, QStringLiteral("the web engine saved nothing")));
    if (saved.problem == QLatin1StringView("too large"))
        return Status::failure(
            notKept(address, QStringLiteral("it is larger than %1 MB").arg(MostKeptPageBytes >> 20)));
    if (!saved.problem.isEmpty())
        return Status::failure(notKept(address, saved.problem));
    const std::optional<KeptPage> page = ParseKeptPage(saved.bytes);
    if (!page)
        return Status::failure(notKept(address, QStringLiteral("the web engine saved a damaged copy")));
    // Another page opened while this one was saved.
    if (KeptPageKey(page->address) != KeptPageKey(shown))
        return Status::failure(notKept(address, QStringLiteral("another page opened while it was saved")));
    // The file is named after `address`, not the saved page's own address, so
    // FindKeptPage(address) finds it even when `shown` differs.
    if (Status written = keptfile::Write(KeptPagePath(address), saved.bytes); !written)
        return Status::failure(notKept(address, written.error()));
    return Status::success();
}

QList<PageToKeep> KeywordPages(const KeywordIndex& index)
{
    QList<PageToKeep> pages;
    QSet<QString> listed;
    for (int row = 0; row < index.size(); ++row) {
        const std::optional<QString> link = index.link(row);
        if (!link)
            continue;
        const BrowserTarget target = ResolveAddress(*link);
        // Only links that resolve to a page with a host are listed.
        if (target.kind != AddressKind::Page || target.url.host().isEmpty())
            continue;
        const QString key = KeptPageKey(target.url);
        // Pages are compared by KeptPageKey, so the first keyword of a shared page keeps it.
        if (listed.contains(key))
            continue;
        listed.insert(key);
        pages.append({index.keyword(row), target.url});
    }
    return pages;
}

QList<PageToKeep> PagesNotKept(const KeywordIndex& index)
{
    QList<PageToKeep> pages = KeywordPages(index);
    // Each page's file is read whole and parsed, so a copy that cannot be read counts as not kept.
    pages.removeIf([](const PageToKeep& page) { return FindKeptPage(page.address).page.has_value(); });
    return pages;
}

KeptPagesSize MeasureKeptPages()
{
    KeptPagesSize size;
    const QFileInfoList files =
        QDir(KeptPagesFolder()).entryInfoList({QLatin1Char('*') + KeptPageSuffix}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        ++size.pages;
        size.bytes += file.size();
    }
    return size;
}

QString DescribeKeptPages(const KeptPagesSize& size)
{
    // The singular form is used for exactly one page.
    const QString count = size.pages == 1 ? QStringLiteral("1 definition")
                                          : QStringLiteral("%1 definitions").arg(QLocale().toString(size.pages));
    return QStringLiteral("%1 kept in %2, %3")
        .arg(count, withHomeAsTilde(KeptPagesFolder()),
             QLocale().formattedDataSize(size.bytes, 1, QLocale::DataSizeTraditionalFormat));
}
