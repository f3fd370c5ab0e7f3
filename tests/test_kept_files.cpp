// The files the program keeps between starts, and those the tool writes: whole or not at all on a
// full disk, for the user alone, and never in a folder anyone else could change.

#include "core/dictionary/DerivedKeys.h"
#include "core/dictionary/DictionaryFile.h"
#include "core/history/KeywordLists.h"
#include "core/platform/keptfile.h"
#include "core/platform/settings.h"
#include "support/CoreTestMain.h"
#include "support/Fixtures.h"
#include "support/SmallDisk.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The writers checked on a full disk: the kept lists, the first copy of the dictionary, the
// derived keys, the settings and the two tool commands.
enum class Writer { History, FirstCopy, DerivedKeys, Settings, ToolMake, ToolDump };

} // namespace

// Declared outside the namespace block, so QTest columns can hold a Writer.
Q_DECLARE_METATYPE(Writer)

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A path that cannot be opened reads as empty, so its entry still counts even without bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry under `folder` with its bytes, so that a leftover or a changed file shows.
QMap<QString, QByteArray> contentsOf(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    // Hidden and system entries are included, so a leftover whose name starts with a dot also
    // shows.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        contents.insert(entry, readBytes(entry));
    }
    return contents;
}

Status runTool(const QStringList& arguments)
{
    QProcess tool;
    // The tool's path comes from the build as CARDIVEX_DICT_PATH.
    tool.start(QStringLiteral(CARDIVEX_DICT_PATH), arguments);
    // A run that exceeds 30 seconds or crashes counts as a failure, without its output.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit)
        return Status::failure(QStringLiteral("the tool did not finish"));
    if (tool.exitCode() != 0)
        return Status::failure(QString::fromLocal8Bit(tool.readAllStandardError()));
    return Status::success();
}

// Runs one writer into `disk`; `round` 0 writes its first file, 1 a different one.
Status write(Writer writer, const SmallDisk& disk, const QTemporaryDir& outside, int round)
{
    // Round 1 writes two keywords where round 0 wrote one, so a half-finished second write would
    // differ from the first.
    const QStringList keywords = round == 0 ? QStringList{"The Fool"} : QStringList{"The Tower", "Strength"};
    switch (writer) {
    case Writer::History:
        return SaveKeywordList(disk.filePath("cardivex/history"), keywords);
    case Writer::FirstCopy: {
        DictionaryPlaces places;
        // The dictionary is built outside the small disk, so only PrepareUserCopy writes to the
        // disk.
        places.besideProgram = outside.filePath("program/tarot.dll");
        places.installed = {outside.filePath("installed.dll")};
        places.userCopy = disk.filePath("cardivex/tarot.dll");
        if (Status made = CreateDictionaryFile(places.installed.first(), rowsWithKeys(keywords)); !made)
            return made;
        return PrepareUserCopy(places);
    }
    case Writer::DerivedKeys: {
        const FakeDerivedKeyFolder folder(disk.filePath("cache/cardivex"));
        // The key bytes are 'a' in round 0 and 'b' in round 1. StoreDerivedKey returns nothing to
        // check, so this writer always reports success.
        StoreDerivedKey(QByteArray(DerivedKeyIdSize, 'i'), QByteArray(DerivedKeySize, char('a' + round)));
        return Status::success();
    }
    case Writer::Settings: {
        const FakeSettingsFolder folder(disk.path());
        // 200 characters in round 0 and 400 in round 1, so the second write needs more room.
        return settings::write("cardivex", "Window", "Zoom", QString(200 * (round + 1), 'z'));
    }
    case Writer::ToolMake: {
        // The CSV is written outside the small disk, so only the tool's output lands on it;
        // --replace lets round 1 overwrite round 0.
        const QString csv = outside.filePath(QStringLiteral("round%1.csv").arg(round));
        QByteArray rows = "Key,Link\n";
        for (const QString& keyword : keywords)
            rows += keyword.toUtf8() + ",https://example.org/\n";
        QFile file(csv);
        if (!file.open(QIODevice::WriteOnly) || file.write(rows) != rows.size())
            return Status::failure("cannot write the CSV");
        file.close();
        return runTool({"make", csv, disk.filePath("out.dll"), "--replace"});
    }
    case Writer::ToolDump: {
        // The source dictionary is built outside the disk, and only the dumped CSV goes onto it.
        const QString source = outside.filePath(QStringLiteral("round%1.dll").arg(round));
        if (Status made = CreateDictionaryFile(source, rowsWithKeys(keywords)); !made)
            return made;
        return runTool({"dump", source, "--out", disk.filePath("out.csv")});
    }
    }
    // Reached only for a value outside the six cases above.
    return Status::failure("no such writer");
}

