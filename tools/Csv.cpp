/*
 * Parses UTF-8 CSV into records and dictionary rows, and writes rows back as CSV. A Cursor walks
 * the decoded text; readRecord picks the quoted or plain reader for each field, and each reader
 * leaves the cursor on the comma, line break or end that follows. ParseCsvRecords loops over
 * records and drops blank lines, and ParseDictionaryCsv then maps the header's names to
 * DictionaryRow member pointers and stores each record's fields through them. The writers write an
 * absent field as nothing and an empty one as "", so parsing their output gives the same optional
 * values.
 */
#include "Csv.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr QChar Quote = u'"';
constexpr QChar Comma = u',';

// Every parse error is prefixed "line N: ", with N counted from 1.
Status lineError(int line, const QString& message)
{
    return Status::failure(QStringLiteral("line %1: %2").arg(line).arg(message));
}

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// Where the parser stands in the text. CRLF, LF and a lone CR each end one line.
struct Cursor {
    // Held by reference: the decoded text in ParseCsvRecords must outlive the cursor.
    const QString& text;
    qsizetype pos = 0;
    // Goes up on every line break taken, including breaks inside quoted fields, so a record's line
    // and an error's line are physical lines.
    int line = 1;

    bool atEnd() const { return pos >= text.size(); }
    // Only valid while atEnd() is false.
    QChar current() const { return text[pos]; }
    // Returns false at the last character rather than reading past the text.
    bool nextIs(QChar c) const { return pos + 1 < text.size() && text[pos + 1] == c; }

    QString takeLineBreak()
    {
        // CR followed by LF is one break of two characters; for "a\r\nb" at position 1 the cursor
        // moves to 3 and line becomes 2.
        const qsizetype length = current() == u'\r' && nextIs(u'\n') ? 2 : 1;
        const QString lineBreak = text.mid(pos, length);
        pos += length;
        ++line;
        return lineBreak;
    }
};

// Entered with the cursor on the opening quote.
Status readQuotedField(Cursor& cursor, CsvField& field)
{
    // Kept so that an unbalanced quote is reported where the field opened, not at the end of the
    // text.
    const int startLine = cursor.line;
    QString value;
    ++cursor.pos;
    for (;;) {
        if (cursor.atEnd())
            return lineError(startLine,
                             QStringLiteral("unbalanced quote: the quoted field that starts here never ends"));
        const QChar c = cursor.current();
        // A doubled quote stands for one: "a""b" reads as a"b.
        if (c == Quote && cursor.nextIs(Quote)) {
            value += Quote;
            cursor.pos += 2;
        } else if (c == Quote) {
            ++cursor.pos;
            break;
        } else if (isLineBreak(c)) {
            // A break inside quotes is kept as written, so CRLF stays two characters in the value.
            value += cursor.takeLineBreak();
        } else {
            value += c;
            ++cursor.pos;
        }
    }
    // After the closing quote only a comma, a line break or the end may follow; "a"b fails here.
    if (!cursor.atEnd() && cursor.current() != Comma && !isLineBreak(cursor.current()))
        return lineError(cursor.line, QStringLiteral("text after the closing quote of a field"));
    // A quoted field is always present, so "" gives an empty text rather than nullopt.
    field = value;
    return Status::success();
}

// Stops before the comma or line break without taking it, leaving that to readRecord.
Status readPlainField(Cursor& cursor, CsvField& field)
{
    const qsizetype start = cursor.pos;
    while (!cursor.atEnd() && cursor.current() != Comma && !isLineBreak(cursor.current())) {
        if (cursor.current() == Quote)
            return lineError(cursor.line, QStringLiteral("a quote inside an unquoted field (quote the whole field "
                                                         "and double the quote)"));
        ++cursor.pos;
    }
    // Zero characters make the field absent: in a,,b the middle field is nullopt.
    field = cursor.pos > start ? CsvField(cursor.text.mid(start, cursor.pos - start)) : std::nullopt;
    return Status::success();
}

Status readRecord(Cursor& cursor, CsvRecord& record)
{
    record.line = cursor.line;
    for (;;) {
        CsvField field;
        // A field is quoted only if its very first character is a quote; a space before the quote
        // makes it plain, and the plain reader then fails on the quote.
        const bool quoted = !cursor.atEnd() && cursor.current() == Quote;
        if (Status read = quoted ? readQuotedField(cursor, field) : readPlainField(cursor, field); !read)
            return read;
        record.fields.push_back(std::move(field));
        // Text ending without a line break ends the record here; "a," gives two fields, the second
        // absent.
        if (cursor.atEnd())
            return Status::success();
        if (isLineBreak(cursor.current())) {
            cursor.takeLineBreak();
            return Status::success();
        }
        ++cursor.pos; // the comma
    }
}

// An empty line parses as one absent field; a line holding only "" has a present empty field and
// is kept.
bool isBlankLine(const CsvRecord& record) { return record.fields.size() == 1 && !record.fields.front(); }

using RowMember = Recordset::Value DictionaryRow::*;

struct DictionaryColumn {
    QLatin1StringView name;
    RowMember member;
    bool required;
};

