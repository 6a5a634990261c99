// The files window's logic without a window: the walk with its filed hashes and unreadable
// entries, cancelling, the checksum list it saves (checked by sha256sum -c when there is one) and
// the hash files it generates.
#include "TestFiles.h"

#include "ChecksumList.h"
#include "FileNames.h"
#include "FilesModel.h"
#include "FilesOutput.h"
#include "FilesRun.h"
#include "FolderWalk.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Sha256(const QByteArray& Data)
{
    // toHex gives lower-case hex, the same case RunAll asks for by default.
    return QString::fromLatin1(QCryptographicHash::hash(Data, QCryptographicHash::Sha256).toHex());
}

QString Md5(const QByteArray& Data)
{
    return QString::fromLatin1(QCryptographicHash::hash(Data, QCryptographicHash::Md5).toHex());
}

class FilesRunTest : public ::testing::Test {
protected:
    QString Path(const QString& Name) const { return dir.path() + QLatin1Char('/') + Name; }
    // Missing folders are created by WriteTestFile, as the nested names in the tests rely on.
    QString Write(const QString& Name, const QByteArray& Content) { return WriteTestFile(Path(Name), Content); }

    // Runs to the end and answers the rows sorted as the window shows them first (by file).
    TFileRows RunAll(const QStringList& Names, std::vector<THashType> Types = {htSHA256},
                     THashCase Case = THashCase::Lower)
    {
        run = std::make_unique<TFilesRun>(Names, std::move(Types), Case, 2);
        run->Start();
        TFileRows rows;
        // Take is polled until it answers false, with the rows gathered into rows along the way. A
        // run still going after 20 s fails the expectation.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !run->Take(rows); }, 20000));
        // The sort is stable so that rows of one file keep the order of the requested types, for
        // example MD5 before SHA256.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const TFileRow& a, const TFileRow& b) { return a.File < b.File; });
        return rows;
    }

    // "file type verdict filed-from-name-or-reason" per row.
    static QStringList Lines(const TFileRows& Rows)
    {
        QStringList lines;
        for (const TFileRow& row : Rows)
            lines << QStringList{row.File, GetHashNameFromHashType(row.Type), VerdictText(row.Verdict),
                                 row.Unreadable() ? row.Reason : row.FiledFrom.section(QLatin1Char('/'), -1)}
                         .join(QLatin1Char(' '));
        return lines;
    }

    QTemporaryDir dir;
    std::unique_ptr<TFilesRun> run;
};

TEST_F(FilesRunTest, AFolderIsWalkedSortedWithEachFilesFiledHashAndUnreadableEntriesAsRows)
{
    Write("dl/a.iso", "abc");
    Write("dl/a.iso.sha256", Sha256("abc").toUtf8() + "  a.iso\n"); // a companion: a match
    Write("dl/b.iso", "bbb");
    Write("dl/c.iso", "ccc");
    Write("dl/.hidden", "h");
    Write("dl/sub/d.bin", "ddd");
    // A list beside the files: b matches its entry, c does not.
    Write("dl/SHA256SUMS", (Sha256("bbb") + "  b.iso\n" + Sha256("xxx") + "  c.iso\n").toUtf8());
    // "loop" points back at its own folder. The expected rows contain nothing under sub/loop, so
    // it is not followed.
    ASSERT_EQ(::symlink(".", Path("dl/sub/loop").toUtf8().constData()), 0); // a loop, walked once
    ASSERT_EQ(::symlink("nowhere", Path("dl/dangling").toUtf8().constData()), 0);
    const QString locked = Write("dl/locked.bin", "secret");
    ::chmod(locked.toUtf8().constData(), 0);
    const bool root = ::geteuid() == 0;

    const TFileRows rows = RunAll({Path("dl")});
    // Hash files such as a.iso.sha256 and SHA256SUMS do not appear as rows of their own. Each data
    // file takes its filed hash from its companion or from the list.
    QStringList expected{".hidden SHA256 N/A ", "a.iso SHA256 No a.iso.sha256", "b.iso SHA256 No SHA256SUMS",
                         "c.iso SHA256 Yes SHA256SUMS", "dangling  N/A A symbolic link to nothing"};
    // Root reads the mode-0 file anyway and gets a normal row. Any other user gets a row with no
    // type and the reason.
    expected << (root ? "locked.bin SHA256 N/A " : "locked.bin  N/A Permission denied");
    expected << "sub/d.bin SHA256 N/A ";
    EXPECT_EQ(Lines(rows), expected);
    EXPECT_EQ(run->CommonFolder(), QDir::cleanPath(Path("dl")));
    EXPECT_EQ(rows[1].Computed, Sha256("abc"));
    EXPECT_EQ(rows[1].Size, 3);
    const TFilesRun::TProgress progress = run->Progress();
    EXPECT_TRUE(progress.WalkDone);
    // Once the run ends, the walk is finished and every file it found has been hashed.
    EXPECT_EQ(progress.FilesDone, progress.FilesFound);
}