mode_t permissionsOf(const QString& path)
{
    struct stat status {};
    // lstat does not follow links, so a link's own mode is read. The 07777 mask keeps the
    // permission, setuid, setgid and sticky bits, and a failed lstat gives 0, which matches
    // neither 0600 nor 0700.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Another user of the machine, to own what a test plants; only root can give a file away.
std::optional<uid_t> anotherUser()
{
    const passwd* nobody = ::getpwnam("nobody");
    // Only root may give a file to another user, and a nobody with uid 0 would not be another
    // user.
    if (::geteuid() != 0 || !nobody || nobody->pw_uid == 0)
        return std::nullopt;
    return nobody->pw_uid;
}

// The ways another user could have prepared the kept folder or the folder above it.
enum class Planted { Nothing, OthersFolder, GroupWritable, Link, OthersFolderAbove, WritableAbove, SharedAbove };

} // namespace

Q_DECLARE_METATYPE(Planted)

class TestKeptFiles : public QObject {
    Q_OBJECT

private slots:
    void fullDiskKeepsWhatWasThere_data();
    void fullDiskKeepsWhatWasThere();
    void keptFilesAreTheUsersAlone_data();
    void keptFilesAreTheUsersAlone();
    void refusesFoldersOthersCouldChange_data();
    void refusesFoldersOthersCouldChange();
    void plantedLinkIsReplacedNotFollowed();
    void toolWritesIntoALinkedFolder();
};

void TestKeptFiles::fullDiskKeepsWhatWasThere_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("earlierFile"); // whether a first write comes before the disk fills
    QTest::addColumn<bool>("reported");    // whether the writer says it failed
    QTest::addColumn<QString>("why");      // what its message says besides the file
    // Computed from strerror because its wording depends on the locale.
    const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("history") << Writer::History << true << true << full;
    QTest::newRow("first copy of the dictionary") << Writer::FirstCopy << false << true << full;
    // Not reported, so this row checks only that the disk is unchanged.
    QTest::newRow("derived keys, never reported") << Writer::DerivedKeys << true << false << QString();
    // QString::contains of an empty string is true, so only the disk path is checked in the
    // message.
    QTest::newRow("settings, which cannot say why") << Writer::Settings << true << true << QString();
    QTest::newRow("tool make --replace") << Writer::ToolMake << true << true << "database or disk is full";
    QTest::newRow("tool dump --out") << Writer::ToolDump << true << true << full;
}

