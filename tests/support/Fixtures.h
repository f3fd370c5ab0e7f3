#pragma once

#include "dictionary/DictionaryFile.h"
#include "platform/msgbox.h"
#include "platform/shell.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <vector>

class QAbstractItemView;

// A temporary application directory for one test: the program looks for tarot.dll there.
class TempAppDir {
public:
    TempAppDir();
    ~TempAppDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QString dictionaryPath() const;

    // Writes tarot.dll with these rows (replacing an earlier one).
    void writeDictionary(const std::vector<DictionaryRow>& rows, FileLayout layout = {}) const;
    std::vector<DictionaryRow> readDictionary() const;

private:
    QTemporaryDir m_dir;
};

// The texts a list shows, top to bottom.
QStringList listedKeywords(const QAbstractItemView& list);

// Leaves a journal beside the file at `path` as a program stopped in the middle of a change would.
void leaveInterruptedChange(const QString& path);

// Rows with the given keywords, each linked to "https://example.org/<n>".
std::vector<DictionaryRow> rowsWithKeys(const QStringList& keys);

// Answers message boxes instead of showing them, and keeps what they said.
class FakeMessageBoxes {
public:
    FakeMessageBoxes();
    ~FakeMessageBoxes();
    void setNextAnswer(int answer) { m_answers.push_back(answer); }
    const QList<msgbox::Box>& shown() const { return m_shown; }
    QStringList prompts() const;

private:
    std::deque<int> m_answers;
    QList<msgbox::Box> m_shown;
    msgbox::Handler m_previous;
};

// Records the pages the program opens in the default browser instead of opening them.
class FakeShell {
public:
    FakeShell();
    ~FakeShell();
    const QStringList& opened() const { return m_opened; }

private:
    QStringList m_opened;
    shell::Handler m_previous;
};

// Runs the program's event loop, as main() does, after calling `start`, until something ends it.
// Returns the exit code, or 1 when nothing ended it within five seconds. Meanwhile Qt's own quit on
// closing the last visible window is off, so that only the program can end the run.
int runUntilProgramEnds(const std::function<void()>& start);

// A temporary settings folder for one test, so that no test reads or writes the user's settings.
class TempSettings {
public:
    TempSettings();
    ~TempSettings();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Unloads every window, the last loaded first, and lets them go at once, so the next test starts
// with none.
void unloadEveryForm();
