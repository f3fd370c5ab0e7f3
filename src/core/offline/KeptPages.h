#pragma once

#include "core/common/Status.h"
#include "core/offline/KeptPage.h"
#include "core/platform/keptfile.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class KeywordIndex;

// The definitions kept for reading offline: one file per page in the folder "pages" of the user's
// data folder, named after the SHA-256 of the page's address, so that a page is found without
// any catalogue. Each file is written whole through keptfile, for the user alone.

// A page larger than this is not kept.
constexpr qint64 MostKeptPageBytes = 20 * 1024 * 1024;
// A page shown online is kept afresh once its copy is older than this.
constexpr int KeptPageFreshDays = 30;

QString KeptPagesFolder();
// The address as the store knows it: without its fragment, with "/" for an empty path.
QString KeptPageKey(const QUrl& address);
QString KeptPagePath(const QUrl& address);
// The bytes of a kept file, which may be damaged or not there.
keptfile::Contents ReadKeptPageFile(const QString& path);
// Whether `url` is the file: address of a page in the store, and nothing else under file:.
bool IsKeptPageFile(const QUrl& url);

// The kept copy of a page. A file that is there but is no whole kept page (damaged, too large, not
// a plain file) counts as not kept, and `problem` says so for the status bar.
struct FoundPage {
    std::optional<KeptPage> page;
    QString path;
    QString problem;
};
FoundPage FindKeptPage(const QUrl& address);
// A page shown online is kept when it is not, or again when its copy is older than KeptPageFreshDays.
bool NeedsKeeping(const FoundPage& found, QDate today);

// The short page shown offline in place of a web page that is not kept.
QString NotKeptPage(const QUrl& address);

// Where the web engine saves the page of `address` before it is checked and kept. The folder of
// the store and that of the staged files are made for the user alone.
[[nodiscard]] Status PrepareStaging();
QString StagingPath(const QUrl& address);
// Keeps the staged file as the copy of `address` when it is a whole kept page of at most
// MostKeptPageBytes saved from `shown` (the page `address` led to), in place of the old copy,
// which a failure leaves whole. The staged file goes in any case. The failure names the page and
// why it was not kept.
[[nodiscard]] Status KeepStagedPage(const QString& staged, const QUrl& address, const QUrl& shown);

// A keyword's page to be kept.
struct PageToKeep {
    QString keyword;
    QUrl address;
};
// The web pages (http and https) of the dictionary's keywords, in table order; a page that several
// keywords share comes once, with the first.
QList<PageToKeep> KeywordPages(const KeywordIndex& index);
// Those of them that are not kept, or whose copy cannot be read.
QList<PageToKeep> PagesNotKept(const KeywordIndex& index);

struct KeptPagesSize {
    int pages = 0;
    qint64 bytes = 0;
};
KeptPagesSize MeasureKeptPages();
// "78 definitions kept in ~/.local/share/cardivex/pages, 12.3 MB".
QString DescribeKeptPages(const KeptPagesSize& size);
