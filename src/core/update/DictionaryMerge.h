#pragma once

#include <QString>
#include <atomic>
#include <optional>

class Recordset;

// Merging an update file into the dictionary. An update file is a dictionary file whose every
// row carries the marker "astro" in Names; each of its rows whose Link the dictionary does not
// hold yet (exact text) is added with Names "astro". Nothing is written unless the whole merge
// succeeds: a wrong file, a refused row or a failed commit leave the dictionary as it was.

enum class MergeOutcome {
    NothingToUpdate, // the update file cannot be read, has no table tarot, or no rows (error says why it is unreadable)
    WrongFile,       // a row without the marker, or no Names column at all
    Merged,          // every new row is stored (possibly none)
    Failed,          // the dictionary could not be opened or changed; it is as it was
    Unfinished,      // the dictionary could not be changed, nor its change undone yet (see error)
    Cancelled,       // stopped on request before the merge was stored; the dictionary is as it was
};

struct MergeResult {
    MergeOutcome outcome = MergeOutcome::NothingToUpdate;
    int added = 0;       // rows stored in the dictionary
    int skipped = 0;     // rows whose Link the dictionary already held, or that came earlier in the file
    int withoutKey = 0;  // rows with no Key (empty or NULL), which are left out
    int withoutLink = 0; // rows with a Key but no Link, which are left out
    QString error; // why the update file was unreadable or is the wrong file, or why the dictionary was not changed
};

// What the merge makes of an update file's rows before it writes anything; the maintainer's
// tool shows the same verdict.
struct UpdateFileVerdict {
    bool hasMarkerColumn = false; // a Names column
    qsizetype rows = 0;
    qsizetype markedRows = 0; // rows whose Names is the marker

    // NothingToUpdate for a file without rows, WrongFile when a row lacks the marker (or there
    // is no Names column); nothing when the file may be merged.
    std::optional<MergeOutcome> refusal() const;
    // Why it is refused, as the maintainer's tool and the update's message say it ("rows without
    // the marker: 1"); empty when it may be merged.
    QString refusalReason() const;
};

UpdateFileVerdict JudgeUpdateFile(Recordset& update);

// Opens the update file read-only and the dictionary read-write, both with the dictionary's
// password, and merges. Only a regular file is opened: a pipe, a device or a folder is an
// unreadable update file. An Access update file (told by its header) is first read into a
// temporary file of ours by a child process (see AccessImport.h). Setting `stop`, from any
// thread, stops the child or the merge soon after; the dictionary is then left as it was unless
// the merge was already stored.
MergeResult MergeUpdateFile(const QString& updatePath, const QString& dictionaryPath,
                            const std::atomic<bool>* stop = nullptr);

// Merges every row of the installed dictionary at `installedPath` into the user's copy at
// `dictionaryPath` as an update file's rows are merged, in one transaction: the rows whose Link
// the copy does not hold yet are added, the copy's own rows stay. No marker is asked for, and each
// row added keeps its own Names. A file that cannot be read is NothingToUpdate, with the reason.
MergeResult MergeInstalledDictionary(const QString& installedPath, const QString& dictionaryPath);

// What the user is told at the end of an update; empty for a cancelled one, which says nothing.
QString UpdateMessage(const MergeResult& result);
// What a merge that was stored did, for the second line of its message: "3 keywords added, 1 row
// without a keyword skipped", or "No new keywords: every row is in the dictionary already".
QString MergeSummary(const MergeResult& result);
