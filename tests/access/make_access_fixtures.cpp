// Makes the Access fixtures: make_access_fixtures <folder>. Beside each file it writes
// <file>.json, what the file holds (password, tables, columns, rows; null for NULL), for
// check_fixtures.sh to compare with what other readers find. Only the .mdb files are committed
// (tests/access/fixtures); the script makes them again and compares.
#include "AccessFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

QJsonObject describe(const access_writer::Database& database)
{
    QJsonObject tables;
    for (const access_writer::Table& table : database.tables) {
        QJsonArray columns, rows;
        for (const access_writer::Column& column : table.columns)
            columns.append(column.name);
        for (const std::vector<access_writer::Value>& values : table.rows) {
            QJsonArray row;
            for (const access_writer::Value& value : values)
                row.append(value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
            rows.append(row);
        }
        tables.insert(table.name, QJsonObject{{"columns", columns}, {"rows", rows}});
    }
    const QJsonValue password = database.password.isEmpty() ? QJsonValue(QJsonValue::Null) : database.password;
    return QJsonObject{{"password", password}, {"tables", tables}};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_access_fixtures <folder>\n");
        return 2;
    }
    const QDir folder(QFile::decodeName(argv[1]));
    for (const AccessFixture& fixture : AccessFixtures()) {
        QString error;
        const QByteArray bytes = access_writer::Write(fixture.database, &error);
        const QString path = folder.filePath(fixture.file);
        if (bytes.isEmpty() || !writeFile(path, bytes) ||
            !writeFile(path + ".json", QJsonDocument(describe(fixture.database)).toJson())) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path),
                         qPrintable(error.isEmpty() ? "cannot be written" : error));
            return 1;
        }
    }
    return 0;
}