// On a full disk each writer leaves the disk as it found it, no leftover beside the file, and
// says where and why.
void TestKeptFiles::fullDiskKeepsWhatWasThere()
{
    QFETCH(Writer, writer);
    QFETCH(bool, earlierFile);
    QFETCH(bool, reported);
    QFETCH(QString, why);
    const SmallDisk disk;
    SKIP_UNLESS_MOUNTED(disk);
    const QTemporaryDir outside;
    // Round 0 leaves a file to be kept. The first copy has none, so only its folder is made.
    if (earlierFile) {
        const Status first = write(writer, disk, outside, 0);
        QVERIFY2(first, qPrintable(first.error()));
    } else {
        QVERIFY(QDir(disk.path()).mkdir("cardivex"));
    }
    QVERIFY(disk.fill());
    // The snapshot is taken after the disk is full, so the second write must leave every byte and
    // entry exactly as it was.
    const QMap<QString, QByteArray> before = contentsOf(disk.path());

    const Status second = write(writer, disk, outside, 1);

    QCOMPARE(contentsOf(disk.path()), before);
    if (reported) {
        QVERIFY(!second.ok());
        // The message must hold the path, which lies under disk.path(), as well as the reason.
        QVERIFY2(second.error().contains(disk.path()) && second.error().contains(why), qPrintable(second.error()));
    }
}

void TestKeptFiles::keptFilesAreTheUsersAlone_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("olderFolder"); // a folder and a file as an older version left them
    QTest::addColumn<QString>("file");
    QTest::newRow("history saved in a new folder") << "save" << false << "history";
    QTest::newRow("history saved in an older version's folder") << "save" << true << "history";
    QTest::newRow("first copy of the dictionary") << "first copy" << false << "tarot.dll";
    QTest::newRow("record of the installed dictionary the copy met") << "first copy" << false << "tarot.dll.installed";
    QTest::newRow("favourites an older version left, at start") << "start" << true << "favourites";
}

// What a user looked up is theirs alone: the files 0600, the program's folder 0700.
void TestKeptFiles::keptFilesAreTheUsersAlone()
{
    QFETCH(QString, how);
    QFETCH(bool, olderFolder);
    QFETCH(QString, file);
    const QTemporaryDir root;
    const QString folder = root.filePath("share/cardivex");
    if (olderFolder) {
        // Folder 0755 and file 0644 are looser than wanted, so the writer must tighten both.
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QFile old(folder + "/" + file);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("The Fool\n") > 0);
        QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    if (how == "save") {
        QVERIFY(SaveKeywordList(folder + "/history", {"The Tower"}));
    } else if (how == "start") {
        const FakeKeptListsFolder kept(folder);
        // Started without a save, so SecureKeptListsFolder alone must tighten the older files.
        QVERIFY(SecureKeptListsFolder());
    } else {
        DictionaryPlaces places;
        places.besideProgram = root.filePath("program/tarot.dll");
        places.installed = {root.filePath("installed.dll")};
        places.userCopy = folder + "/tarot.dll";
        QVERIFY(CreateDictionaryFile(places.installed.first(), rowsWithKeys({"The Fool"})));
        QVERIFY(PrepareUserCopy(places));
    }
    QCOMPARE(permissionsOf(folder + "/" + file), mode_t(0600));
    QCOMPARE(permissionsOf(folder), mode_t(0700));
}

void TestKeptFiles::refusesFoldersOthersCouldChange_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<QString>("why"); // empty when the folder is taken
    QTest::addColumn<bool>("needsAnotherUser");
    QTest::newRow("another user's folder") << Planted::OthersFolder << "it belongs to another user" << true;
    QTest::newRow("a folder the group may write to")
        << Planted::GroupWritable << "other users may write to it" << false;
    QTest::newRow("a symbolic link") << Planted::Link << "it is a symbolic link" << false;
    QTest::newRow("another user's folder above") << Planted::OthersFolderAbove << "belongs to another user" << true;
    QTest::newRow("a folder above others may write to")
        << Planted::WritableAbove << "may be written to by other users" << false;
    QTest::newRow("a shared folder above, as /tmp is") << Planted::SharedAbove << QString() << false;
    QTest::newRow("a folder of the user's own") << Planted::Nothing << QString() << false;
}

