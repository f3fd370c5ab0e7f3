#pragma once

#include <QtGlobal>
#include <string>
#include <string_view>
#include <vector>

// The words of a lower-cased UTF-8 text: its runs of letters and digits (with the marks that
// accent them), split at everything else.
std::vector<std::string> WordsOf(std::string_view lowered);

// Every word of every keyword, for finding a keyword by any of its words. Each distinct word is
// kept once, in byte order, with the rows whose keyword holds it in table order; the words that
// begin with a given text are then one run of that order, and their rows one run of the rows.
class WordIndex {
public:
    // The words of the lower-cased keywords in `lowered`: row i is bytes [starts[i], starts[i + 1]).
    static WordIndex Of(std::string_view lowered, const std::vector<quint32>& starts);

    // Rows, in table order, whose keyword has for each of `words` a word that begins with it;
    // none when `words` is empty. `rowCount` is the number of rows indexed.
    std::vector<int> RowsWithWordsBeginning(std::vector<std::string> words, int rowCount) const;

    // At most how many rows RowsWithWordsBeginning gives for `words`: a glance at the index.
    size_t MostRowsWithWordsBeginning(const std::vector<std::string>& words) const;

private:
    // Words [first, end) of the byte order: all those that begin with one text.
    struct WordRange {
        size_t first = 0, end = 0;
    };

    std::string_view word(size_t i) const
    {
        return std::string_view(m_words).substr(m_wordStarts[i], m_wordStarts[i + 1] - m_wordStarts[i]);
    }
    size_t rowCountOf(WordRange range) const { return m_rowStarts[range.end] - m_rowStarts[range.first]; }
    WordRange wordsBeginning(std::string_view prefix) const;
    std::vector<int> rowsOf(WordRange range, int rowCount) const;
    void keepRowsIn(std::vector<int>& rows, WordRange range, int rowCount) const;
    std::vector<quint64> marksOf(WordRange range, int rowCount) const;

    // The distinct words one after another, in byte order: word i is [m_wordStarts[i], m_wordStarts[i + 1]).
    std::string m_words;
    std::vector<quint32> m_wordStarts{0};
    // Word i's rows are m_rows[m_rowStarts[i], m_rowStarts[i + 1]), each once, in table order.
    std::vector<quint32> m_rowStarts{0};
    std::vector<quint32> m_rows;
};