TEST_F(FilesRunTest, SeveralNamesGiveARowPerFileAndTypeRelativeToTheirCommonFolder)
{
    Write("x/one", "1");
    Write("y/two", "2");
    Write("y/two.md5", Md5("2").toUpper().toUtf8()); // filed in upper case, shown in the case asked for
    // "missing" does not exist, yet it still gets a row that gives the reason, sorted with the
    // others.
    const TFileRows rows = RunAll({Path("x/one"), Path("y/two"), Path("missing")}, {htMD5, htSHA256}, THashCase::Upper);
    EXPECT_EQ(Lines(rows), (QStringList{"missing  N/A No such file or directory", "x/one MD5 N/A ", "x/one SHA256 N/A ",
                                        "y/two MD5 No two.md5", "y/two SHA256 N/A "}));
    EXPECT_EQ(run->CommonFolder(), QDir::cleanPath(dir.path()));
    // A hash filed in upper case is shown in the case the run was asked for.
    EXPECT_EQ(rows[3].Computed, Md5("2").toUpper());
}

TEST(FolderWalkPaths, CommonFolderAndRelativePaths)
{
    EXPECT_EQ(folderwalk::CommonFolder({"/a/b/c", "/a/b/d/e"}, {}), "/a/b");
    EXPECT_EQ(folderwalk::CommonFolder({"/a/b/c"}, {"/a/b/d"}), "/a/b");
    EXPECT_EQ(folderwalk::CommonFolder({}, {"/a/b"}), "/a/b");
    // Paths that share nothing below the root give "/" as their common folder.
    EXPECT_EQ(folderwalk::CommonFolder({"/x/c", "/y/d"}, {}), "/");
    EXPECT_EQ(folderwalk::RelativePath("/a/b", "/a/b/c/d"), "c/d");
    // A path outside the base is reached with "..".
    EXPECT_EQ(folderwalk::RelativePath("/a/b/x", "/a/b/c"), "../c");
    EXPECT_EQ(folderwalk::RelativePath("/a", "/a"), ".");
}

TEST_F(FilesRunTest, CancelEndsTheRunAndKeepsOnlyTheRowsFinishedBefore)
{
    // Sparse: large to read, nothing on the disk.
    const QString big = Path("big.img");
    const int fd = ::open(big.toUtf8().constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // This sets a size of 64 << 30 = 68,719,476,736 bytes without storing data, far more than can
    // be hashed before the cancel.
    ASSERT_EQ(::ftruncate(fd, qint64(64) << 30), 0);
    ::close(fd);
    TFilesRun files({big}, {htSHA512}, THashCase::Lower, 1);
    files.Start();
    // The cancel waits until some bytes have been read, so it interrupts a file that is already
    // being hashed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return files.Progress().BytesDone > 0; }, 20000));
    files.Cancel();
    TFileRows rows;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !files.Take(rows); }, 20000));
    EXPECT_TRUE(files.Cancelled());
    // The only file was cut short, so no partial row is kept.
    EXPECT_TRUE(rows.empty());
}

