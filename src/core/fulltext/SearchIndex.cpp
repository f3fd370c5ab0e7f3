/*
 * Keeps the full-text index of kept pages in a Xapian database. Pages go in folded and stemmed,
 * each under a term made from its address, with their fields stored beside them for excerpts.
 * AddPages adds or replaces pages in place, while Rebuild writes a fresh index beside the old one
 * and swaps the two folders. Search folds and parses the query the same way, reads the stored
 * fields of each match and marks an excerpt, and tries again when a commit changes the database
 * during the read.
 */
#include "core/fulltext/SearchIndex.h"

#include "core/fulltext/Excerpt.h"
#include "core/fulltext/Folding.h"
#include "core/platform/keptfile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <xapian.h>

namespace {

// One stemmer serves indexing and query parsing alike, so a page word and a query word stem the
// same way.
const Xapian::Stem& englishStem()
{
    static const Xapian::Stem stem("english");
    return stem;
}

// A page's unique term. Terms are short, addresses need not be: the address's hash stands in.
std::string pageTerm(const QString& address)
{
    // The term is "Q" followed by the 64 hex digits of the address's SHA-256.
    return 'Q' + QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex().toStdString();
}

std::string pageData(const IndexedPage& page)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // UTF-8: the text of a page is mostly ASCII, half the size of Qt's own UTF-16.
    for (const QString* field : {&page.keyword, &page.address, &page.title, &page.text})
        out << field->toUtf8();
    return bytes.toStdString();
}

std::optional<IndexedPage> readPageData(const std::string& data)
{
    QDataStream in(QByteArray::fromStdString(data));
    IndexedPage page;
    for (QString* field : {&page.keyword, &page.address, &page.title, &page.text}) {
        QByteArray utf8;
        in >> utf8;
        *field = QString::fromUtf8(utf8);
    }
    // A record that is cut short or malformed sets the stream's status, so it is refused instead
    // of being returned half filled.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return page;
}

void addTo(Xapian::WritableDatabase& index, const IndexedPage& page)
{
    Xapian::TermGenerator terms;
    terms.set_stemmer(englishStem());
    // Words go in as written and also stemmed under a "Z" prefix, the two forms QueryTerms
    // matches.
    terms.set_stemming_strategy(Xapian::TermGenerator::STEM_SOME);
    Xapian::Document document;
    terms.set_document(document);
    // Folded just as the query is, so letter case and accents do not stop a match.
    terms.index_text(FoldForSearch(page.title).toStdString());
    terms.increase_termpos(); // no phrase reaches from the title into the text
    terms.index_text(FoldForSearch(page.text).toStdString());
    document.set_data(pageData(page));
    const std::string id = pageTerm(page.address);
    document.add_boolean_term(id);
    // Replacing by the page's unique term adds the document when no document holds that term and
    // overwrites it otherwise, so a page added twice stays one document.
    index.replace_document(id, document);
}

Status writeFailure(const QString& folder, const Xapian::Error& error)
{
    return Status::failure(QStringLiteral("The search index in %1 cannot be written: %2")
                               .arg(folder, QString::fromStdString(error.get_msg())));
}

Status writePages(const QString& folder, const QList<IndexedPage>& pages, int openFlags,
                  const std::atomic<bool>* stop = nullptr)
{
    if (Status prepared = keptfile::PrepareFolder(folder); !prepared)
        return prepared;
    try {
        Xapian::WritableDatabase index(folder.toStdString(), openFlags);
        for (const IndexedPage& page : pages) {
            // Checked before each page, so a stop returns failure before the commit below is
            // reached.
            if (stop && *stop)
                return Status::failure(QStringLiteral("The search index was not finished."));
            addTo(index, page);
        }
        // A search opened after this commit sees the pages.
        index.commit();
    } catch (const Xapian::Error& error) {
        return writeFailure(folder, error);
    }
    return Status::success();
}

bool removeWhatever(const QString& path)
{
    const QFileInfo entry(path);
    // A real directory is removed with its contents; a link to one loses only the link.
    if (entry.isDir() && !entry.isSymLink())
        return QDir(path).removeRecursively();
    // An empty path counts as removed; a dangling link, which exists() does not see, is still
    // removed.
    return !entry.exists() && !entry.isSymLink() ? true : QFile::remove(path);
}

// The query's own words, folded as the index is. Quotes make a phrase; an unmatched one does no harm.
Xapian::Query parseQuery(const QString& folded)
{
    Xapian::QueryParser parser;
    parser.set_stemmer(englishStem());
    parser.set_stemming_strategy(Xapian::QueryParser::STEM_SOME);
    // Every query word must appear in a page for it to match.
    parser.set_default_op(Xapian::Query::OP_AND);
    try {
        return parser.parse_query(folded.toStdString(), Xapian::QueryParser::FLAG_PHRASE);
    } catch (const Xapian::QueryParserError&) {
        // A query the phrase syntax cannot parse is read again as plain words.
        return parser.parse_query(folded.toStdString(), 0);
    }
}

