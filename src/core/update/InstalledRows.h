#pragma once

#include <QString>

struct DictionaryPlaces;

// What a start brought into the user's copy of the dictionary from the installed one.
struct InstalledRowsOutcome {
    int added = 0;   // keywords that came in
    QString problem; // why the rows did not come in or the record was not kept; empty when all went well
};

// A package upgrade changes the installed dictionary, never the user's copy made from an earlier
// one. When the program works on the user's copy and the installed file differs from what the
// copy's record says it last met (or there is no record: a copy made by an older version), the
// installed rows are merged into the copy as an update's are, and the record is written. A merge
// that fails leaves the copy as it was and the record as it was, so the next start tries again.
InstalledRowsOutcome BringInInstalledRows(const DictionaryPlaces& places);

// What the status bar says of it: empty when nothing came in and nothing went wrong.
QString InstalledRowsNews(const InstalledRowsOutcome& outcome);
