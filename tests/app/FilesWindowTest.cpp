// The files window: several names on the command line or a dropped folder open it with a row per
// file and type, Cancel stops it, the checksum list it saves checks OK with sha256sum -c, and
// Generate Hash Files reports the one hash file it could not write.
#include "FormsFixture.h"

#include "FilesWindow.h"
#include "QelListView.h"

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds on FormsTest: form1, Start, Stop, Write, Path, Read, Then, Messages and AnswerYes all
// come from it.
class FilesFormsTest : public FormsTest {
protected:
    static QString Sha256(const QByteArray& Data) { return Hex(Data, QCryptographicHash::Sha256); }

    // Only SHA-256 is computed from now on.
    void SelectSha256Only()
    {
        // Unchecks every type, then checks exactly one entry named "SHA256". The ASSERT ends only
        // this helper, not the test that calls it.
        form2->HashTypesUncheckAllClick();
        const QList<QListWidgetItem*> items = form2->HashTypesCheckListBox->findItems("SHA256", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        items.first()->setCheckState(Qt::Checked);
    }

    // Returns null when no files window was opened. Otherwise it waits up to 20 s for the run to
    // end; a timeout is recorded as a failure but the window is still returned.
    TFilesWindow* FinishedWindow()
    {
        auto* window = form1->findChild<TFilesWindow*>();
        if (!window) return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([window] { return !window->Running(); }, 20000));
        return window;
    }

    // "file type verdict" per row, as the window shows them.
    static QStringList Verdicts(TFilesWindow& Window)
    {
        // Cells are joined with a space, so an empty type shows as two spaces, e.g. "d.iso  N/A".
        QStringList lines;
        const TFilesModel& model = Window.Model();
        for (int row = 0; row < model.rowCount(); ++row)
            lines << QStringList{model.index(row, TFilesModel::colFile).data().toString(),
                                 model.index(row, TFilesModel::colType).data().toString(),
                                 model.index(row, TFilesModel::colMismatch).data().toString()}
                         .join(' ');
        return lines;
    }