TEST_F(FilesRunTest, TheSavedListChecksOkWithTheCommonToolsAndWithOurReader)
{
    Write("rel/a b.iso", "abc");
    Write("rel/sub/back\\slash", "xyz");
    Write("rel/new\nline", "nl");
    TFileRows rows = RunAll({Path("rel")});
    ASSERT_EQ(rows.size(), 3u);

    const QString list = Path("rel/SHA256SUMS");
    filesoutput::SaveList(rows, list);
    const QByteArray text = ReadTestFile(list);
    EXPECT_TRUE(text.contains(Sha256("abc").toUtf8() + "  a b.iso\n"));
    // A name holding a backslash or newline is written escaped, with a backslash before the hash,
    // as sha256sum does.
    EXPECT_TRUE(text.contains("\\" + Sha256("xyz").toUtf8() + "  sub/back\\\\slash\n"));
    EXPECT_TRUE(text.contains("\\" + Sha256("nl").toUtf8() + "  new\\nline\n"));

    // A list in another folder names the files relative to itself.
    const QString outside = Path("lists/SHA256SUMS");
    QDir().mkpath(Path("lists"));
    filesoutput::SaveList(rows, outside);
    // A list saved in another folder gives paths relative to its own folder.
    EXPECT_TRUE(ReadTestFile(outside).contains("  ../rel/a b.iso\n"));

    const TChecksumList read = checksumlist::Read(list);
    ASSERT_EQ(read.Entries.size(), 3u);
    EXPECT_EQ(read.Malformed, 0);
    // Each escaped name read back resolves to an existing regular file.
    for (const TListEntry& entry : read.Entries)
        EXPECT_TRUE(filenames::Stat(checksumlist::ResolveName(list, entry.Name)).IsRegular())
            << entry.Name.toStdString();

    const QString sha256sum = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
    if (sha256sum.isEmpty()) GTEST_SKIP() << "sha256sum is not installed";
    for (const QString& written : {list, outside}) {
        QProcess check;
        check.setWorkingDirectory(QFileInfo(written).path());
        // --strict also fails on any improperly formatted line, so every line has to be in the
        // exact sha256sum form.
        check.start(sha256sum, {QStringLiteral("-c"), QStringLiteral("--strict"), QFileInfo(written).fileName()});
        ASSERT_TRUE(check.waitForFinished(20000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                       << check.readAllStandardError().toStdString();
    }
}

TEST_F(FilesRunTest, SeveralTypesGiveATaggedListNamedForThem)
{
    Write("t/f", "abc");
    TFileRows rows = RunAll({Path("t")}, {htMD5, htSHA1});
    // Two types mean two hashes per file, so each line has to name its type.
    EXPECT_TRUE(filesoutput::NeedsTags(rows));
    int left = -1;
    const QByteArray text = filesoutput::ListText(rows, Path("t/CHECKSUMS"), left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(text, "MD5 (f) = " + Md5("abc").toUtf8() +
                        "\nSHA1 (f) = " + QCryptographicHash::hash("abc", QCryptographicHash::Sha1).toHex() + "\n");
    EXPECT_EQ(filesoutput::DefaultListName({htMD5, htSHA1}), "CHECKSUMS");
    // Each type's default list name has to map back to that same type.
    for (const THashTypeInfo& info : HashCatalogue()) {
        const QString name = filesoutput::DefaultListName({info.Type});
        EXPECT_EQ(checksumlist::TypeFromListName(name), info.Type) << name.toStdString();
    }
}

TEST_F(FilesRunTest, GenerateWritesEveryCompanionAndReportsTheOneThatCouldNotBeWritten)
{
    Write("g/a", "abc");
    Write("g/b", "bbb");
    // A folder where b's hash file would go: no user, root included, can write it.
    QDir().mkpath(Path("g/b.sha256"));
    TFileRows rows = RunAll({Path("g/a"), Path("g/b")});
    const std::vector<filesoutput::TWriteFailure> failures = filesoutput::GenerateHashFiles(rows, true, false);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].HashFile, Path("g/b.sha256"));
    EXPECT_FALSE(failures[0].Reason.isEmpty());
    EXPECT_EQ(ReadTestFile(Path("g/a.sha256")), Sha256("abc").toUtf8() + "  a\n");
    // A hash file that was written turns its row into a match filed from that file. The failed row
    // stays as it was.
    EXPECT_EQ(rows[0].Verdict, TVerdict::Match);
    EXPECT_EQ(rows[0].FiledFrom, Path("g/a.sha256"));
    EXPECT_EQ(rows[1].Verdict, TVerdict::NotAvailable);
    EXPECT_TRUE(rows[1].FiledFrom.isEmpty());
}

TEST(FilesModelTest, RowsComeInBatchesAndSortStablyWithSizesByNumber)
{
    TFilesModel model;
    int inserts = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    TFileRows rows;
    const auto add = [&rows](const char* file, qint64 size, THashType type) {
        TFileRow row;
        row.File = QLatin1String(file);
        row.Size = size;
        row.Type = type;
        rows.push_back(row);
    };
    add("b", 10, htMD5);
    add("b", 10, htSHA1);
    add("a", 9, htMD5);
    add("c", 100, htMD5);
    model.Append(rows);
    // The whole batch arrives with a single rowsInserted signal, and Append takes the rows out of
    // the vector.
    EXPECT_EQ(inserts, 1);
    EXPECT_TRUE(rows.empty());
    const auto order = [&model] {
        QStringList files;
        for (const TFileRow& row : model.Rows())
            files << row.File + GetHashNameFromHashType(row.Type);
        return files.join(QLatin1Char(' '));
    };
    model.Sort(TFilesModel::colFile, true);
    EXPECT_EQ(order(), "aMD5 bMD5 bSHA1 cMD5");
    model.Sort(TFilesModel::colSize, false);
    // Sizes are compared as numbers, so 100 comes before 10. The sort is stable, so bMD5 stays
    // before bSHA1.
    EXPECT_EQ(order(), "cMD5 bMD5 bSHA1 aMD5");
    // RowText joins every column with tabs, so there is one tab fewer than there are columns.
    EXPECT_EQ(model.RowText(0).count(QLatin1Char('\t')), TFilesModel::ColumnCount - 1);
}

} // namespace