// The folder the lists are kept in, as another user could have planted it where XDG_DATA_HOME
// points into a shared folder: the program refuses it, says which and why, and writes nothing.
void TestKeptFiles::refusesFoldersOthersCouldChange()
{
    QFETCH(Planted, planted);
    QFETCH(QString, why);
    QFETCH(bool, needsAnotherUser);
    const std::optional<uid_t> other = anotherUser();
    if (needsAnotherUser && !other)
        QSKIP("Giving a folder to another user needs root.");
    const QTemporaryDir root;
    // The kept folder is shared/cardivex. elsewhere is the target the row "a symbolic link" points
    // the folder at.
    const QString above = root.filePath("shared"), folder = above + "/cardivex", elsewhere = root.filePath("elsewhere");
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
    const QByteArray folderName = QFile::encodeName(folder), aboveName = QFile::encodeName(above);
    switch (planted) {
    case Planted::OthersFolder:
        QVERIFY(::chown(folderName.constData(), *other, *other) == 0);
        break;
    case Planted::GroupWritable:
        QVERIFY(::chmod(folderName.constData(), 0770) == 0);
        break;
    case Planted::Link:
        // The folder is replaced by a link of the same name.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(elsewhere, folder));
        break;
    case Planted::OthersFolderAbove:
        QVERIFY(::chown(aboveName.constData(), *other, *other) == 0);
        break;
    case Planted::WritableAbove:
        QVERIFY(::chmod(aboveName.constData(), 0777) == 0);
        break;
    case Planted::SharedAbove:
        // Sticky bit set: others may write to the folder above but cannot move entries they do not
        // own, and the row expects the folder to be taken.
        QVERIFY(::chmod(aboveName.constData(), 01777) == 0);
        break;
    case Planted::Nothing:
        break;
    }
    // The program's kept-lists folder is pointed at the planted folder.
    const FakeKeptListsFolder kept(folder);

    // Both the check at start and a save must refuse the folder, each with its own message.
    const Status checked = SecureKeptListsFolder();
    const Status saved = SaveKeywordList(folder + "/history", {"The Tower"});

    if (why.isEmpty()) {
        // Both errors are joined so that whichever is set shows on failure.
        QVERIFY2(checked && saved, qPrintable(checked.error() + saved.error()));
        return;
    }
    for (const Status& refused : {checked, saved})
        QVERIFY2(!refused.ok() && refused.error().contains(folder) && refused.error().contains(why),
                 qPrintable(refused.error()));
    // Nothing was written. For a link, QDir follows it, so this also shows that elsewhere stayed
    // empty.
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A link planted as the history is replaced by the list, never written through.
void TestKeptFiles::plantedLinkIsReplacedNotFollowed()
{
    const QTemporaryDir root;
    const QString target = root.filePath("target"), history = root.filePath("cardivex/history");
    QFile targetFile(target);
    QVERIFY(targetFile.open(QIODevice::WriteOnly) && targetFile.write("kept as it is\n") > 0);
    targetFile.close();
    QVERIFY(QDir(root.path()).mkdir("cardivex"));
    // The history name is a link to a file outside the kept folder.
    QVERIFY(QFile::link(target, history));

    QVERIFY(SaveKeywordList(history, {"The Tower"}));

    QCOMPARE(readBytes(target), QByteArray("kept as it is\n"));
    // The save replaced the link with a plain file holding the list, and the target kept its
    // bytes.
    QVERIFY(!QFileInfo(history).isSymLink());
    QCOMPARE(readBytes(history), QByteArray("The Tower\n"));
}

// Only kept files refuse links: the tool writes wherever the user points it.
void TestKeptFiles::toolWritesIntoALinkedFolder()
{
    const QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir("real"));
    QVERIFY(QFile::link(root.filePath("real"), root.filePath("linked")));

    // Kind::Output follows the linked folder, so the file lands in real.
    QVERIFY(keptfile::Write(root.filePath("linked/out.csv"), "Key,Link\n", keptfile::Kind::Output));

    QCOMPARE(readBytes(root.filePath("real/out.csv")), QByteArray("Key,Link\n"));
}

CARDIVEX_CORE_TEST_MAIN(TestKeptFiles)
#include "test_kept_files.moc"