    // Queues the dialog's answer through Then, before the click that opens it. Offered gets the
    // folder plus the first preselected name, read before File replaces the selection.
    void AnswerSaveDialog(const QString& File, QString* Offered = nullptr)
    {
        Then([File, Offered](QDialog& dialog) {
            auto& save = dynamic_cast<QFileDialog&>(dialog);
            if (Offered)
                *Offered = save.directory().absolutePath() + '/' + save.selectedFiles().value(0).section('/', -1);
            save.selectFile(File);
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(FilesFormsTest, SeveralNamesOnTheCommandLineOpenTheFilesWindowAndOneNameKeepsTheMainWindow)
{
    const QString a = Write("a.iso", "abc");
    const QString b = Write("b.iso", "xyz");
    Write("dir/c.bin", "ccc");
    // Filed in a companion: the main window's rule, in the main window's case.
    Write("a.iso.md5", Hex("abc", QCryptographicHash::Md5).toLower().toUtf8() + "  a.iso\n");
    Start({a, b, Path("dir")});
    TFilesWindow* window = FinishedWindow();
    ASSERT_TRUE(window);
    // Rows run per file, then per type. Only a.iso's MD5 has a filed hash; its "No" means no
    // mismatch, and the other eight rows are N/A.
    EXPECT_EQ(Verdicts(*window),
              (QStringList{"a.iso CRC32 N/A", "a.iso MD5 No", "a.iso SHA1 N/A", "b.iso CRC32 N/A", "b.iso MD5 N/A",
                           "b.iso SHA1 N/A", "dir/c.bin CRC32 N/A", "dir/c.bin MD5 N/A", "dir/c.bin SHA1 N/A"}));
    EXPECT_EQ(window->Model().Row(1).Computed, Hex("abc", QCryptographicHash::Md5));
    EXPECT_EQ(window->Model().index(0, TFilesModel::colSize).data().toString(), "3");
    EXPECT_TRUE(form1->FileButtonedEdit->text().isEmpty());
    // 3 files, 9 rows: 1 match and the 8 N/A rows.
    EXPECT_EQ(window->SummaryLabel->text(), "3 files, 1 match, 8 without a filed hash");
    EXPECT_EQ(window->ProgressBar->value(), 100);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    Stop();

    // One name is computed in the main window, as it always was.
    Start({a});
    EXPECT_FALSE(form1->findChild<TFilesWindow*>());
    EXPECT_EQ(form1->FileButtonedEdit->text(), a);
    // With one name, the main window computes the three types that the rows above show (CRC32,
    // MD5, SHA1).
    EXPECT_EQ(form1->Results().Count(), 3);
}

TEST_F(FilesFormsTest, SeveralFilesPickedInTheOpenDialogOpenTheFilesWindow)
{
    Write("pick/a.iso", "abc");
    Write("pick/b.iso", "xyz");
    Start();
    SelectSha256Only();
    // The answer is queued before the click that opens the dialog.
    Then([&](QDialog& dialog) {
        auto& open = dynamic_cast<QFileDialog&>(dialog);
        EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFiles);
        open.setDirectory(Path("pick"));
        // Quoted names in one selection pick both files; the dialog must allow several existing
        // files.
        open.selectFile("\"a.iso\" \"b.iso\"");
        return int(QDialog::Accepted);
    });
    form1->FileButtonedEditRightButtonClick();
    TFilesWindow* window = FinishedWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(Verdicts(*window), (QStringList{"a.iso SHA256 N/A", "b.iso SHA256 N/A"}));
    EXPECT_TRUE(form1->FileButtonedEdit->text().isEmpty());
}

TEST_F(FilesFormsTest, ADroppedFolderShowsCompanionsListEntriesAndUnreadableEntries)
{
    Write("rel/a.iso", "abc");
    Write("rel/a.iso.sha256", Sha256("abc").toUtf8() + "  a.iso\n");
    Write("rel/b.iso", "bbb");
    Write("rel/c.iso", "ccc");
    // b's hash is correct (lowercased). c gets 64 zeros, so only c mismatches. a has its own
    // companion, so its verdict is "No".
    Write("rel/SHA256SUMS", (Sha256("bbb").toLower() + "  b.iso\n" + QString(64, '0') + "  c.iso\n").toUtf8());
    // A dangling symlink and a file with no permissions become rows with an empty type and a
    // reason in place of the filed-from path.
    ASSERT_EQ(::symlink("gone", Path("rel/d.iso").toUtf8().constData()), 0);
    const QString locked = Write("rel/e.iso", "eee");
    ::chmod(locked.toUtf8().constData(), 0);
    // Root can read a mode-0 file, so e.iso is hashed and its reason is not checked.
    const bool root = ::geteuid() == 0; // root reads it all the same
    Start();
    SelectSha256Only();
    form1->Workbench().ResolveDrop({Path("rel")});
    TFilesWindow* window = FinishedWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(Verdicts(*window), (QStringList{"a.iso SHA256 No", "b.iso SHA256 No", "c.iso SHA256 Yes", "d.iso  N/A",
                                              root ? "e.iso SHA256 N/A" : "e.iso  N/A"}));
    const TFilesModel& model = window->Model();
    EXPECT_EQ(model.index(1, TFilesModel::colFiledFrom).data().toString(), Path("rel/SHA256SUMS"));
    EXPECT_EQ(model.index(3, TFilesModel::colFiledFrom).data().toString(), "A symbolic link to nothing");
    if (!root) {
        EXPECT_EQ(model.index(4, TFilesModel::colFiledFrom).data().toString(), "Permission denied");
    }

    // Sorted by the verdict column, the one mismatch comes first; copying takes the row's cells.
    window->FileList->Sort(TFilesModel::colMismatch, false);
    EXPECT_EQ(Verdicts(*window).first(), "c.iso SHA256 Yes");
    window->FileList->selectionModel()->select(model.index(0, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    window->CopyRowsAction->trigger();
    // Copied cells are tab-separated: file, size, type, computed hash, then more.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("c.iso\t3\tSHA256\t" + Sha256("ccc") + "\t"));

    // A double-click opens the file in the main window.
    const QPoint at = window->FileList->visualRect(model.index(0, TFilesModel::colType)).center();
    // A click first selects the row the double-click then acts on.
    QTest::mouseClick(window->FileList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window->FileList->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form1->FileButtonedEdit->text(), Path("rel/c.iso"));
    // The main window takes c's filed hash from SHA256SUMS, the 64 zeros, and shows the mismatch.
    EXPECT_EQ(Rows(), QStringList{"SHA256 " + Sha256("ccc") + " " + QString(64, '0') + " Yes"});
}

TEST_F(FilesFormsTest, CancelStopsTheRunAtOnceAndEscapeClosesTheWindow)
{
    const QString big = Path("big.img");
    const int fd = ::open(big.toUtf8().constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // 64 GiB that reads as zeros, so hashing it cannot finish before Cancel.
    ASSERT_EQ(::ftruncate(fd, qint64(64) << 30), 0); // sparse: long to read, nothing on the disk
    ::close(fd);
    Write("small", "abc");
    Start();
    SelectSha256Only();
    form1->ShowFiles({big, Path("small")});
    auto* window = form1->findChild<TFilesWindow*>();
    ASSERT_TRUE(window);
    // Waits until hashing has begun, so Cancel lands mid-run while Save is disabled.
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->Run().Progress().BytesDone > 0; }, 20000));
    EXPECT_TRUE(window->Running());
    EXPECT_FALSE(window->SaveListButton->isEnabled());
    window->CancelButton->click();
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->Running(); }, 20000));
    EXPECT_TRUE(window->Cancelled());
    EXPECT_TRUE(window->SummaryLabel->text().startsWith("Cancelled after"))
        << window->SummaryLabel->text().toStdString();
    // The big file was cut off before it finished, so no row of it was kept.
    for (const TFileRow& row : window->Model().Rows())
        EXPECT_NE(row.Path, big);
    EXPECT_EQ(window->CancelButton->text(), "Close");

