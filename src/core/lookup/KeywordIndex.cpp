#include "core/lookup/KeywordIndex.h"

#include "core/dictionary/Connection.h"
#include "core/dictionary/modDB.h"
#include "core/dictionary/Recordset.h"
#include "core/dictionary/Statement.h"

#include <sqlcipher/sqlite3.h>

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// The result column a name picks, without regard to letter case; the last of equal names wins,
// as it does when a recordset reads a column by name. -1 when there is none.
int columnNamed(sqlite3_stmt* stmt, const char* name)
{
    int found = -1;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        if (sqlite3_stricmp(sqlite3_column_name(stmt, c), name) == 0)
            found = c;
    return found;
}

// A column's text as stored, or no text (nullptr) for NULL or a missing column.
const char* textOf(sqlite3_stmt* stmt, int column, int& size)
{
    size = -1;
    if (column < 0 || sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return nullptr;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    size = sqlite3_column_bytes(stmt, column);
    return text;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The row that holds buffer position `at` (the last row starting at or before it), walked to from
// `row`, which starts at or before it. Hits come in buffer order, so one search walks the rows
// once: a search from the first row for every hit costs several times the whole search when
// every keyword matches. `starts` ends with the buffer's end.
int rowFrom(const std::vector<quint32>& starts, int row, quint32 at)
{
    while (size_t(row) + 2 < starts.size() && starts[size_t(row) + 1] <= at)
        ++row;
    return row;
}

bool isCapitalLetter(char c) { return c >= 'A' && c <= 'Z'; }

constexpr int LinkRestart = 16;
constexpr size_t MostSharedBytes = 255;

} // namespace

void KeywordIndex::Texts::append(const char* text, int size)
{
    bytes.append(text, size_t(size));
    starts.push_back(quint32(bytes.size()));
}

QString KeywordIndex::keyword(int row) const
{
    const auto verbatim = std::lower_bound(m_verbatimRows.begin(), m_verbatimRows.end(), row);
    if (verbatim != m_verbatimRows.end() && *verbatim == row) {
        const int at = int(verbatim - m_verbatimRows.begin());
        return QString::fromUtf8(m_verbatim.data(at), m_verbatim.size(at));
    }
    QString text = QString::fromLatin1(m_lowered.data(row), m_lowered.size(row));
    const quint32 start = m_lowered.starts[size_t(row)];
    for (int i = 0; i < text.size(); ++i)
        if (isCapital(start + quint32(i)))
            text[i] = QChar(text[i].unicode() - 32);
    return text;
}

std::optional<QString> KeywordIndex::link(int row) const
{
    if (!m_hasLink[size_t(row)])
        return std::nullopt;
    std::string text;
    for (int from = row - row % LinkRestart; from <= row; ++from) {
        const char* entry = m_links.data(from);
        text.resize(static_cast<unsigned char>(entry[0]));
        text.append(entry + 1, size_t(m_links.size(from) - 1));
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void KeywordIndex::append(const char* key, int keySize, const char* link, int linkSize)
{
    // Most keywords are plain ASCII: they are lower-cased byte by byte, without a trip through
    // QString and back.
    if (isAscii(std::string_view(key, size_t(keySize))))
        appendAscii(key, keySize);
    else
        appendVerbatim(key, keySize);
    m_kinds.push_back(
        CharacterKindsOf(std::string_view(m_lowered.data(size() - 1), size_t(m_lowered.size(size() - 1)))));
    appendLink(link, linkSize);
}

void KeywordIndex::appendLink(const char* link, int linkSize)
{
    const std::string_view text = link ? std::string_view(link, size_t(linkSize)) : std::string_view();
    size_t shared = 0;
    if ((size() - 1) % LinkRestart != 0) {
        const size_t most = std::min({text.size(), m_previousLink.size(), MostSharedBytes});
        while (shared < most && text[shared] == m_previousLink[shared])
            ++shared;
    }
    m_links.bytes.push_back(char(shared));
    m_links.append(text.data() + shared, int(text.size() - shared));
    m_previousLink.assign(text);
    m_hasLink.push_back(link != nullptr);
}

void KeywordIndex::appendAscii(const char* key, int keySize)
{
    const quint32 start = quint32(m_lowered.bytes.size());
    m_lowered.append(key, keySize);
    m_capitals.resize((m_lowered.bytes.size() + 63) / 64);
    char* lowered = m_lowered.bytes.data() + start;
    for (int i = 0; i < keySize; ++i) {
        if (!isCapitalLetter(lowered[i]))
            continue;
        lowered[i] = char(lowered[i] + 32);
        m_capitals[(start + quint32(i)) / 64] |= quint64(1) << ((start + quint32(i)) % 64);
    }
}

void KeywordIndex::appendVerbatim(const char* key, int keySize)
{
    const QString text = QString::fromUtf8(key, keySize);
    const QString lowered = text.toLower();
    if (lowered.size() != text.size())
        m_irregular.push_back(size());
    const QByteArray loweredBytes = lowered.toUtf8();
    m_verbatimRows.push_back(size());
    m_verbatim.append(key, keySize);
    m_lowered.append(loweredBytes.constData(), int(loweredBytes.size()));
}

// Every text of the file fits in as many bytes as the file has, and every row takes more than
// MinimumRowBytes of it. With that room set aside before the read, no buffer moves while it
// fills: the read copies nothing, and never holds an old and a new copy of a buffer at once,
// which would raise the program's peak memory by the largest buffer. Room that is never written
// costs address space only. Where the system refuses that much, the buffers grow as they go.
void KeywordIndex::reserveFor(qint64 fileBytes)
{
    constexpr qint64 MinimumRowBytes = 16;
    const size_t rows = size_t(fileBytes / MinimumRowBytes) + 1;
    try {
        for (Texts* texts : {&m_lowered, &m_links}) {
            texts->bytes.reserve(size_t(fileBytes));
            texts->starts.reserve(rows);
        }
        m_capitals.reserve(size_t(fileBytes) / 64 + 1);
        m_hasLink.reserve(rows);
        m_kinds.reserve(rows);
    } catch (const std::bad_alloc&) {
    }
}

Status KeywordIndex::Read(Connection& connection, KeywordIndex& index, qint64& dataVersion)
{
    index = KeywordIndex();
    sqlite3* db = connection.handle();
    // A scan reads each page once, so a cache of a few pages serves it as well as a large one, and
    // never holds megabytes the program could use elsewhere.
    execute(db, "PRAGMA cache_size = 32;");
    // One read transaction, so the version belongs to exactly the rows read.
    if (!execute(db, "BEGIN;"))
        return Status::failure(queryError(db, connection.path(), QStringLiteral("tarot")));
    index.reserveFor(QFileInfo(connection.path()).size());
    const Statement query(db, DictionaryQuery);
    int rc = query.isPrepared() ? SQLITE_OK : SQLITE_ERROR;
    if (query.isPrepared()) {
        const int keyColumn = columnNamed(query.handle(), "Key");
        const int linkColumn = columnNamed(query.handle(), "Link");
        while ((rc = sqlite3_step(query.handle())) == SQLITE_ROW) {
            ++index.m_rowCount;
            int keySize, linkSize;
            const char* key = textOf(query.handle(), keyColumn, keySize);
            if (!key)
                continue;
            const char* link = textOf(query.handle(), linkColumn, linkSize);
            index.append(key, keySize, link, linkSize);
        }
    }
    const Status read = rc == SQLITE_DONE ? Status::success()
                                          : Status::failure(queryError(db, connection.path(), QStringLiteral("tarot")));
    dataVersion = connection.DataVersion();
    execute(db, "COMMIT;");
    // The read visited every page once: none is worth keeping in the connection's cache, which the
    // index's cache keeps open for as long as the program runs.
    sqlite3_db_release_memory(db);
    if (read)
        index.indexWords();
    else
        index = KeywordIndex();
    return read;
}

KeywordIndex KeywordIndex::OfKeywords(const QStringList& keywords)
{
    KeywordIndex index;
    for (const QString& keyword : keywords) {
        const QByteArray bytes = keyword.toUtf8();
        index.append(bytes.constData(), int(bytes.size()), nullptr, -1);
        ++index.m_rowCount;
    }
    index.indexWords();
    return index;
}

void KeywordIndex::indexWords() { m_words = WordIndex::Of(m_lowered.bytes, m_lowered.starts); }

LookupResult KeywordIndex::Find(const QString& term) const
{
    const QByteArray wanted = term.toLower().toUtf8();
    const std::string_view text(wanted.constData(), size_t(wanted.size()));
    int found = -1;
    visitRowsThatMayBegin(text, [&](int row) {
        if (m_lowered.size(row) != wanted.size() || std::memcmp(m_lowered.data(row), text.data(), text.size()) != 0)
            return false;
        found = row;
        return true;
    });
    if (found < 0)
        return {};
    return {true, link(found), keyword(found)};
}

// A keyword that begins with a text has, for each word of the text, a word that begins with it.
// So a text whose words are rare is looked for only in the rows the word index gives for them.
// Any other is looked for in every row: a walk over all rows costs less than gathering many
// rows from the index. `visit` returns true to stop.
template <class Visit>
void KeywordIndex::visitRowsThatMayBegin(std::string_view lowered, Visit visit) const
{
    constexpr size_t FewRowsPart = 32;
    std::vector<std::string> words = WordsOf(lowered);
    if (!words.empty() && m_words.MostRowsWithWordsBeginning(words) <= size_t(size()) / FewRowsPart) {
        for (int row : m_words.RowsWithWordsBeginning(std::move(words), size()))
            if (visit(row))
                return;
        return;
    }
    for (int row = 0; row < size(); ++row)
        if (visit(row))
            return;
}

template <class Matches>
std::vector<int> KeywordIndex::rowsWhose(Matches matches) const
{
    std::vector<int> rows;
    for (int row = 0; row < size(); ++row)
        if (matches(keyword(row)))
            rows.push_back(row);
    return rows;
}

// Rows found in the lower-cased buffer, joined in table order with the rows whose keyword changes
// length when lower-cased, which only their own text can answer for.
template <class Matches>
std::vector<int> KeywordIndex::withIrregularRows(std::vector<int> rows, Matches matches) const
{
    if (m_irregular.empty())
        return rows;
    std::vector<int> regular;
    std::set_difference(rows.begin(), rows.end(), m_irregular.begin(), m_irregular.end(), std::back_inserter(regular));
    std::vector<int> irregular;
    for (int row : m_irregular)
        if (matches(keyword(row)))
            irregular.push_back(row);
    std::vector<int> joined;
    std::merge(regular.begin(), regular.end(), irregular.begin(), irregular.end(), std::back_inserter(joined));
    return joined;
}

std::vector<int> KeywordIndex::ExactMatches(const QString& term) const
{
    const auto matches = [&term](const QString& keyword) { return ExactMatch(keyword, term); };
    // A term with a broken surrogate pair has no UTF-8 form to compare; each keyword answers alone.
    if (!term.isValidUtf16())
        return rowsWhose(matches);
    std::vector<int> rows;
    const QByteArray prefix = term.toUtf8();
    visitRowsThatMayBegin(std::string_view(prefix.constData(), size_t(prefix.size())), [&](int row) {
        const char* keyword = m_lowered.data(row);
        // Most keywords differ from the term in their first byte: only the others are compared whole.
        if (m_lowered.size(row) >= prefix.size() && (prefix.isEmpty() || keyword[0] == prefix[0]) &&
            std::memcmp(keyword, prefix.constData(), size_t(prefix.size())) == 0)
            rows.push_back(row);
        return false;
    });
    return withIrregularRows(std::move(rows), matches);
}

std::vector<int> KeywordIndex::WildcardMatches(const QString& pattern) const
{
    const auto matches = [&pattern](const QString& keyword) { return WildcardMatch(keyword, pattern); };
    if (!pattern.isValidUtf16() || pattern.isEmpty())
        return rowsWhose(matches);
    std::vector<int> rows;
    const QByteArray needle = pattern.toUtf8();
    const char* buffer = m_lowered.bytes.data();
    const quint32 end = quint32(m_lowered.bytes.size());
    quint32 from = 0;
    int row = 0;
    // One search over all keywords; a hit that runs past its keyword's end spans two keywords.
    while (from < end) {
        const void* hit = memmem(buffer + from, end - from, needle.constData(), size_t(needle.size()));
        if (!hit)
            break;
        const quint32 at = quint32(static_cast<const char*>(hit) - buffer);
        row = rowFrom(m_lowered.starts, row, at);
        const quint32 rowEnd = m_lowered.starts[size_t(row) + 1];
        if (at + quint32(needle.size()) <= rowEnd) {
            rows.push_back(row);
            from = rowEnd;
        } else {
            from = at + 1;
        }
    }
    return withIrregularRows(std::move(rows), matches);
}

std::vector<int> KeywordIndex::WordMatches(const QString& term) const
{
    const QByteArray lowered = term.toLower().toUtf8();
    return m_words.RowsWithWordsBeginning(WordsOf(std::string_view(lowered.constData(), size_t(lowered.size()))),
                                          size());
}

std::vector<int> KeywordIndex::NearestKeywords(const QString& term, int most) const
{
    const std::u32string wanted = term.toLower().toStdU32String();
    if (wanted.empty() || most <= 0)
        return {};
    constexpr int ShortTerm = 4;
    const int bound = wanted.size() <= size_t(ShortTerm) ? 1 : 2;
    const BoundedEditDistance distance(wanted, bound);
    // Rows by their distance: nearest first, each in table order.
    std::vector<std::vector<int>> rowsAt(size_t(bound) + 1);
    for (int row = 0; row < size(); ++row) {
        const std::string_view keyword(m_lowered.data(row), size_t(m_lowered.size(row)));
        const CharacterKinds kinds = m_kinds[size_t(row)];
        int d = bound + 1;
        if (kinds & NonAscii)
            d = distance.to(QString::fromUtf8(keyword).toStdU32String());
        else if (distance.mayBeWithin(keyword.size(), kinds))
            d = distance.toAscii(keyword);
        if (d <= bound)
            rowsAt[size_t(d)].push_back(row);
    }
    std::vector<int> nearest;
    std::vector<std::string_view> given;
    for (const std::vector<int>& rows : rowsAt) {
        for (int row : rows) {
            const std::string_view keyword(m_lowered.data(row), size_t(m_lowered.size(row)));
            if (std::find(given.begin(), given.end(), keyword) != given.end())
                continue;
            given.push_back(keyword);
            nearest.push_back(row);
            if (int(nearest.size()) == most)
                return nearest;
        }
    }
    return nearest;
}
