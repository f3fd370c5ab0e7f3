#pragma once

#include "core/common/Status.h"
#include "core/lookup/EditDistance.h"
#include "core/lookup/modDict.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Connection;

// The keywords of one version of the dictionary, read once and shared by the list fill, Display
// and both searches. It holds every row whose Key has a value, in table order: the keyword as
// stored, the keyword lower-cased, and the Link. Texts are kept as UTF-8 in one buffer each, so a
// million keywords cost tens of megabytes, and a substring search runs over one buffer.
class KeywordIndex {
public:
    // The rows of table tarot on an open connection, with the PRAGMA data_version they were read at.
    static Status Read(Connection& connection, KeywordIndex& index, qint64& dataVersion);
    // An index of these keywords, none of them with a Link.
    static KeywordIndex OfKeywords(const QStringList& keywords);

    // Rows listed: those whose Key has a value.
    int size() const { return int(m_keys.spans.size()); }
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
    // Up to `most` rows whose keyword is nearest to `term` by edit distance, letter case aside:
    // within one edit of a term of up to four characters, two of a longer one. Nearest first,
    // then in table order, and a keyword listed twice is given once.
    std::vector<int> NearestKeywords(const QString& term, int most) const;

private:
    // A text in one of the buffers; `size` < 0 stands for no value.
    struct Span {
        quint32 start = 0;
        qint32 size = -1;
    };
    struct Texts {
        std::string bytes;
        std::vector<Span> spans;
        void append(const char* text, int size);
        void appendAsciiLowered(const char* text, int size);
        const char* data(int row) const { return bytes.data() + spans[size_t(row)].start; }
        int size(int row) const { return spans[size_t(row)].size; }
    };

    void reserveFor(qint64 fileBytes);
    void append(const char* key, int keySize, const char* link, int linkSize);
    // Rows whose own keyword text passes `matches`, for what the buffers cannot answer.
    template <class Matches>
    std::vector<int> rowsWhose(Matches matches) const;
    template <class Matches>
    std::vector<int> withIrregularRows(std::vector<int> rows, Matches matches) const;

    Texts m_keys;
    Texts m_lowered;
    Texts m_links;
    // Rows whose keyword changes length when lower-cased: they are matched on their own text.
    std::vector<int> m_irregular;
    // The kinds of character each lower-cased keyword holds, for the nearest keywords.
    std::vector<CharacterKinds> m_kinds;
    int m_rowCount = 0;
};
