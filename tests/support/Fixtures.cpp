#include "support/Fixtures.h"

#include "platform/forms.h"
#include "platform/runtime.h"
#include "platform/settings.h"

#include <sqlcipher/sqlite3.h>

#include <QAbstractItemView>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

TempAppDir::TempAppDir() { runtime::setApplicationDirectory(m_dir.path()); }

TempAppDir::~TempAppDir() { runtime::setApplicationDirectory(QString()); }

QString TempAppDir::dictionaryPath() const { return m_dir.filePath(DataFileName); }

void TempAppDir::writeDictionary(const std::vector<DictionaryRow>& rows, FileLayout layout) const
{
    layout.replace = true;
    const Status written = CreateDictionaryFile(dictionaryPath(), rows, layout);
    if (!written)
        qFatal("cannot write the test dictionary: %s", qPrintable(written.error()));
}

std::vector<DictionaryRow> TempAppDir::readDictionary() const
{
    std::vector<DictionaryRow> rows;
    const Status read = ReadDictionaryFile(dictionaryPath(), rows);
    if (!read)
        qFatal("cannot read the test dictionary: %s", qPrintable(read.error()));
    return rows;
}

QStringList listedKeywords(const QAbstractItemView& list)
{
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        texts << list.model()->index(row, 0).data().toString();
    return texts;
}

std::vector<DictionaryRow> rowsWithKeys(const QStringList& keys)
{
    std::vector<DictionaryRow> rows;
    for (qsizetype i = 0; i < keys.size(); ++i)
        rows.push_back({keys[i], QStringLiteral("https://example.org/%1").arg(i), QString()});
    return rows;
}

FakeMessageBoxes::FakeMessageBoxes()
{
    m_previous = msgbox::setHandler([this](const msgbox::Box& box) {
        m_shown << box;
        if (!m_answers.empty()) {
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        return (box.flags & 7) == msgbox::vbYesNo ? msgbox::vbNo : msgbox::vbOK;
    });
}

FakeMessageBoxes::~FakeMessageBoxes() { msgbox::setHandler(m_previous); }

QStringList FakeMessageBoxes::prompts() const
{
    QStringList prompts;
    for (const msgbox::Box& box : m_shown)
        prompts << box.prompt;
    return prompts;
}

FakeShell::FakeShell()
{
    m_previous = shell::setHandler([this](const QString& address) { m_opened << address; });
}

FakeShell::~FakeShell() { shell::setHandler(m_previous); }

int runUntilProgramEnds(const std::function<void()>& start)
{
    // A quit left queued by an earlier test would end this run at once.
    QCoreApplication::sendPostedEvents();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTimer::singleShot(0, start);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    const int ended = QCoreApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    return ended;
}

TempSettings::TempSettings() { settings::setDirectory(m_dir.path()); }

TempSettings::~TempSettings() { settings::setDirectory(QString()); }

void unloadEveryForm()
{
    QList<QWidget*> loaded = forms::loadedForms();
    std::reverse(loaded.begin(), loaded.end());
    for (QWidget* form : loaded)
        forms::unloadForm(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void leaveInterruptedChange(const QString& path)
{
    const QString journal = path + "-journal";
    const QString kept = path + "-kept";
    // A change larger than the page cache spills into the file, which first makes the journal
    // whole: only such a journal is taken for an interrupted change.
    {
        std::unique_ptr<Connection> writer;
        QVERIFY(OpenConnection(writer, path));
        QCOMPARE(sqlite3_exec(writer->handle(),
                              "PRAGMA cache_size = 1; BEGIN; "
                              "INSERT INTO tarot VALUES ('Half', hex(randomblob(8000)), NULL);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QVERIFY(QFile::copy(journal, kept));
        writer->RollbackTrans();
    }
    QVERIFY(QFile::rename(kept, journal));
}