    QPointer<TFilesWindow> closing(window);
    QTest::keyClick(window, Qt::Key_Escape);
    // QPointer becomes null once the window is deleted, which shows Escape closed and destroyed
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&closing] { return closing.isNull(); }));
}

TEST_F(FilesFormsTest, TheSavedListChecksOkWithSha256sumAndReplacingIsAsked)
{
    Write("rel/a b.iso", "abc");
    // A backslash in the name makes sha256sum's escaped form necessary.
    Write("rel/sub/c\\d.bin", "xyz");
    const QString unreadable = Path("rel/gone");
    ASSERT_EQ(::symlink("nowhere", unreadable.toUtf8().constData()), 0);
    Start();
    SelectSha256Only();
    form1->ShowFiles({Path("rel")});
    TFilesWindow* window = FinishedWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->SaveListButton->isEnabled());

    const QString list = Path("rel/SHA256SUMS");
    QString offered;
    AnswerSaveDialog(list, &offered);
    window->SaveListButton->click();
    // The offered path is the files' common folder plus SHA256SUMS.
    EXPECT_EQ(offered, QDir::cleanPath(list)); // in the common folder, named for the type
    // The row without a hash is left out, after a question.
    ASSERT_EQ(Messages.size(), 1);
    // The dangling "gone" link is the one row without a hash; the question about it is answered by
    // the fixture.
    EXPECT_TRUE(Messages[0].contains("1 of the rows have no computed hash")) << Messages[0].toStdString();
    const QByteArray text = Read(list);
    // In sha256sum's form a name with a backslash gets it doubled and its line starts with "\",
    // while the space in "a b.iso" stays as it is.
    EXPECT_EQ(text, Sha256("abc").toLower().toUtf8() + "  a b.iso\n\\" + Sha256("xyz").toLower().toUtf8() +
                        "  sub/c\\\\d.bin\n");

    // Saving again asks before the list is replaced; No leaves it as it was.
    Messages.clear();
    // The replace question is now answered No.
    AnswerYes = false;
    Write("rel/a b.iso", "changed");
    AnswerSaveDialog(list);
    window->SaveListButton->click();
    EXPECT_EQ(Messages.size(), 1);
    // The list is unchanged after the No, even though a b.iso's content changed.
    EXPECT_EQ(Read(list), text);

    const QString sha256sum = QStandardPaths::findExecutable("sha256sum");
    if (sha256sum.isEmpty()) GTEST_SKIP() << "sha256sum is not installed";
    // The original content is restored so sha256sum's check matches the saved hash.
    Write("rel/a b.iso", "abc");
    QProcess check;
    check.setWorkingDirectory(Path("rel"));
    // --strict makes any badly formed line fail the check, so exit code 0 also vouches for the
    // format.
    check.start(sha256sum, {"-c", "--strict", "SHA256SUMS"});
    ASSERT_TRUE(check.waitForFinished(20000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

TEST_F(FilesFormsTest, GenerateHashFilesAsksOnceAndListsTheOneThatCouldNotBeWritten)
{
    const QString a = Write("g/a", "abc");
    Write("g/b", "bbb");
    // A folder with the hash file's name makes b's write fail whoever runs the test.
    QDir().mkpath(Path("g/b.sha256")); // in the way of b's hash file, for root as for anyone
    Start();
    SelectSha256Only();
    form1->ShowFiles({a, Path("g/b")});
    TFilesWindow* window = FinishedWindow();
    ASSERT_TRUE(window);
    window->GenerateButton->click();
    // One confirmation and one error report.
    ASSERT_EQ(Messages.size(), 2) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains("Write 2 hash files")) << Messages[0].toStdString();
    // Each failure on a line of its own, with the file and the reason.
    EXPECT_TRUE(Messages[1].startsWith("Error: 1 of 2 hash files were written. These could not be:"))
        << Messages[1].toStdString();
    EXPECT_TRUE(Messages[1].endsWith(Path("g/b.sha256") + ": Not a regular file")) << Messages[1].toStdString();
    EXPECT_EQ(Read(a + ".sha256"), Sha256("abc").toUtf8() + "  a\n");
    // After writing, a's row is matched against its new hash file; b has none, so it stays N/A.
    EXPECT_EQ(Verdicts(*window), (QStringList{"a SHA256 No", "b SHA256 N/A"}));
    EXPECT_EQ(window->Model().Row(0).FiledFrom, a + ".sha256");
}

} // namespace