SearchOutcome damagedIndex()
{
    SearchOutcome outcome;
    outcome.damaged = true;
    return outcome;
}

QueryTerms termsOf(const Xapian::Query& query)
{
    QSet<QString> terms;
    for (auto term = query.get_unique_terms_begin(); term != query.get_unique_terms_end(); ++term)
        terms.insert(QString::fromStdString(*term));
    // The parsed query's own terms, stems included, so the excerpt marks the same terms the match
    // was made on.
    return QueryTerms(terms);
}

SearchOutcome searchIn(const Xapian::Database& index, const QString& folded, int most)
{
    const Xapian::Query parsed = parseQuery(folded);
    Xapian::Enquire enquire(index);
    enquire.set_query(parsed);
    const Xapian::MSet matches = enquire.get_mset(0, most);
    const QueryTerms terms = termsOf(parsed);
    SearchOutcome outcome;
    outcome.matches = qsizetype(matches.get_matches_estimated());
    // Equal bounds mean the count is exact; unequal ones make it an estimate.
    outcome.matchesEstimated = matches.get_matches_lower_bound() != matches.get_matches_upper_bound();
    for (auto match = matches.begin(); match != matches.end(); ++match) {
        const std::optional<IndexedPage> page = readPageData(match.get_document().get_data());
        // One unreadable stored record makes the whole outcome damaged, not just that result.
        if (!page)
            return damagedIndex();
        const Excerpt excerpt = MarkedExcerpt(page->text, terms);
        outcome.results.append(
            {page->keyword, page->address, page->title, excerpt.html, excerpt.firstMatch, match.get_weight()});
    }
    return outcome;
}

} // namespace

SearchIndex::SearchIndex(QString folder) : m_folder(std::move(folder)) {}

bool SearchIndex::Exists() const
{
    const QFileInfo entry(m_folder);
    // A link counts even when it leads nowhere, and so does a plain file; a missing or empty
    // folder does not.
    return entry.isSymLink() || (entry.exists() && !(entry.isDir() && QDir(m_folder).isEmpty()));
}

Status SearchIndex::AddPages(const QList<IndexedPage>& pages)
{
    return writePages(m_folder, pages, Xapian::DB_CREATE_OR_OPEN);
}

Status SearchIndex::Rebuild(const QList<IndexedPage>& pages, const std::atomic<bool>* stop)
{
    const QString staging = m_folder + QStringLiteral(".new");
    // Clears whatever an earlier stopped or failed rebuild left at the staging path, be it a
    // folder, a file or a link.
    if (!removeWhatever(staging))
        return Status::failure(QStringLiteral("%1 cannot be removed.").arg(staging));
    if (Status written = writePages(staging, pages, Xapian::DB_CREATE_OR_OVERWRITE, stop); !written)
        return written;
    // The new index takes the old one's place in one step, so a search meanwhile reads one or the other.
    const QByteArray from = QFile::encodeName(staging), to = QFile::encodeName(m_folder);
    // With an old index there, RENAME_EXCHANGE swaps the two paths in one step and leaves the old
    // index at the staging path; with none, a plain rename moves the new index in.
    const bool swapped = QFileInfo::exists(m_folder) || QFileInfo(m_folder).isSymLink()
                             ? renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0
                             : std::rename(from.constData(), to.constData()) == 0;
    if (!swapped)
        return Status::failure(QStringLiteral("The search index cannot replace %1: %2")
                                   .arg(m_folder, QString::fromLocal8Bit(strerror(errno))));
    // This removes the old index from the staging path; its result is ignored, since the next
    // rebuild clears that path first.
    removeWhatever(staging);
    return Status::success();
}

SearchOutcome SearchIndex::Search(const QString& query, int most) const
{
    const QString folded = FoldForSearch(query).trimmed();
    // A query that folds to nothing, or a missing index, gives an empty outcome, not a damaged
    // one.
    if (folded.isEmpty() || !Exists())
        return {};
    // A commit of the worker's while this reads makes the read fail: it is tried again on the new state.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            // Each attempt opens the database afresh, so it reads the latest commit.
            return searchIn(Xapian::Database(m_folder.toStdString()), folded, most);
        } catch (const Xapian::DatabaseModifiedError&) {
            continue;
        } catch (const Xapian::Error&) {
            // Corrupt, cut short, of an unknown version, or no index at all where one should be.
            return damagedIndex();
        }
    }
    // After three changes in a row the search gives up with an empty outcome.
    return {};
}
