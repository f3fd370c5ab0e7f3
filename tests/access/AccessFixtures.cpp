#include "AccessFixtures.h"

#include "core/dictionary/modDB.h"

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
