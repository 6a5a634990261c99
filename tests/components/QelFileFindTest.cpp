/*
 * Checks TQelFileFind, which walks one or more start folders for files matching
 * semicolon-separated name patterns, filters them by kind and optionally by content, and records
 * each path with its hit count. The fixture builds files in a temporary folder, and Search sets
 * the start folder and pattern, runs Execute on the calling thread and returns the paths relative
 * to that folder in the order found. Later tests cover filters applied after a search (backup
 * names and depth), a message language shared by every finder, and the threaded run: callbacks,
 * early stopping, errors and deleting a finder while its worker runs.
 */
#include "QelFileFind.h"
#include "QelTextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <ostream>

// Readable strings in failure messages.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

#include <sys/stat.h>

namespace {

// One finder per test, so settings made by earlier Search calls in the same test carry over to
// later ones; the temporary folder is removed with the fixture.
class QelFileFindTest : public ::testing::Test {
protected:
    QTemporaryDir Temp;
    QString Root;
    TQelFileFind Finder;

    void SetUp() override
    {
        ASSERT_TRUE(Temp.isValid());
        Root = Temp.path();
    }

    // Creates any missing parent folders first, then writes Content (empty by default) and returns
    // the absolute path; a failed open is reported with the path.
    QString Touch(const QString& Relative, const QByteArray& Content = QByteArray())
    {
        const QString Path = Root + u'/' + Relative;
        QDir().mkpath(QFileInfo(Path).absolutePath());
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
        File.write(Content);
        return Path;
    }

    QString MakeDir(const QString& Relative)
    {
        const QString Path = Root + u'/' + Relative;
        QDir().mkpath(Path);
        return Path;
    }

    // FilesFound relative to Root, in the order found.
    QStringList Found() const
    {
        // Each found path is assumed to lie under Root: "Root/sub/b.txt" loses Root and the slash
        // after it and becomes "sub/b.txt".
        QStringList Result;
        for (const QString& Path : Finder.FilesFound())
            Result.append(Path.mid(Root.size() + 1));
        return Result;
    }

