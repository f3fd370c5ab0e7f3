// The tool's CSV reader: any bytes are read or refused without harm, and rows it reads, written
// back as CSV, read again as the same rows.
#include "Csv.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = inputBytes(data, size);
    std::vector<CsvRecord> records;
    ParseCsvRecords(text, records);
    std::vector<DictionaryRow> rows;
    if (!ParseDictionaryCsv(text, rows))
        return 0;
    std::vector<DictionaryRow> again;
    FUZZ_CHECK(ParseDictionaryCsv(WriteDictionaryCsv(rows), again));
    FUZZ_CHECK(again == rows);
    return 0;
}
