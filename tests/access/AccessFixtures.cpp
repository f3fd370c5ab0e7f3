#include "AccessFixtures.h"

#include "core/dictionary/modDB.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <sys/stat.h>

using namespace access_writer;

std::vector<std::vector<Value>> FixtureTarotRows()
{
    // A Link longer than a text column holds, so it lies in the memo column.
    const QString longLink = QStringLiteral("https://example.org/star?") + QString(300, QLatin1Char('s'));
    return {
        {QStringLiteral("The Fool"), QStringLiteral("https://example.org/fool"), UpdateMarker},
        {QStringLiteral("Königin der Kelche"), QStringLiteral("https://example.org/k%C3%B6nigin"), UpdateMarker},
        {QStringLiteral("Звезда"), longLink, UpdateMarker},
        {QString(), std::nullopt, std::nullopt},
    };
}

namespace {

// Jet 3 rows here stay under 256 bytes: the writer has no jump table.
std::vector<std::vector<Value>> shortRows()
{
    return {
        {QStringLiteral("The Fool"), QStringLiteral("https://example.org/fool"), UpdateMarker},
        {QStringLiteral("Reine de Coupe"), QStringLiteral("https://example.org/reine"), std::nullopt},
    };
}

Database database(Jet format, const QString& password, const QList<Table>& tables, std::uint32_t pageKey = 0)
{
    Database db;
    db.format = format;
    db.password = password;
    db.pageKey = pageKey;
    db.tables = tables;
    return db;
}

} // namespace

QList<AccessFixture> AccessFixtures()
{
    const QString other = QStringLiteral("not-ours");
    const Table tarot = TarotTable(FixtureTarotRows());
    const Table shortTarot = TarotTable(shortRows());
    const Table cards{QStringLiteral("cards"),
                      {{QStringLiteral("Name"), ColumnType::Text}, {QStringLiteral("Meaning"), ColumnType::Memo}},
                      {{QStringLiteral("The Sun"), QStringLiteral("joy")}, {QStringLiteral("The Moon"), std::nullopt}}};
    const Table noLink{QStringLiteral("tarot"),
                       {{QStringLiteral("Key"), ColumnType::Text}, {QStringLiteral("Names"), ColumnType::Text}},
                       {{QStringLiteral("The Fool"), UpdateMarker}}};
    return {
        {QStringLiteral("jet4.mdb"), database(Jet::Four, QString(), {tarot, cards})},
        {QStringLiteral("jet4-password.mdb"), database(Jet::Four, DictionaryPassword, {tarot})},
        {QStringLiteral("jet4-other-password.mdb"), database(Jet::Four, other, {tarot})},
        {QStringLiteral("jet4-rc4.mdb"), database(Jet::Four, DictionaryPassword, {tarot}, 0x5A17C3E9u)},
        {QStringLiteral("jet4-no-tarot.mdb"), database(Jet::Four, QString(), {cards})},
        {QStringLiteral("jet4-no-link.mdb"), database(Jet::Four, QString(), {noLink})},
        {QStringLiteral("jet3.mdb"), database(Jet::Three, QString(), {shortTarot})},
        {QStringLiteral("jet3-password.mdb"), database(Jet::Three, DictionaryPassword, {shortTarot})},
        {QStringLiteral("jet3-other-password.mdb"), database(Jet::Three, other, {shortTarot})},
    };
}

// libmdb walks a property block record by record, each record starting with its length; a
// record that gives its length as 0 never moves the walk on. What it does on each turn decides
// what grows: an unknown record type is a warning on standard error, a property record
// allocates, a list of names is freed and read again.
QByteArray LoopingAccessFile(LibmdbLoop loop)
{
    const auto record = [](std::uint32_t length, std::uint16_t type) {
        QByteArray bytes(6, '\0');
        qToLittleEndian<quint32>(length, bytes.data());
        qToLittleEndian<quint16>(type, bytes.data() + 4);
        return bytes;
    };
    const QByteArray format("MR2", 4);
    QByteArray properties;
    switch (loop) {
    case LibmdbLoop::Warnings:
        properties = format + record(0, 0x55);
        break;
    case LibmdbLoop::Memory:
        // An empty list of names, then a property record, read again and again, each into a new
        // allocation; the zeros after it give the record no name.
        properties = format + record(6, 0x80) + record(0, 0x00) + QByteArray(8, '\0');
        break;
    case LibmdbLoop::Silent:
        properties = format + record(0, 0x80);
        break;
    }
    Table tarot = TarotTable({{QStringLiteral("The Fool"), QStringLiteral("https://example.org/fool"), UpdateMarker}});
    tarot.properties = properties;
    return Write(database(Jet::Four, QString(), {tarot}));
}

QList<NotAFile> NotAFileKinds()
{
    const QString notAFile = QStringLiteral("it is a pipe, a socket or a device, not a file.");
    return {
        {QStringLiteral("a FIFO"), notAFile},
        {QStringLiteral("a link to a FIFO"), notAFile},
        {QStringLiteral("a character device"), notAFile},
        {QStringLiteral("a folder"), QStringLiteral("it is a folder.")},
    };
}

QString MakeNotAFile(const QString& kind, const QString& folder)
{
    const QDir dir(folder);
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    const QString made = dir.filePath(QStringLiteral("not a file"));
    if (kind == QLatin1String("a character device"))
        return QStringLiteral("/dev/null");
    if (kind == QLatin1String("a folder"))
        return dir.mkdir(made) ? made : QString();
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        return QString();
    if (kind == QLatin1String("a FIFO"))
        return fifo;
    return QFile::link(fifo, made) ? made : QString();
}