    // Only the start folder and pattern are set here; recursion, kinds and match settings stay as
    // the test left them.
    QStringList Search(const QString& Pattern)
    {
        Finder.SetStartDir(Root);
        Finder.SetFilePattern(Pattern);
        Finder.Execute();
        return Found();
    }
};

// Callbacks call this to tell whether they run on the application's main thread or on the worker.
bool OnMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

// SetStartDir must drop the missing folder, the plain file and empty entries, and strip trailing
// slashes except on "/" itself, keeping the rest in their order. SetFilePattern drops empty
// entries in the same way.
TEST_F(QelFileFindTest, StartDirKeepsExistingFoldersWithoutTrailingSlash)
{
    const QString Data = MakeDir(u"Data"_qs);
    Finder.SetStartDir(Data + u"/;"_qs + Root + u"/Missing;/;;"_qs + Touch(u"file.txt"_qs));
    EXPECT_EQ(Finder.StartDir(), Data + u";/"_qs);
    Finder.SetFilePattern(u";a*;;*.txt;"_qs);
    EXPECT_EQ(Finder.FilePattern(), u"a*;*.txt"_qs);
}

// "setup.*" must not take "setup" (no dot), "Setup.md5" (case), "xsetup.md5" or the folder
// "setup.d".
TEST_F(QelFileFindTest, ListsTheSiblingsOfADataFile)
{
    for (const char* Name :
         {"setup.exe", "setup.exe.md5", "setup.md5", "setup", "Setup.md5", "xsetup.md5", "other.txt"})
        Touch(QString::fromUtf8(Name));
    MakeDir(u"setup.d"_qs);
    Finder.SetRecursive(false);
    Finder.SetMatchHitsCountEnabled(true); // ignored while content matching is off
    Finder.SetStartDir(Root);
    Finder.SetFilePattern(u"setup.*"_qs);
    QElapsedTimer Around;
    Around.start();
    Finder.Execute();
    const qint64 Outside = Around.elapsed();
    EXPECT_EQ(Finder.FilesFound(),
              (QStringList{Root + u"/setup.exe"_qs, Root + u"/setup.exe.md5"_qs, Root + u"/setup.md5"_qs}));
    // With content matching off, each file still gets a "0" hit entry, so the hit list stays as
    // long as the file list.
    EXPECT_EQ(Finder.MatchHitsCountList(), (QStringList{u"0"_qs, u"0"_qs, u"0"_qs}));
    EXPECT_EQ(Finder.MatchHitsCount(), 0);
    // The run's own time lies within the time measured around it.
    EXPECT_LE(Finder.ExecutionTime(), Outside);
}

TEST_F(QelFileFindTest, NamePatterns)
{
    for (const char* Name : {"a.txt", "ab.txt", "README", "notes.md"})
        Touch(QString::fromUtf8(Name));
    Finder.SetRecursive(false);
    struct TCase {
        const char* Pattern;
        QStringList Expected;
    };
    // Within one pattern the results come in byte order ("README" sorts before "a.txt"); the
    // patterns run in turn, so a file matching two patterns is listed twice.
    const TCase Cases[] = {
        {"*.*", {u"README"_qs, u"a.txt"_qs, u"ab.txt"_qs, u"notes.md"_qs}}, // even without a dot
        {"*", {u"README"_qs, u"a.txt"_qs, u"ab.txt"_qs, u"notes.md"_qs}},
        {"?.txt", {u"a.txt"_qs}},
        {"A*", {}}, // names are case-sensitive
        {"*.md;*.txt", {u"notes.md"_qs, u"a.txt"_qs, u"ab.txt"_qs}},
        {"a*;*.txt", {u"a.txt"_qs, u"ab.txt"_qs, u"a.txt"_qs, u"ab.txt"_qs}}, // once per pattern
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Search(QString::fromUtf8(Case.Pattern)), Case.Expected) << Case.Pattern;
}

TEST_F(QelFileFindTest, AttributeFilter)
{
    Touch(u"normal.txt"_qs);
    Touch(u".hidden.txt"_qs);
    MakeDir(u"sub"_qs);
    // A named pipe and a link to a missing target serve as the non-regular entries that ftSystem
    // is expected to include.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Root + u"/fifo"_qs).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Root + u"/nowhere"_qs, Root + u"/dangling"_qs));
    Finder.SetRecursive(false);
    struct TCase {
        TFileType FileType;
        QStringList Expected;
    };
    // Plain files are listed in every row; each other kind only adds entries, such as the dot file
    // for ftHidden and the folder for ftDirectory.
    const TCase Cases[] = {
        {{ftNormal}, {u"normal.txt"_qs}},
        {{ftNormal, ftHidden}, {u".hidden.txt"_qs, u"normal.txt"_qs}},
        {{ftDirectory}, {u"normal.txt"_qs, u"sub"_qs}},
        {{ftSystem}, {u"dangling"_qs, u"fifo"_qs, u"normal.txt"_qs}},
        {{ftReadOnly, ftArchive, ftVolumeID}, {u"normal.txt"_qs}},
    };
    for (const TCase& Case : Cases) {
        Finder.SetFileType(Case.FileType);
        EXPECT_EQ(Search(u"*"_qs), Case.Expected) << FileTypeMask(Case.FileType);
    }
    // ftNormal adds no bit, and the six other kinds together make 63.
    EXPECT_EQ(FileTypeMask({ftNormal}), 0);
    EXPECT_EQ(FileTypeMask({ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive}), 63);

    // Content matching never opens a FIFO (it would block) nor a dangling link.
    Finder.SetFileType({ftSystem});
    Finder.SetMatchEnabled(true);
    Finder.SetMatchString(u"x"_qs);
    // The FIFO and dangling link are skipped, and normal.txt is empty, so nothing contains "x" and
    // the list is empty.
    EXPECT_EQ(Search(u"*"_qs), QStringList());
}

TEST_F(QelFileFindTest, RecursiveWalk)
{
    Touch(u"a.txt"_qs);
    Touch(u"sub/b.txt"_qs);
    Touch(u"sub/deeper/c.txt"_qs);
    Touch(u".git/d.txt"_qs);
    // The link makes "sub/loop" lead back to Root; the walk must not follow it, or the results
    // would repeat without end.
    ASSERT_TRUE(QFile::link(Root, Root + u"/sub/loop"_qs)); // a link back to the top

    QStringList Visited;
    // The callback fires once per folder entered; Root itself is recorded as an empty string, and
    // ".git" is absent because hidden folders are skipped by default.
    Finder.SetOnChangeDirectory([&](QObject* Sender, const QString& Directory) {
        EXPECT_EQ(Sender, &Finder);
        Visited.append(Directory.mid(Root.size()));
    });
    EXPECT_EQ(Search(u"*.txt"_qs), (QStringList{u"a.txt"_qs, u"sub/b.txt"_qs, u"sub/deeper/c.txt"_qs}));
    EXPECT_EQ(Visited, (QStringList{QString(), u"/sub"_qs, u"/sub/deeper"_qs}));

    // Adding ftHidden to the folder kinds lets the walk enter ".git"; each folder's own files come
    // before its subfolders, and the subfolders go in byte order.
    Finder.SetDirType({ftDirectory, ftHidden});
    EXPECT_EQ(Search(u"*.txt"_qs),
              (QStringList{u"a.txt"_qs, u".git/d.txt"_qs, u"sub/b.txt"_qs, u"sub/deeper/c.txt"_qs}));

    Finder.SetRecursive(false);
    EXPECT_EQ(Search(u"*.txt"_qs), (QStringList{u"a.txt"_qs}));
}

TEST_F(QelFileFindTest, ContentMatching)
{
    Touch(u"one.txt"_qs, "needle needle\n");
    Touch(u"two.txt"_qs, "nothing\n");
    // Matching ignores case by default, so "NEEDLE" counts; bin.dat holds a non-ASCII byte but is
    // still searched until binary files are skipped.
    Touch(u"three;semi.txt"_qs, "NEEDLE\n"); // a ";" in the name must not split the path
    Touch(u"bin.dat"_qs, "needle\x80\n");
    Finder.SetRecursive(false);
    Finder.SetMatchEnabled(true);
    Finder.SetMatchString(u"needle"_qs);
    Finder.SetMatchHitsCountEnabled(true);
    EXPECT_EQ(Search(u"*"_qs), (QStringList{u"bin.dat"_qs, u"one.txt"_qs, u"three;semi.txt"_qs}));
    // Hits are counted per occurrence: one.txt holds "needle" twice, giving 1 + 2 + 1 = 4.
    EXPECT_EQ(Finder.MatchHitsCountList(), (QStringList{u"1"_qs, u"2"_qs, u"1"_qs}));
    EXPECT_EQ(Finder.MatchHitsCount(), 4);

    Finder.SetMatchSkipBinaryFile(true);
    Finder.SetMatchCaseSensitive(true);
    // Skipping binary files drops bin.dat, and matching case drops "NEEDLE", leaving one.txt with
    // 2 hits.
    EXPECT_EQ(Search(u"*"_qs), (QStringList{u"one.txt"_qs}));
    EXPECT_EQ(Finder.MatchHitsCount(), 2);

    Finder.SetMatchHitsCountEnabled(false);
    EXPECT_EQ(Search(u"*"_qs), (QStringList{u"one.txt"_qs}));
    EXPECT_EQ(Finder.MatchHitsCountList(), (QStringList{u"0"_qs}));

    Finder.SetMatchString(QString()); // no content pattern: every file is taken
    EXPECT_EQ(Search(u"*"_qs).size(), 4);
}

TEST_F(QelFileFindTest, UnreadableFileEndsTheSearchWithAnError)
{
    // Reading this file from its start fails, which is how the test forces a read error during
    // content matching.
    if (!QFileInfo(u"/proc/self/mem"_qs).isFile()) GTEST_SKIP() << "no /proc";
    Finder.SetRecursive(false);
    Finder.SetStartDir(u"/proc/self"_qs);
    Finder.SetFilePattern(u"mem"_qs);
    Finder.SetMatchEnabled(true);
    Finder.SetMatchString(u"x"_qs);
    EXPECT_THROW(Finder.Execute(), EQelFileError);
}

TEST_F(QelFileFindTest, BackupFilter)
{
    // Only a file name holding ".~" counts as a backup, so notes.~txt goes while "notes.txt~" and
    // a file under the "dir.~old" folder stay. Hits go from 3 + 1 + 1 = 5 down to 2.
    Touch(u"notes.~txt"_qs, "x x x");
    Touch(u"notes.txt~"_qs, "x");
    Touch(u"dir.~old/keep.txt"_qs, "x");
    Finder.SetMatchEnabled(true);
    Finder.SetMatchHitsCountEnabled(true);
    Finder.SetMatchString(u"x"_qs);
    EXPECT_EQ(Search(u"*"_qs), (QStringList{u"notes.txt~"_qs, u"notes.~txt"_qs, u"dir.~old/keep.txt"_qs}));
    EXPECT_EQ(Finder.MatchHitsCount(), 5);
    EXPECT_EQ(Finder.FilterFilesFoundBackup(), 1);
    EXPECT_EQ(Found(), (QStringList{u"notes.txt~"_qs, u"dir.~old/keep.txt"_qs}));
    EXPECT_EQ(Finder.MatchHitsCountList(), (QStringList{u"1"_qs, u"1"_qs}));
    EXPECT_EQ(Finder.MatchHitsCount(), 2);

    // A list set by hand need not have hit counts beside it.
    Finder.SetFilesFound({u"/a/b.~1"_qs, u"/a/c.~2"_qs, u"/a/d"_qs});
    EXPECT_EQ(Finder.FilterFilesFoundBackup(), 2);
    EXPECT_EQ(Finder.FilesFound(), (QStringList{u"/a/d"_qs}));
}

TEST_F(QelFileFindTest, DepthFilter)
{
    Touch(u"a.txt"_qs);
    Touch(u"sub/b.txt"_qs);
    Touch(u"sub/deeper/c.txt"_qs);
    struct TCase {
        int MinDepth;
        int MaxDepth;
        int Removed;
        QStringList Kept;
    };
    // Depth 0 means a file lying directly in the start folder; each row runs a fresh search, since
    // the filter removes entries from FilesFound and from the hit list alike.
    const TCase Cases[] = {
        {0, 0, 2, {u"a.txt"_qs}},
        {1, 1, 2, {u"sub/b.txt"_qs}},
        {1, 5, 1, {u"sub/b.txt"_qs, u"sub/deeper/c.txt"_qs}},
        {3, 5, 3, {}},
    };
    for (const TCase& Case : Cases) {
        Search(u"*.txt"_qs);
        EXPECT_EQ(Finder.FilterFilesFoundDepth(Case.MinDepth, Case.MaxDepth), Case.Removed);
        EXPECT_EQ(Found(), Case.Kept) << Case.MinDepth << ".." << Case.MaxDepth;
        EXPECT_EQ(Finder.MatchHitsCountList().size(), Case.Kept.size());
    }

    // Several start directories: depths count from the deepest folder they share. "a" and
    // "ab" share the top folder, although "ab" begins with the text of "a".
    Touch(u"a/f.txt"_qs);
    Touch(u"ab/g.txt"_qs);
    Touch(u"ab/h/i.txt"_qs);
    // The two start folders share Root, so f.txt and g.txt lie at depth 1 and "ab/h/i.txt" at
    // depth 2, which the filter removes.
    Finder.SetStartDir(Root + u"/a;"_qs + Root + u"/ab"_qs);
    Finder.SetFilePattern(u"*.txt"_qs);
    Finder.Execute();
    EXPECT_EQ(Finder.FilterFilesFoundDepth(1, 1), 1);
    EXPECT_EQ(Found(), (QStringList{u"a/f.txt"_qs, u"ab/g.txt"_qs}));

    // Both starts find "sub/deeper/c.txt", one through "sub" and one directly; measured from the
    // shared "sub" folder both copies are at depth 1 and go, leaving only b.txt at depth 0.
    Finder.SetStartDir(Root + u"/sub;"_qs + Root + u"/sub/deeper"_qs);
    Finder.Execute();
    EXPECT_EQ(Finder.FilterFilesFoundDepth(0, 0), 2); // both deeper copies of c.txt
    EXPECT_EQ(Found(), (QStringList{u"sub/b.txt"_qs}));
}

TEST_F(QelFileFindTest, LanguageOfTheMessageIsSharedByAllFinders)
{
    TQelFileFind Other;
    // The language is kept per finder, yet TooManyFilesMessage follows whichever finder set one
    // last.
    Other.SetLangType(ltFrench);
    EXPECT_EQ(TQelFileFind::TooManyFilesMessage(), u"Trop de fichiers"_qs);
    Finder.SetLangType(ltEnglish);
    EXPECT_EQ(TQelFileFind::TooManyFilesMessage(), u"Too many files"_qs);
    EXPECT_EQ(Other.LangType(), ltFrench);
    const EQelFileFindOutOfResources Error(TQelFileFind::TooManyFilesMessage());
    // The out-of-resources error must give its message through the base class.
    const EQelFileFind& Base = Error;
    EXPECT_EQ(Base.Message(), u"Too many files"_qs);
}

TEST_F(QelFileFindTest, ThreadedSearchReportsOnTheMainThread)
{
    Touch(u"a.txt"_qs);
    Touch(u"sub/b.txt"_qs);
    Touch(u"sub/c.md"_qs, "needle");
    Finder.SetStartDir(Root);
    Finder.SetFilePattern(u"*.txt;*.md"_qs);
    Finder.Execute();
    const QStringList Expected = Finder.FilesFound();
    ASSERT_EQ(Expected.size(), 3);

    // The folder callback runs on the worker thread, so its counter is atomic; the end callback is
    // expected on the main thread.
    QAtomicInt ChangesOffMainThread = 0;
    int Terminations = 0;
    bool TerminatedOnMainThread = false;
    Finder.SetOnChangeDirectory([&](QObject*, const QString&) {
        if (!OnMainThread()) ChangesOffMainThread.fetchAndAddRelaxed(1);
    });
    Finder.SetOnTerminate([&](QObject* Sender) {
        EXPECT_EQ(Sender, &Finder);
        TerminatedOnMainThread = OnMainThread();
        ++Terminations;
    });
    Finder.SetThreadPriority(QThread::IdlePriority);
    Finder.ThreadExecute();
    // No events have been processed yet, so the end cannot have been delivered and the finder must
    // still report itself running.
    EXPECT_TRUE(Finder.Running());
    // qWaitFor runs the event loop, which lets the queued end notification reach the main thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Terminations > 0; }, 60000));
    EXPECT_EQ(Terminations, 1);
    EXPECT_TRUE(TerminatedOnMainThread);
    EXPECT_FALSE(Finder.Running());
    EXPECT_EQ(ChangesOffMainThread.loadRelaxed(), 2 * 2); // two folders, two patterns
    EXPECT_EQ(Finder.FilesFound(), Expected);
    EXPECT_EQ(Finder.MatchHitsCountList(), (QStringList{u"0"_qs, u"0"_qs, u"0"_qs}));

    // With content matching, the hit total arrives with the end notification.
    Finder.SetMatchEnabled(true);
    Finder.SetMatchHitsCountEnabled(true);
    Finder.SetMatchString(u"needle"_qs);
    Finder.ThreadExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Terminations == 2; }, 60000));
    EXPECT_EQ(Found(), (QStringList{u"sub/c.md"_qs}));
    EXPECT_EQ(Finder.MatchHitsCount(), 1);
}

