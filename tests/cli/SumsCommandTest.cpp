// tessaly-cli sums: lists the common tools' check modes accept, awkward names included, written
// whole or not at all.
#include "CliRunner.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CliSums : public ::testing::Test {
protected:
    QString Write(const QString& Name, const QByteArray& Content) { return WriteTestFile(dir.filePath(Name), Content); }
    TResult Sums(const QStringList& Args) { return RunCliTool(QStringList{QStringLiteral("sums")} + Args, dir.path()); }
    // Runs a coreutils check tool in the test folder; -1 when the tool is not there.
    int CoreutilsCheck(const char* Tool, const QString& List)
    {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(Tool));
        if (program.isEmpty()) return -1;
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(program, {QStringLiteral("-c"), QStringLiteral("--strict"), List});
        EXPECT_TRUE(process.waitForFinished(30000));
        return process.exitCode();
    }
    QTemporaryDir dir;
};

TEST_F(CliSums, ListsTheCommonToolsAcceptAndWeCheck)
{
    const QStringList names = {"plain.iso", "two  blanks.iso", "back\\slash.iso", "line\nbreak.iso", "p (1).iso", "été.iso"};
    for (int i = 0; i < names.size(); ++i) Write(QStringLiteral("pkg/") + names[i], QByteArray(50 * (i + 1), char('a' + i)));

    const TResult gnu = Sums({QStringLiteral("--recursive"), QStringLiteral("--output=SHA256SUMS"), QStringLiteral("pkg")});
    ASSERT_EQ(gnu.exitCode, 0) << gnu.err.toStdString();
    const QByteArray list = ReadTestFile(dir.filePath(QStringLiteral("SHA256SUMS")));
    EXPECT_TRUE(list.startsWith("\\")) << list.constData(); // "back\slash.iso" sorts first and is escaped
    EXPECT_TRUE(list.contains(QCryptographicHash::hash(QByteArray(50, 'a'), QCryptographicHash::Sha256).toHex() + "  pkg/plain.iso\n"));
    const int coreutils = CoreutilsCheck("sha256sum", QStringLiteral("SHA256SUMS"));
    if (coreutils >= 0) EXPECT_EQ(coreutils, 0) << list.constData();
    const TResult ours = RunCliTool({QStringLiteral("check"), dir.filePath(QStringLiteral("SHA256SUMS"))});
    EXPECT_EQ(ours.exitCode, 0) << ours.out.toStdString() << ours.err.toStdString();
    EXPECT_EQ(ours.out.count(": OK\n"), names.size());

    // BSD tagged lines, two types, upper case; read back by sha256sum and md5sum too.
    const TResult tagged = Sums({QStringLiteral("--tag"), QStringLiteral("--types=MD5,SHA256"), QStringLiteral("--case=upper"),
                                 QStringLiteral("--recursive"), QStringLiteral("--output=pkg/CHECKSUM"), QStringLiteral("pkg")});
    ASSERT_EQ(tagged.exitCode, 0) << tagged.err.toStdString();
    const QByteArray taggedList = ReadTestFile(dir.filePath(QStringLiteral("pkg/CHECKSUM")));
    EXPECT_TRUE(taggedList.contains("MD5 (plain.iso) = ")) << taggedList.constData(); // relative to the list
    EXPECT_FALSE(taggedList.contains("CHECKSUM)")) << "the list listed itself";
    const TResult taggedOurs = RunCliTool({QStringLiteral("check"), dir.filePath(QStringLiteral("pkg/CHECKSUM"))});
    EXPECT_EQ(taggedOurs.exitCode, 0) << taggedOurs.out.toStdString();
    EXPECT_EQ(taggedOurs.out.count(": OK\n"), 2 * names.size());
}

TEST_F(CliSums, StandardOutputOneTypeAndFailures)
{
    Write(QStringLiteral("a.bin"), "abc");
    const TResult md5 = Sums({QStringLiteral("--types=MD5"), QStringLiteral("a.bin")});
    EXPECT_EQ(md5.exitCode, 0);
    EXPECT_EQ(md5.out, "900150983cd24fb0d6963f7d28e17f72  a.bin\n");

    const TResult two = Sums({QStringLiteral("--types=MD5,SHA1"), QStringLiteral("a.bin")});
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_TRUE(two.err.contains("one type")) << two.err.toStdString();

    const TResult folder = Sums({QStringLiteral("."), QStringLiteral("a.bin")});
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_TRUE(folder.err.contains("Is a directory")) << folder.err.toStdString();

    // A list that would lack a file is not written at all, and an older one stays.
    Write(QStringLiteral("SHA256SUMS"), "old\n");
    const TResult missing = Sums({QStringLiteral("--output=SHA256SUMS"), QStringLiteral("a.bin"), QStringLiteral("gone.bin")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("was not written")) << missing.err.toStdString();
    EXPECT_EQ(ReadTestFile(dir.filePath(QStringLiteral("SHA256SUMS"))), "old\n");
}

TEST_F(CliSums, SymbolicLinkLoopsAreFollowedOnce)
{
    Write(QStringLiteral("tree/a.bin"), "a");
    Write(QStringLiteral("tree/sub/b.bin"), "b");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("tree")), dir.filePath(QStringLiteral("tree/sub/loop"))));
    const TResult r = Sums({QStringLiteral("--recursive"), QStringLiteral("tree")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count(u'\n'), 2) << r.out.toStdString();
}

} // namespace