// Key and Link must appear in the header, Names may; the file can give them in any order.
constexpr DictionaryColumn DictionaryColumns[] = {
    {QLatin1StringView("Key"), &DictionaryRow::Key, true},
    {QLatin1StringView("Link"), &DictionaryRow::Link, true},
    {QLatin1StringView("Names"), &DictionaryRow::Names, false},
};

const DictionaryColumn* findColumn(const QString& name)
{
    for (const DictionaryColumn& column : DictionaryColumns) {
        // Matched without regard to case, so "key" and "KEY" both name Key.
        if (name.compare(column.name, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

bool fills(const std::vector<RowMember>& members, RowMember member)
{
    return std::find(members.begin(), members.end(), member) != members.end();
}

// Maps each header field to the row member it fills.
Status readHeader(const CsvRecord& header, std::vector<RowMember>& members)
{
    for (const CsvField& field : header.fields) {
        // An absent header field has an empty name, which no column matches, so it fails as an
        // unknown column; surrounding spaces are trimmed away.
        const QString name = field.value_or(QString()).trimmed();
        const DictionaryColumn* column = findColumn(name);
        if (!column)
            return lineError(header.line, QStringLiteral("unknown column \"%1\" (the columns are Key, Link and, "
                                                         "optionally, Names)")
                                              .arg(name));
        // Repeats are found by member, so "Key" and "key" count as the same column.
        if (fills(members, column->member))
            return lineError(header.line, QStringLiteral("column \"%1\" appears twice").arg(column->name));
        members.push_back(column->member);
    }
    for (const DictionaryColumn& column : DictionaryColumns) {
        if (column.required && !fills(members, column.member))
            return lineError(header.line, QStringLiteral("the header lacks the column \"%1\"").arg(column.name));
    }
    return Status::success();
}

QByteArray csvField(const CsvField& field)
{
    if (!field)
        return {};
    // An empty text is written as "" to keep it apart from an absent field, which is written as
    // nothing.
    if (field->isEmpty())
        return "\"\"";
    QByteArray text = field->toUtf8();
    // Spaces are never a reason to quote, since plain fields are read back untrimmed.
    const bool needsQuotes = text.contains(',') || text.contains('"') || text.contains('\n') || text.contains('\r');
    if (!needsQuotes)
        return text;
    // Inner quotes are doubled: a"b is written as "a""b".
    return '"' + text.replace('"', "\"\"") + '"';
}

} // namespace

Status ParseCsvRecords(const QByteArray& bytes, std::vector<CsvRecord>& records)
{
    records.clear();
    // The decoder drops a leading byte order mark.
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder drops a leading byte order mark; invalid UTF-8 fails the whole text, with no
    // line named.
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return Status::failure(QStringLiteral("the text is not UTF-8"));
    Cursor cursor{text};
    while (!cursor.atEnd()) {
        CsvRecord record;
        if (Status read = readRecord(cursor, record); !read)
            return read;
        // Blank lines are skipped anywhere, including before the header.
        if (!isBlankLine(record))
            records.push_back(std::move(record));
    }
    return Status::success();
}

Status ParseDictionaryCsv(const QByteArray& text, std::vector<DictionaryRow>& rows)
{
    rows.clear();
    std::vector<CsvRecord> records;
    if (Status parsed = ParseCsvRecords(text, records); !parsed)
        return parsed;
    // A file of blank lines alone also ends here.
    if (records.empty())
        return Status::failure(QStringLiteral("the file is empty: it has no header line"));
    std::vector<RowMember> members;
    if (Status header = readHeader(records.front(), members); !header)
        return header;
    // At least the header record is present, so records.size() - 1 cannot wrap.
    rows.reserve(records.size() - 1);
    for (auto record = records.begin() + 1; record != records.end(); ++record) {
        // Every row must have exactly as many fields as the header: "a,b" under Key,Link,Names
        // reports 3 expected, 2 found.
        if (record->fields.size() != members.size())
            return lineError(record->line, QStringLiteral("expected %1 fields, as in the header, found %2")
                                               .arg(members.size())
                                               .arg(record->fields.size()));
        DictionaryRow row;
        for (size_t i = 0; i < members.size(); ++i)
            row.*members[i] = std::move(record->fields[i]);
        rows.push_back(std::move(row));
    }
    return Status::success();
}

QByteArray WriteDictionaryCsv(const std::vector<DictionaryRow>& rows)
{
    // All three columns are always written, in fixed order, so ParseDictionaryCsv reads the output
    // back.
    QByteArray text = "Key,Link,Names\n";
    for (const DictionaryRow& row : rows)
        text += csvField(row.Key) + ',' + csvField(row.Link) + ',' + csvField(row.Names) + '\n';
    return text;
}

// Header names pass through csvField like any field, and each row is written with as many fields
// as it holds.
QByteArray WriteCsv(const QStringList& header, const std::vector<std::vector<CsvField>>& rows)
{
    QByteArrayList names;
    for (const QString& name : header)
        names << csvField(name);
    QByteArray text = names.join(',') + '\n';
    for (const std::vector<CsvField>& row : rows) {
        QByteArrayList fields;
        for (const CsvField& field : row)
            fields << csvField(field);
        text += fields.join(',') + '\n';
    }
    return text;
}