TEST_F(QelFileFindTest, ThreadedSearchStoppedEarlyEndsCleanly)
{
    for (int I = 0; I < 50; ++I)
        Touch(QStringLiteral("f%1.txt").arg(I));
    QSemaphore Entered;
    QSemaphore Resume;
    // The callback tells the test the worker has arrived, then blocks it until Resume is released,
    // so the worker is paused at a known point.
    Finder.SetOnChangeDirectory([&](QObject*, const QString&) {
        Entered.release();
        Resume.acquire();
    });
    bool Terminated = false;
    bool TerminatedOnMainThread = false;
    Finder.SetOnTerminate([&](QObject*) {
        Terminated = true;
        TerminatedOnMainThread = OnMainThread();
    });
    Finder.SetStartDir(Root);
    Finder.SetFilePattern(u"*.txt"_qs);
    QElapsedTimer Around;
    Around.start();
    Finder.ThreadExecute();
    Entered.acquire(); // the worker is inside the first folder

    // A second search cannot start while the worker drives the shared matcher.
    EXPECT_THROW(Finder.ThreadExecute(), EQelFileFind);
    EXPECT_THROW(Finder.Execute(), EQelFileFind);

    // The stop is requested while the worker is still paused; the 100 permits then let it pass any
    // further folder callbacks and end.
    Finder.ThreadTerminate();
    Resume.release(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Terminated; }, 60000));
    EXPECT_TRUE(TerminatedOnMainThread);
    // Stopped inside the folder, at most one of the 50 files may be kept, and the hit list must
    // still match the file list's length.
    EXPECT_LE(Finder.FilesFound().size(), 1);
    EXPECT_EQ(Finder.MatchHitsCountList().size(), Finder.FilesFound().size());
    // A stopped run still records its time, within the time measured around it.
    EXPECT_LE(Finder.ExecutionTime(), Around.elapsed());

    // The finder is usable again afterwards.
    Finder.SetOnChangeDirectory(nullptr);
    Finder.Execute();
    EXPECT_EQ(Finder.FilesFound().size(), 50);
}

