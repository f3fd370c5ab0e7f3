/*
 * Builds an Access database file in memory, Jet 3 or Jet 4, from a Database of tables and rows.
 * Write hands the Database to a Writer. For each table, its rows are turned into fields and
 * packed, then laid on data pages. A usage-map row on page 1 records those pages, and a definition
 * page is filled in last in the slot kept ahead of them. The catalog listing every table's
 * definition page is written after the tables and moved to pages 2 and 3. The header page goes in
 * front, and each later page can be RC4-encoded with a key derived from its number.
 */
#include "AccessWriter.h"

#include "core/access/AccessHeader.h"
#include "core/platform/ansi.h"

#include <QtEndian>
#include <algorithm>
#include <utility>
#include <cmath>

namespace access_writer {
namespace {

// Where each format keeps what a reader looks at.
struct Layout {
    int pageSize;
    int rowCountOffset; // data pages: the row count, then the row offsets
    // Offsets within a table definition page.
    int tdefRows, tdefType, tdefMaxColumns, tdefVariableColumns, tdefColumns, tdefIndexes, tdefRealIndexes;
    int tdefUsageMap, tdefFreeMap, tdefColumnsStart, columnEntrySize;
    // Offsets within one column entry, counted from that entry's first byte.
    int columnNumber, columnVariableIndex, columnRowNumber, columnSortOrder, columnFlags, columnFixedOffset,
        columnLength;
    // headerEncodedSize is how many header bytes from 0x18 on are passed to Rc4; passwordSize is
    // the length the password is padded or cut to.
    int headerEncodedSize, passwordSize;
};

// Values follow Layout's field order: for example, the row count sits at byte 8 of a Jet 3 data
// page and at byte 12 on Jet 4, with the row offsets right after it.
constexpr Layout Jet3Layout{2048, 8, 12, 20, 21, 23, 25, 27, 31, 35, 39, 43, 18, 1, 3, 5, 7, 13, 14, 16, 126, 20};
constexpr Layout Jet4Layout{4096, 12, 16, 40, 41, 43, 45, 47, 51, 55, 59, 63, 25, 5, 7, 9, 11, 15, 21, 23, 128, 40};

constexpr std::uint8_t TypeBoolean = 0x01, TypeDateTime = 0x08, TypeInt = 0x03, TypeLong = 0x04, TypeText = 0x0A,
                       TypeOle = 0x0B, TypeMemo = 0x0C;
// Four bytes of length and flag, then eight zero bytes where a page pointer would be.
constexpr int MemoHeaderSize = 12;
// dataPages starts a new page once a page holds this many rows.
constexpr int MaxRowsPerPage = 255;
constexpr int UsageMapPage = 1, CatalogPage = 2;

// Each helper writes into bytes that must already exist at offset; put8 keeps the low 8 bits of
// value and put16 the low 16.
void put8(QByteArray& page, int offset, int value) { page[offset] = char(value & 0xFF); }
void put16(QByteArray& page, int offset, int value) { qToLittleEndian<quint16>(quint16(value), page.data() + offset); }
void put32(QByteArray& page, int offset, std::uint32_t value) { qToLittleEndian<quint32>(value, page.data() + offset); }

QByteArray littleEndian32(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    put32(bytes, 0, value);
    return bytes;
}

// Low byte then high byte of each UTF-16 unit, so "A" becomes 41 00.
QByteArray ucs2(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// Jet 3 stores text in the code page; Jet 4 in UCS-2, compressed to one byte a character (after
// the mark FF FE) when every character fits one byte, as Access does for most text.
QByteArray encodeText(Jet format, const QString& text)
{
    if (format == Jet::Three) {
        QByteArray bytes;
        for (QChar c : text)
            bytes += char(ansi::codeOf(c).value_or('?'));
        return bytes;
    }
    // "Fool" qualifies and becomes FF FE 46 6F 6F 6C, 6 bytes instead of 8. A single character, a
    // NUL, or any character at or above 0x100 keeps the whole text in UCS-2.
    const bool compressible = text.size() >= 2 && std::all_of(text.begin(), text.end(), [](QChar c) {
                                  return c.unicode() > 0 && c.unicode() < 0x100;
                              });
    if (!compressible)
        return ucs2(text);
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text)
        bytes += char(c.unicode());
    return bytes;
}

// Jet 3 writes a one-byte character count and then code-page text. Jet 4 writes a two-byte byte
// count and then uncompressed UCS-2, so "Key" is 06 00 followed by 6 bytes.
QByteArray encodeName(Jet format, const QString& name)
{
    if (format == Jet::Three) {
        QByteArray bytes(1, char(name.size()));
        return bytes + encodeText(format, name);
    }
    QByteArray bytes(2, '\0');
    put16(bytes, 0, int(name.size() * 2));
    return bytes + ucs2(name);
}

// A memo value kept in its row: its length with the in-row flag, no page pointer, the text.
QByteArray memoValue(const QByteArray& text)
{
    QByteArray bytes(MemoHeaderSize, '\0');
    // The top bit marks the value as kept in the row, and the low bits give its byte count: 5
    // bytes of text give 0x80000005.
    put32(bytes, 0, std::uint32_t(text.size()) | 0x80000000u);
    return bytes + text;
}

// A fixed field goes in the row's fixed area. A null field clears its bit in the null mask.
struct Field {
    bool fixed = false;
    QByteArray bytes;
    bool null = false;
};

// num_cols, the fixed columns, the variable ones, then (Jet 4) the end of data and the offsets in
// reverse, the variable-column count and the null mask; Jet 3 keeps the same order in single
// bytes, which limits its rows to 256 bytes here (no jump table).
QByteArray packRow(Jet format, const std::vector<Field>& fields, QString* error)
{
    // For example, on Jet 4 three variable columns holding "ab", null and "cd" give the count 03
    // 00 and two 4-byte compressed texts. The offsets 2, 6, 6, 10 are written as 10, 6, 6, 2,
    // followed by the count 3 and the mask 05: 21 bytes in all.
    const bool jet4 = format == Jet::Four;
    const int countSize = jet4 ? 2 : 1;
    QByteArray row(countSize, '\0');
    jet4 ? put16(row, 0, int(fields.size())) : put8(row, 0, int(fields.size()));
    for (const Field& field : fields) {
        if (field.fixed)
            row += field.null ? QByteArray(field.bytes.size(), '\0') : field.bytes;
    }
    QList<int> offsets;
    for (const Field& field : fields) {
        if (field.fixed)
            continue;
        // A null variable column gets an offset too, equal to the next one, which makes its length
        // zero.
        offsets << int(row.size());
        if (!field.null)
            row += field.bytes;
    }
    offsets << int(row.size()); // the end of the data
    // On Jet 3 the check counts one byte for each offset, one for the count and the mask bytes.
    if (!jet4 && row.size() + offsets.size() + 1 + (fields.size() + 7) / 8 > 256) {
        if (error)
            *error = QStringLiteral("a Jet 3 row longer than 256 bytes");
        return {};
    }
    for (qsizetype i = offsets.size() - 1; i >= 0; --i) {
        QByteArray offset(countSize, '\0');
        jet4 ? put16(offset, 0, offsets[i]) : put8(offset, 0, offsets[i]);
        row += offset;
    }
    QByteArray count(countSize, '\0');
    // The count is of variable columns, so the end-of-data offset is not included.
    jet4 ? put16(count, 0, int(offsets.size() - 1)) : put8(count, 0, int(offsets.size() - 1));
    row += count;
    QByteArray mask((fields.size() + 7) / 8, '\0');
    // Bit i is set when field i is not null.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i].null)
            mask[int(i / 8)] = char(mask[int(i / 8)] | (1 << (i % 8)));
    }
    return row + mask;
}

struct ColumnDefinition {
    QString name;
    std::uint8_t type;
    int length; // bytes; 0 for memo and OLE
    // This decides whether tableDefinition gives the column a fixed offset or a variable index.
    bool fixed;
};

class Writer {
public:
    // The Database is held by reference, so it must outlive the Writer; Write keeps both within
    // one call.
    explicit Writer(const Database& database)
        : m_database(database), m_format(database.format),
          m_layout(database.format == Jet::Four ? Jet4Layout : Jet3Layout)
    {
    }

