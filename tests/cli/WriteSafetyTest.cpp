// Lists and hash files are replaced whole or not at all: a full disk or a file-size limit leaves
// the old file exactly as it was with no temporary beside it and exits 2, and generate runs that
// replace one hash file at once all succeed.
#include "CliRunner.h"
#include "TestFiles.h"
#include "../workbench/FullDisk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The entries of Folder, folders too, in byte order, joined by "|".
QString EntriesIn(const QString& Folder)
{
    // Hidden and System make dot-named and special entries count too, so a leftover hidden
    // temporary still changes the string.
    QStringList names =
        QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // Sorting makes two listings of the same content compare equal, whatever order the directory
    // returns.
    std::sort(names.begin(), names.end());
    return names.join(QLatin1Char('|'));
}

// Each test gets a fresh folder: 40 small files under tree, setup.exe holding "abc", and empty tmp
// and settings folders.
class CliWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each file holds its own index as decimal text, so no two have the same content.
        for (int i = 0; i < 40; ++i)
            Write(QStringLiteral("tree/file-%1.bin").arg(i), QByteArray::number(i));
        Write(QStringLiteral("setup.exe"), "abc");
        // Run points TMPDIR and TESSALY_REGISTRY_DIR at these folders, and tmp must be empty after
        // every failed write.
        QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
        QDir().mkpath(dir.filePath(QStringLiteral("settings")));
    }
    QString Write(const QString& Name, const QByteArray& Content) { return WriteTestFile(dir.filePath(Name), Content); }

    // Runs Program with Args in the test folder, its temporary folder "tmp".
    TResult Run(const QString& Program, const QStringList& Args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Temporaries that the program makes in the system temporary folder land here, where
        // ExpectNothingChanges can see them.
        env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("TESSALY_REGISTRY_DIR"), dir.filePath(QStringLiteral("settings")));
        process.setProcessEnvironment(env);
        // Relative paths in the arguments, such as "tree" or "disk/setup.exe", resolve inside the
        // test folder and appear as given in the error message.
        process.setWorkingDirectory(dir.path());
        process.start(Program, Args);
        return Finish(process);
    }

    struct TCase {
        const char* what;
        // ReadTestFile gives "<missing>" for a file that does not exist, so a target that must not
        // be created is checked too.
        QString target;   // the file that must stay as it was
        QStringList args; // tessaly-cli's
        QString reason;   // the system's words the message must give
    };

    // Runs each case through Command and checks that it failed, said why and changed nothing.
    void ExpectNothingChanges(const std::vector<TCase>& Cases, const QString& Folder,
                              const std::function<QStringList(const QStringList&)>& Command)
    {
        for (const TCase& c : Cases) {
            SCOPED_TRACE(c.what);
            // A snapshot is taken before every case, so each case is judged only against the state
            // just before it ran.
            const QByteArray before = ReadTestFile(dir.filePath(c.target));
            const QString entries = EntriesIn(Folder);
            // The first element is the program to start and the rest are its arguments, which lets
            // a test put a wrapper in front of the program.
            const QStringList command = Command(c.args);
            const TResult r = Run(command.first(), command.mid(1));
            EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
            // The path must appear exactly as it was passed, relative to the working folder.
            EXPECT_TRUE(r.err.contains(QStringLiteral("Cannot write \"%1\".\n").arg(c.target))) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
            EXPECT_EQ(ReadTestFile(dir.filePath(c.target)), before);
            EXPECT_EQ(EntriesIn(Folder), entries) << "a file was left behind or removed";
            // tmp must be empty, not just unchanged.
            EXPECT_EQ(EntriesIn(dir.filePath(QStringLiteral("tmp"))), QString()) << "a temporary file was left";
        }
    }

    // The folder and everything in it are removed when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(CliWrites, AFileSizeLimitLeavesTheOldFile)
{
    // The limit's signal would end the program; it must fail the write instead (no trap here).
    Write(QStringLiteral("SHA256SUMS"), "old\n");
    // Sixty-four zeros cannot be the real hash, so an unchanged file shows that no write got
    // through.
    Write(QStringLiteral("setup.exe.sha256"), QByteArray(64, '0') + "  setup.exe\n");
    const std::vector<TCase> cases = {
        {"a list larger than the limit",
         QStringLiteral("SHA256SUMS"),
         {QStringLiteral("sums"), QStringLiteral("--recursive"), QStringLiteral("--output=SHA256SUMS"),
          QStringLiteral("tree")},
         QStringLiteral("File too large")},
        {"a hash file larger than the limit",
         QStringLiteral("setup.exe.sha256"),
         {QStringLiteral("generate"), QStringLiteral("--types=SHA256"), QStringLiteral("setup.exe")},
         QStringLiteral("File too large")},
    };
    ExpectNothingChanges(cases, dir.path(), [](const QStringList& Args) {
        // prlimit caps the size of any file the program writes at 40 bytes. One SHA-256 line
        // already has 64 hex characters plus a name, so each write passes the cap, and "File too
        // large" is the system's text for EFBIG.
        return QStringList{QStringLiteral("prlimit"), QStringLiteral("--fsize=40"), QStringLiteral("--"),
                           QStringLiteral(TESSALY_CLI)} +
               Args;
    });
}