TEST_F(QelFileFindTest, ThreadedSearchErrorStillReportsTheEnd)
{
    if (!QFileInfo(u"/proc/self/mem"_qs).isFile()) GTEST_SKIP() << "no /proc";
    bool Terminated = false;
    Finder.SetOnTerminate([&](QObject*) { Terminated = true; });
    Finder.SetRecursive(false);
    Finder.SetStartDir(u"/proc/self"_qs);
    Finder.SetFilePattern(u"mem"_qs);
    Finder.SetMatchEnabled(true);
    Finder.SetMatchString(u"x"_qs);
    Finder.ThreadExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Terminated; }, 60000));
    // A read error on the worker must still send the end notification, and no file is recorded.
    EXPECT_TRUE(Finder.FilesFound().isEmpty());
}

TEST(QelFileFindLifetime, DestroyingTheFinderStopsItsWorker)
{
    QTemporaryDir Temp;
    // Root plus 20 folders with a subfolder each make 41 folders, well below the 1000 permits
    // released later.
    for (int I = 0; I < 20; ++I)
        QDir().mkpath(Temp.filePath(QStringLiteral("d%1/e").arg(I)));
    QSemaphore Entered;
    QSemaphore Resume;
    bool Terminated = false;
    auto* Finder = new TQelFileFind;
    Finder->SetOnChangeDirectory([&](QObject*, const QString&) {
        Entered.release();
        Resume.acquire();
    });
    Finder->SetOnTerminate([&](QObject*) { Terminated = true; });
    Finder->SetStartDir(Temp.path());
    Finder->SetFilePattern(u"*"_qs);
    Finder->ThreadExecute();
    Entered.acquire();
    Resume.release(1000); // let every later folder through
    // After the finder is deleted, its end notification must never arrive, which the event loop
    // run below confirms.
    delete Finder;        // waits for the worker, which is asked to stop
    QCoreApplication::processEvents();
    EXPECT_FALSE(Terminated);
}
