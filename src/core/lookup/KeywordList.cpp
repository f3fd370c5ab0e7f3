/*
 * Reads every keyword of a dictionary into a list in table order, leaving out rows whose Key has
 * no value.
 */
#include "core/lookup/KeywordList.h"

#include "core/dictionary/modDB.h"

QStringList AllKeywords(Recordset& rows)
{
    QStringList keywords;
    keywords.reserve(rows.RecordCount());
    // The cursor moves to the first row only when there is one; the loop then reads RecordCount
    // rows, stepping with MoveNext after each.
    if (rows.RecordCount() > 0)
        rows.MoveFirst();
    for (qsizetype i = 0; i < rows.RecordCount(); ++i, rows.MoveNext()) {
        if (const Recordset::Value key = rows.field(QStringLiteral("Key")))
            keywords << *key;
    }
    return keywords;
}

Status ReadAllKeywords(const QString& path, QStringList& keywords)
{
    Dictionary dictionary;
    if (Status opened = OpenDictionary(dictionary, path); !opened)
        return opened;
    keywords = AllKeywords(*dictionary.rows);
    return Status::success();
}
