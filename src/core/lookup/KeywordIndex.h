#pragma once

#include "core/common/Status.h"
#include "core/lookup/EditDistance.h"
#include "core/lookup/WordIndex.h"
#include "core/lookup/modDict.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Connection;

// The keywords of one version of the dictionary, read once and shared by the list fill, Display
// and both searches. It holds every row whose Key has a value, in table order: the keyword
// lower-cased, what it takes to give the keyword back as stored, and the Link. Texts are kept as
// UTF-8 in one buffer each, so a substring search runs over one buffer. A keyword of plain ASCII,
// nearly every one, is kept as its lower-cased text and a bit for each letter that was a capital,
// so a million keywords cost some seventy megabytes. The words of the keywords are indexed too
// (WordIndex), some six megabytes more for each million words.
class KeywordIndex {
public:
    // The rows of table tarot on an open connection, with the PRAGMA data_version they were read at.
    static Status Read(Connection& connection, KeywordIndex& index, qint64& dataVersion);
    // An index of these keywords, none of them with a Link.
    static KeywordIndex OfKeywords(const QStringList& keywords);

    // Rows listed: those whose Key has a value.
    int size() const { return int(m_lowered.starts.size()) - 1; }
    // Rows of the table, with or without a Key.
    int rowCount() const { return m_rowCount; }
    QString keyword(int row) const;
    // The row's Link; none when it has no value.
    std::optional<QString> link(int row) const;

    // The first row whose keyword lower-cased equals `term` lower-cased.
    LookupResult Find(const QString& term) const;
    // Rows whose keyword begins with `term` (already lower-cased), in table order: ExactMatch.
    std::vector<int> ExactMatches(const QString& term) const;
    // Rows whose keyword holds `pattern` (already lower-cased), in table order: WildcardMatch.
    std::vector<int> WildcardMatches(const QString& pattern) const;
    // Rows whose keyword has, for every word of `term`, a word that begins with it, in table order:
    // "cups two" finds "Two of Cups". Words are split at whatever is no letter or digit and
    // compared lower-cased; a term without a word finds nothing.
    std::vector<int> WordMatches(const QString& term) const;
    // Up to `most` rows whose keyword is nearest to `term` by edit distance, letter case aside:
    // within one edit of a term of up to four characters, two of a longer one. Nearest first,
    // then in table order, and a keyword listed twice is given once.
    std::vector<int> NearestKeywords(const QString& term, int most) const;

private:
    // Texts one after another in one buffer: text i is bytes [starts[i], starts[i + 1]).
    struct Texts {
        std::string bytes;
        std::vector<quint32> starts{0};
        void append(const char* text, int size);
        const char* data(int i) const { return bytes.data() + starts[size_t(i)]; }
        int size(int i) const { return int(starts[size_t(i) + 1] - starts[size_t(i)]); }
    };

    void reserveFor(qint64 fileBytes);
    void append(const char* key, int keySize, const char* link, int linkSize);
    void appendAscii(const char* key, int keySize);
    void appendVerbatim(const char* key, int keySize);
    void appendLink(const char* link, int linkSize);
    void indexWords();
    bool isCapital(quint32 at) const { return (m_capitals[at / 64] >> (at % 64)) & 1; }
    // Rows whose own keyword text passes `matches`, for what the buffers cannot answer.
    template <class Matches>
    std::vector<int> rowsWhose(Matches matches) const;
    template <class Matches>
    std::vector<int> withIrregularRows(std::vector<int> rows, Matches matches) const;
    template <class Visit>
    void visitRowsThatMayBegin(std::string_view lowered, Visit visit) const;

    Texts m_lowered;
    // One bit for each byte of the lower-cased buffer, up to the last plain ASCII keyword: that
    // keyword has a capital letter there.
    std::vector<quint64> m_capitals;
    // Keywords that are not plain ASCII, as stored, and the rows they belong to, in order.
    Texts m_verbatim;
    std::vector<int> m_verbatimRows;
    // A link shares most of its text with the one before (the same site, the same path): each is
    // kept as a byte that says how many bytes it shares with the one before, then the bytes that
    // follow; every LinkRestart-th link is kept whole, so any link is made from at most that many.
    Texts m_links;
    std::vector<bool> m_hasLink;
    std::string m_previousLink; // while the index is read
    // Rows whose keyword changes length when lower-cased: they are matched on their own text.
    std::vector<int> m_irregular;
    // The kinds of character each lower-cased keyword holds, for the nearest keywords.
    std::vector<CharacterKinds> m_kinds;
    // The words of the lower-cased keywords, made once every row is read.
    WordIndex m_words;
    int m_rowCount = 0;
};