    QByteArray write(QString* error);

private:
    // The page is zero-filled, with its type in byte 0 and 1 in byte 1.
    QByteArray newPage(std::uint8_t type) const
    {
        QByteArray page(m_layout.pageSize, '\0');
        put8(page, 0, type);
        put8(page, 1, 1);
        return page;
    }

    QByteArray header() const;
    QByteArray tableDefinition(const QList<ColumnDefinition>& columns, qsizetype rows, bool system, int mapRow) const;
    bool dataPages(int tdefPage, const std::vector<QByteArray>& rows, QString* error);
    int addUsageMap(int firstPage, int pageCount);
    bool writeTable(const QList<ColumnDefinition>& columns, const std::vector<std::vector<Field>>& rows, bool system,
                    int tdefPage, QString* error);

    const Database& m_database;
    Jet m_format;
    Layout m_layout;
    // Pages written so far; write() moves the table pages out of it before the catalog is written.
    std::vector<QByteArray> m_pages;
    QByteArray m_usageMaps; // page 1, a data page of usage-map rows
    // Also the index the next map row will get.
    int m_usageMapRows = 0;
};

QByteArray Writer::header() const
{
    QByteArray page(m_layout.pageSize, '\0');
    put8(page, 1, 1);
    const QByteArray engine("Standard Jet DB");
    page.replace(4, engine.size(), engine);
    put8(page, 0x14, m_format == Jet::Four ? 1 : 0);
    put16(page, 0x3C, 1252);
    put32(page, 0x3E, m_database.pageKey);
    // The password is padded with zeros or cut to passwordSize, so a Jet 4 password keeps at most
    // 20 characters.
    QByteArray password = m_format == Jet::Four ? ucs2(m_database.password) : encodeText(m_format, m_database.password);
    password = password.leftJustified(m_layout.passwordSize, '\0', true);
    if (m_format == Jet::Four) {
        // The creation date's whole days mask every four bytes of the password.
        const QByteArray mask = littleEndian32(std::uint32_t(std::int32_t(std::floor(m_database.creationDate))));
        // The mask's four bytes repeat over the password, since i % 4 cycles through them.
        for (int i = 0; i < password.size(); ++i)
            password[i] = char(password[i] ^ mask[i % 4]);
        put16(page, 0x6E, 0x409);
        qToLittleEndian<double>(m_database.creationDate, page.data() + 0x72);
    } else {
        put16(page, 0x3A, 0x409);
    }
    // Every field placed after 0x18 lies within the span handed to Rc4: up to 0x18 + 128 on Jet 4
    // and 0x18 + 126 on Jet 3. The engine name and the byte at 0x14 come before that span.
    page.replace(0x42, password.size(), password);
    Rc4(QByteArray("\xC7\xDA\x39\x6B", 4), page.data() + 0x18, m_layout.headerEncodedSize);
    return page;
}

QByteArray Writer::tableDefinition(const QList<ColumnDefinition>& columns, qsizetype rows, bool system,
                                   int mapRow) const
{
    const Layout& l = m_layout;
    QByteArray page = newPage(0x02);
    if (m_format == Jet::Three)
        page.replace(2, 2, "VC");
    const auto variable = std::count_if(columns.begin(), columns.end(), [](const auto& c) { return !c.fixed; });
    put32(page, l.tdefRows, std::uint32_t(rows));
    put8(page, l.tdefType, system ? 0x53 : 0x4E);
    put16(page, l.tdefMaxColumns, int(columns.size()));
    put16(page, l.tdefVariableColumns, int(variable));
    put16(page, l.tdefColumns, int(columns.size()));
    // The usage map and the free map both refer to the same map row.
    put32(page, l.tdefUsageMap, std::uint32_t(mapRow));
    put32(page, l.tdefFreeMap, std::uint32_t(mapRow));

    int at = l.tdefColumnsStart;
    int variableIndex = 0, fixedOffset = 0;
    // Column entries follow one another, columnEntrySize bytes apart, and at ends just past the
    // last entry.
    for (int i = 0; i < columns.size(); ++i, at += l.columnEntrySize) {
        const ColumnDefinition& column = columns[i];
        put8(page, at, column.type);
        put16(page, at + l.columnNumber, i);
        put16(page, at + l.columnRowNumber, i);
        if (column.type == TypeText || column.type == TypeMemo)
            put16(page, at + l.columnSortOrder, 0x409);
        put8(page, at + l.columnFlags, (column.fixed ? 0x01 : 0x00) | 0x02);
        if (column.fixed) {
            // Fixed offsets add up the lengths in column order. For the catalog, Id, Type and
            // Flags get 0, 4 and 6, while Name and LvProp get variable indexes 0 and 1.
            put16(page, at + l.columnFixedOffset, fixedOffset);
            fixedOffset += column.length;
        } else {
            put16(page, at + l.columnVariableIndex, variableIndex++);
        }
        put16(page, at + l.columnLength, column.length);
    }
    // The names follow all the entries, in column order.
    for (const ColumnDefinition& column : columns) {
        const QByteArray name = encodeName(m_format, column.name);
        page.replace(at, name.size(), name);
        at += int(name.size());
    }
    put16(page, at, 0xFFFF);
    at += 2;
    // The length at offset 8 counts from byte 8 to just past the 0xFFFF word.
    put32(page, 8, std::uint32_t(at - 8));
    if (m_format == Jet::Four)
        put16(page, 2, m_layout.pageSize - at - 8);
    return page;
}

// Rows fill pages from the end of each page down; the offsets grow from the header up.
bool Writer::dataPages(int tdefPage, const std::vector<QByteArray>& rows, QString* error)
{
    // The header ends with the two-byte row count, and the offset table follows it.
    const int headerSize = m_layout.rowCountOffset + 2;
    QByteArray page;
    int count = 0, end = m_layout.pageSize;
    const auto finish = [&] {
        put16(page, m_layout.rowCountOffset, count);
        // The free space is the gap between the end of the offset table and the lowest row.
        put16(page, 2, end - headerSize - 2 * count);
        m_pages.push_back(page);
    };
    for (const QByteArray& row : rows) {
        // The row must fit even on an empty page, with its 2-byte offset.
        if (row.size() + 2 > m_layout.pageSize - headerSize) {
            if (error)
                *error = QStringLiteral("a row of %1 bytes does not fit a page").arg(row.size());
            return false;
        }
        // A page is closed at 255 rows, or when the new row would overlap the offset table grown
        // by one entry. On Jet 3 (header 10), with 3 rows and end at 1500, a 1491-byte row leaves
        // 9, which is below 18, so a new page starts.
        if (!page.isEmpty() && (count == MaxRowsPerPage || end - row.size() < headerSize + 2 * (count + 1))) {
            finish();
            page.clear();
        }
        if (page.isEmpty()) {
            page = newPage(0x01);
            // Each data page names its table's definition page at byte 4.
            put32(page, 4, std::uint32_t(tdefPage));
            count = 0;
            end = m_layout.pageSize;
        }
        end -= int(row.size());
        page.replace(end, row.size(), row);
        put16(page, headerSize + 2 * count, end);
        ++count;
    }
    // A table with no rows gets no data page.
    if (!page.isEmpty())
        finish();
    return true;
}

// A map stored in its row (type 0): the first page it covers, then one bit a page.
int Writer::addUsageMap(int firstPage, int pageCount)
{
    // Byte 0 holds type 0, bytes 1 to 4 the first page, and then at least one bitmap byte. For 10
    // pages the map is 7 bytes, with bitmap FF 03.
    QByteArray map(5 + std::max(1, (pageCount + 7) / 8), '\0');
    put32(map, 1, std::uint32_t(firstPage));
    for (int i = 0; i < pageCount; ++i)
        map[5 + i / 8] = char(map[5 + i / 8] | (1 << (i % 8)));
    const int headerSize = m_layout.rowCountOffset + 2;
    // Map rows stack downward, each just below the previous one, whose start is read back from the
    // offset table.
    const int previousStart =
        m_usageMapRows == 0
            ? m_layout.pageSize
            : qFromLittleEndian<quint16>(m_usageMaps.constData() + headerSize + 2 * (m_usageMapRows - 1));
    const int start = previousStart - int(map.size());
    m_usageMaps.replace(start, map.size(), map);
    put16(m_usageMaps, headerSize + 2 * m_usageMapRows, start);
    put16(m_usageMaps, m_layout.rowCountOffset, ++m_usageMapRows);
    // The reference packs the page number above the row number: the third map row gives (1 << 8) |
    // 2 = 0x102.
    return (UsageMapPage << 8) | (m_usageMapRows - 1);
}

bool Writer::writeTable(const QList<ColumnDefinition>& columns, const std::vector<std::vector<Field>>& rows,
                        bool system, int tdefPage, QString* error)
{
    std::vector<QByteArray> packed;
    packed.reserve(rows.size());
    for (const std::vector<Field>& fields : rows) {
        packed.push_back(packRow(m_format, fields, error));
        // packRow has already set the error.
        if (packed.back().isEmpty())
            return false;
    }
    const size_t tdefIndex = m_pages.size();
    // The definition's slot is kept ahead of the data pages, since its row count and map row are
    // known only after paging. tdefPage must be the page this slot ends up on.
    m_pages.emplace_back();
    if (!dataPages(tdefPage, packed, error))
        return false;
    const int pageCount = int(m_pages.size() - tdefIndex - 1);
    // Data pages follow the definition directly, from tdefPage + 1.
    const int mapRow = addUsageMap(tdefPage + 1, pageCount);
    m_pages[tdefIndex] = tableDefinition(columns, qsizetype(rows.size()), system, mapRow);
    return true;
}

ColumnDefinition columnDefinition(Jet format, const Column& column)
{
    switch (column.type) {
    case ColumnType::Memo:
        return {column.name, TypeMemo, 0, false};
    // A Yes/No value lives in the row's null mask alone.
    case ColumnType::Boolean:
        return {column.name, TypeBoolean, 0, true};
    case ColumnType::DateTime:
        return {column.name, TypeDateTime, 8, true};
    case ColumnType::Text:
        break;
    }
    // Text holds 255 characters: 510 bytes as UCS-2 on Jet 4, 255 bytes on Jet 3.
    return {column.name, TypeText, format == Jet::Four ? 510 : 255, false};
}

QList<ColumnDefinition> columnsOf(Jet format, const Table& table)
{
    QList<ColumnDefinition> columns;
    for (const Column& column : table.columns)
        columns << columnDefinition(format, column);
    return columns;
}

Field fieldOf(Jet format, ColumnType type, const Value& value)
{
    switch (type) {
    case ColumnType::Boolean:
        // The field is null unless the value is exactly "1", so the mask bit carries the value; a
        // missing value reads as false.
        return Field{true, {}, value != QStringLiteral("1")};
    case ColumnType::DateTime: {
        QByteArray bytes(8, '\0');
        // Text that is no number gives 0; a missing value writes zeros and is marked null.
        qToLittleEndian<double>(value.value_or(QString()).toDouble(), bytes.data());
        return Field{true, bytes, !value};
    }
    case ColumnType::Memo:
        return value ? Field{false, memoValue(encodeText(format, *value)), false} : Field{false, {}, true};
    case ColumnType::Text:
        break;
    }
    return value ? Field{false, encodeText(format, *value), false} : Field{false, {}, true};
}

std::vector<std::vector<Field>> fieldsOf(Jet format, const Table& table)
{
    std::vector<std::vector<Field>> rows;
    for (const std::vector<Value>& values : table.rows) {
        std::vector<Field> fields;
        for (int i = 0; i < table.columns.size(); ++i) {
            // A row shorter than the columns gets nulls for the rest; values beyond the columns
            // are dropped.
            const Value value = size_t(i) < values.size() ? values[size_t(i)] : std::nullopt;
            fields.push_back(fieldOf(format, table.columns[i].type, value));
        }
        rows.push_back(fields);
    }
    return rows;
}

Field fixedField(std::uint32_t value, int size)
{
    QByteArray bytes(size, '\0');
    // A size of 4 gets 32 bits; any other size gets 16.
    size == 4 ? put32(bytes, 0, value) : put16(bytes, 0, int(value));
    return Field{true, bytes, false};
}

// An OLE value kept in its row is laid out as a memo value is.
Field propertiesField(const QByteArray& properties)
{
    return properties.isEmpty() ? Field{false, {}, true} : Field{false, memoValue(properties), false};
}

// Page 0 is the header, page 1 the usage maps, page 2 the catalog's definition and page 3 its
// data; the tables follow from page 4, each a definition page and its data pages. The catalog
// names each table's definition page, so the tables are written first, into pages of their own.
QByteArray Writer::write(QString* error)
{
    // The catalog's columns are given here rather than by a Table, and its fixed fields are built
    // by fixedField.
    const QList<ColumnDefinition> catalogColumns = {
        {QStringLiteral("Id"), TypeLong, 4, true},     {QStringLiteral("Name"), TypeText, 255, false},
        {QStringLiteral("Type"), TypeInt, 2, true},    {QStringLiteral("Flags"), TypeLong, 4, true},
        {QStringLiteral("LvProp"), TypeOle, 0, false},
    };
    // The usage-map page exists before any table, so that addUsageMap can fill it.
    m_usageMaps = newPage(0x01);
    std::vector<std::vector<Field>> catalogRows;
    for (const Table& table : m_database.tables) {
        // Pages 0 to 3 are taken, so the first table's definition goes on page 4; with two data
        // pages, the next table's definition goes on page 7.
        const int page = 4 + int(m_pages.size());
        if (!writeTable(columnsOf(m_format, table), fieldsOf(m_format, table), false, page, error))
            return {};
        // Catalog row: Id is the definition page, then Name, Type 1, Flags 0 and LvProp.
        catalogRows.push_back({fixedField(std::uint32_t(page), 4),
                               Field{false, encodeText(m_format, table.name), false}, fixedField(1, 2),
                               fixedField(0, 4), propertiesField(table.properties)});
    }
    // Emptying m_pages puts the catalog's definition and data at indexes 0 and 1, which become
    // pages 2 and 3.
    const std::vector<QByteArray> tablePages = std::exchange(m_pages, {});
    if (!writeTable(catalogColumns, catalogRows, true, CatalogPage, error))
        return {};
    // With no tables the catalog has no data page, and this check fails as well.
    if (m_pages.size() != 2) {
        if (error)
            *error = QStringLiteral("the catalog needs more than one data page");
        return {};
    }
    m_pages.insert(m_pages.begin(), {header(), m_usageMaps});
    m_pages.insert(m_pages.end(), tablePages.begin(), tablePages.end());

    QByteArray file;
    file.reserve(qsizetype(m_pages.size()) * m_layout.pageSize);
    for (size_t number = 0; number < m_pages.size(); ++number) {
        QByteArray page = m_pages[number];
        // Page 0 is left as it is. Page n is keyed with pageKey ^ n, so page 3 uses the key with
        // its two low bits flipped; a pageKey of 0 leaves every page unencoded.
        if (number > 0 && m_database.pageKey != 0)
            Rc4(littleEndian32(m_database.pageKey ^ std::uint32_t(number)), page.data(), int(page.size()));
        file += page;
    }
    return file;
}

} // namespace

// Returns an empty array on failure, with error filled in when one is given.
QByteArray Write(const Database& database, QString* error)
{
    Writer writer(database);
    return writer.write(error);
}

// The rows are taken as given, in the order Key, Link (memo), Names.
Table TarotTable(const std::vector<std::vector<Value>>& rows)
{
    return Table{QStringLiteral("tarot"),
                 {{QStringLiteral("Key"), ColumnType::Text},
                  {QStringLiteral("Link"), ColumnType::Memo},
                  {QStringLiteral("Names"), ColumnType::Text}},
                 rows};
}

} // namespace access_writer
