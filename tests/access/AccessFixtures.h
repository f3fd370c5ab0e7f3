#pragma once

#include "AccessWriter.h"

#include <QList>
#include <QString>

// The Access files committed beside the writer (tests/access/fixtures), each with what it holds,
// so the tests know what a reader must find and make_access_fixtures can make them again.
struct AccessFixture {
    QString file;
    access_writer::Database database;
};

QList<AccessFixture> AccessFixtures();

// The rows of table tarot in the fixtures that have one.
std::vector<std::vector<access_writer::Value>> FixtureTarotRows();

// An Access file on which libmdb, reading its catalog, loops for ever: each loop writes warnings,
// allocates memory, or does neither.
enum class LibmdbLoop { Warnings, Memory, Silent };
QByteArray LoopingAccessFile(LibmdbLoop loop);

// AddressSanitizer reserves its whole heap when a program starts, so no limit on the address
// space stops a sanitized reader's allocations: the loop that allocates is tested in the plain
// build alone.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MemoryLimitHolds = false;
#else
constexpr bool MemoryLimitHolds = true;
#endif
#define SKIP_MEMORY_LOOP_UNDER_SANITIZER(isMemoryLoop)                                                                 \
    if (!MemoryLimitHolds && (isMemoryLoop))                                                                          \
    QSKIP("The sanitizer's heap is reserved at start: no address-space limit stops it")

// What is not a regular file, each kind with the reason the program gives for refusing it.
struct NotAFile {
    QString kind; // "a FIFO", "a link to a FIFO", "a character device", "a folder"
    QString reason;
};
QList<NotAFile> NotAFileKinds();

// Makes a thing of `kind` (one of NotAFileKinds) in `folder` and returns its path.
QString MakeNotAFile(const QString& kind, const QString& folder);