TEST_F(CliWrites, AFullDiskLeavesTheOldFile)
{
    const TFullDisk disk(dir.filePath(QStringLiteral("disk")));
    // Without a mounted filesystem to fill, the test is skipped and reports the disk's error.
    if (!disk.Mounted()) GTEST_SKIP() << disk.Error.toStdString();
    Write(QStringLiteral("disk/SHA256SUMS"), "old\n");
    Write(QStringLiteral("disk/setup.exe"), "abc");
    Write(QStringLiteral("disk/setup.exe.sha256"), QByteArray(64, '0') + "  setup.exe\n");
    Write(QStringLiteral("disk/other.exe"), "abc");
    // The files are written before Fill, so they already exist when writes are expected to fail
    // for lack of space.
    disk.Fill();
    const QString noSpace = QStringLiteral("No space left on device");
    // A replaced list, a replaced hash file that already exists, and a new hash file, which must
    // still be missing afterwards.
    const std::vector<TCase> cases = {
        {"list",
         QStringLiteral("disk/SHA256SUMS"),
         {QStringLiteral("sums"), QStringLiteral("--recursive"), QStringLiteral("--output=disk/SHA256SUMS"),
          QStringLiteral("tree")},
         noSpace},
        {"backup copy of a hash file",
         QStringLiteral("disk/setup.exe.sha256"),
         {QStringLiteral("generate"), QStringLiteral("--types=SHA256"), QStringLiteral("disk/setup.exe")},
         noSpace},
        {"new hash file",
         QStringLiteral("disk/other.exe.sha256"),
         {QStringLiteral("generate"), QStringLiteral("--types=SHA256"), QStringLiteral("disk/other.exe")},
         noSpace},
    };
    ExpectNothingChanges(cases, dir.filePath(QStringLiteral("disk")),
                         [](const QStringList& Args) { return QStringList{QStringLiteral(TESSALY_CLI)} + Args; });
}

TEST_F(CliWrites, GenerateRunsOnOneFileAtOnceAllSucceed)
{
    const QByteArray old = QByteArray(64, '0') + "  setup.exe\n";
    Write(QStringLiteral("setup.exe.sha256"), old);
    // QProcess cannot be copied or moved, so each one lives behind a pointer that stays valid
    // while the vector grows.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 20; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        QProcess& process = *runs.back();
        // Only the settings folder is redirected here; TMPDIR keeps its value from the system
        // environment.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALY_REGISTRY_DIR"), dir.filePath(QStringLiteral("settings")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(TESSALY_CLI),
                      {QStringLiteral("generate"), QStringLiteral("--types=SHA256"), QStringLiteral("setup.exe")});
    }
    // All 20 runs start before any is waited for, so they replace the same hash file at the same
    // time.
    for (const auto& process : runs) {
        const TResult r = Finish(*process);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // The expected line is the uppercase hex SHA-256 of "abc", which is setup.exe's content, then
    // two spaces and the name.
    const QByteArray line =
        QCryptographicHash::hash("abc", QCryptographicHash::Sha256).toHex().toUpper() + "  setup.exe\n";
    EXPECT_EQ(ReadTestFile(dir.filePath(QStringLiteral("setup.exe.sha256"))), line);
    const QByteArray backup = ReadTestFile(dir.filePath(QStringLiteral("setup.exe.~sha256")));
    // The first run to finish backs up the old line; a later run backs up a file that an earlier
    // run already replaced, so either content is valid.
    EXPECT_TRUE(backup == old || backup == line) << backup.constData();
    // The exact listing shows that no run left a temporary file beside the target: only the hash
    // file and one backup.
    EXPECT_EQ(EntriesIn(dir.path()), QStringLiteral("settings|setup.exe|setup.exe.sha256|setup.exe.~sha256|tmp|tree"));
}

} // namespace
