// Checksum lists in the desktop program: a list handed over offers its files and "Check All",
// the list window checks every entry and opens one on a double-click, and "Compare with
// Clipboard" matches a pasted hash against the computed ones.
#include "FormsFixture.h"

#include "ListCheckWindow.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ListFormsTest : public FormsTest {
protected:
    QString Sha256(const QByteArray& Data) { return Hex(Data, QCryptographicHash::Sha256); }

    // Answers the next Select File dialog: records what it offers, then presses Button (or picks Name).
    void AnswerChooser(QStringList& Offered, const QString& Name, bool CheckAll = false)
    {
        Then([&Offered, Name, CheckAll](QDialog& dialog) {
            auto& chooser = dynamic_cast<TForm3&>(dialog);
            EXPECT_FALSE(chooser.CheckAllButton->isHidden());
            for (int i = 0; i < chooser.ListBox1->count(); ++i)
                Offered << chooser.ListBox1->item(i)->text();
            if (CheckAll) {
                chooser.CheckAllButton->click();
                return chooser.result();
            }
            const QList<QListWidgetItem*> found = chooser.ListBox1->findItems(Name, Qt::MatchExactly);
            if (found.isEmpty()) return int(QDialog::Rejected);
            chooser.ListBox1->setCurrentItem(found.first());
            return int(QDialog::Accepted);
        });
    }

    TListCheckWindow* FinishedListWindow()
    {
        auto* window = form1->findChild<TListCheckWindow*>();
        if (!window) return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([window] { return !window->Running(); }, 20000));
        return window;
    }

    static QStringList Verdicts(TListCheckWindow& Window)
    {
        QStringList verdicts;
        const TListCheckModel& model = Window.Model();
        for (int row = 0; row < model.rowCount(); ++row)
            verdicts << model.index(row, TListCheckModel::colName).data().toString() + " " +
                            model.index(row, TListCheckModel::colVerdict).data().toString();
        return verdicts;
    }
};

TEST_F(ListFormsTest, AListOffersItsFilesAndTheChosenOneIsFiledFromIt)
{
    const QString a = Write(QStringLiteral("dl/a.iso"), "abc");
    Write(QStringLiteral("dl/sub/b.iso"), "xyz");
    // A companion that disagrees: the list the user opened the file from comes first.
    Write(QStringLiteral("dl/a.iso.sha256"), QByteArray(64, '0'));
    const QString sums = Write(QStringLiteral("dl/SHA256SUMS"),
                               (Sha256("abc").toLower() + "  a.iso\n" + Sha256("xyz") + " *sub/b.iso\n").toUtf8());
    Start();

    QStringList offered;
    AnswerChooser(offered, QStringLiteral("a.iso"));
    form1->Workbench().ResolveDrop({sums});
    EXPECT_EQ(offered, (QStringList{"a.iso", "sub/b.iso"}));
    EXPECT_EQ(form1->FileButtonedEdit->text(), a);
    // Only the list's type is computed, as for a manifest.
    EXPECT_EQ(Rows(), QStringList{"SHA256 " + Sha256("abc") + " " + Sha256("abc") + " No"});
    EXPECT_EQ(form1->Results().Row(0).FiledFrom, sums);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Cancelling the chooser does nothing; a list without a single checksum line says so.
    offered.clear();
    AnswerChooser(offered, QStringLiteral("none"));
    form1->Workbench().ResolveDrop({sums});
    EXPECT_EQ(form1->FileButtonedEdit->text(), a);
    const QString empty = Write(QStringLiteral("dl/MD5SUMS"), "# nothing here\n");
    form1->Workbench().ResolveDrop({empty});
    EXPECT_EQ(Messages, QStringList{"Error: No properly formatted checksum lines were found in \"" + empty + "\"."});
}

TEST_F(ListFormsTest, AHashFileOrListIsResolvedTheSameWayByEveryRoute)
{
    const QString a = Write(QStringLiteral("dl/a.iso"), "abc");
    const QString sha512 = Hex("abc", QCryptographicHash::Sha512);
    const QString md5 = Hex("abc", QCryptographicHash::Md5);
    const QString hashFile = Write(QStringLiteral("dl/a.iso.sha512"), (sha512.toLower() + "  a.iso\r\n").toUtf8());
    Write(QStringLiteral("dl/a.iso.md5"), (md5 + "  a.iso\r\n").toUtf8());
    const QString sums = Write(QStringLiteral("dl/SHA256SUMS"), (Sha256("abc").toLower() + "  a.iso\n").toUtf8());
    Start();
    const QStringList good{"SHA512 " + sha512 + " " + sha512 + " No"};
    const auto answerOpenDialog = [this](const QString& file) {
        Then([file](QDialog& dialog) {
            dynamic_cast<QFileDialog&>(dialog).selectFile(file);
            return QDialog::Accepted;
        });
    };

    // The hash file computes its data file for its own type: no false alarm from the data file's
    // other companions compared with the hash file's own digest.
    answerOpenDialog(hashFile);
    form1->FileButtonedEditRightButtonClick();
    EXPECT_EQ(form1->FileButtonedEdit->text(), a);
    EXPECT_EQ(Rows(), good);
    form1->FileButtonedEdit->setText(hashFile);
    form1->ComputeButtonClick();
    EXPECT_EQ(form1->FileButtonedEdit->text(), a);
    EXPECT_EQ(Rows(), good);

    // A list offers its files, whether picked in the Open dialog or typed.
    QStringList offered;
    answerOpenDialog(sums);
    AnswerChooser(offered, QStringLiteral("a.iso"));
    form1->FileButtonedEditRightButtonClick();
    EXPECT_EQ(offered, QStringList{"a.iso"});
    offered.clear();
    AnswerChooser(offered, QStringLiteral("a.iso"));
    form1->FileButtonedEdit->setText(sums);
    form1->ComputeButtonClick();
    EXPECT_EQ(offered, QStringList{"a.iso"});
    EXPECT_EQ(Rows(), QStringList{"SHA256 " + Sha256("abc") + " " + Sha256("abc") + " No"});
    EXPECT_TRUE(steps.empty());

    // A data file typed in the box is computed itself, as always.
    form1->FileButtonedEdit->setText(a);
    form1->ComputeButtonClick();
    EXPECT_EQ(form1->Results().Count(), 3);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ListFormsTest, CheckAllShowsEveryVerdictAndOpensAnEntryOnADoubleClick)
{
    Write(QStringLiteral("dl/good.iso"), "abc");
    Write(QStringLiteral("dl/bad.iso"), "xyz");
    const QString sums = Write(QStringLiteral("dl/CHECKSUM"),
                               ("SHA256 (good.iso) = " + Sha256("abc") + "\nMD5 (bad.iso) = " + QString(32, u'0') +
                                "\nSHA1 (gone.iso) = " + QString(40, u'0') + "\nnot a checksum line\n")
                                   .toUtf8());
    Start();
    QStringList offered;
    AnswerChooser(offered, {}, true);
    form1->Workbench().ResolveDrop({sums});
    TListCheckWindow* window = FinishedListWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "CHECKSUM - Check All");
    EXPECT_EQ(Verdicts(*window), (QStringList{"good.iso OK", "bad.iso FAILED", "gone.iso MISSING"}));
    EXPECT_EQ(window->SummaryLabel->text(), "1 file OK, 1 FAILED, 1 missing, 1 line improperly formatted");
    EXPECT_EQ(window->ProgressBar->value(), 100);
    // The main list's colours: red for a mismatch, grey for a hash that could not be compared.
    const TListCheckModel& model = window->Model();
    EXPECT_EQ(model.index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model.index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(model.index(0, TListCheckModel::colVerdict).data(Qt::DecorationRole).value<QIcon>().isNull());

    // A double-click opens the entry in the main window, filed from the list.
    const QModelIndex bad = model.index(1, 0);
    window->EntryList->scrollTo(bad);
    const QPoint at = window->EntryList->visualRect(bad).center();
    QTest::mouseClick(window->EntryList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window->EntryList->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Rows(), QStringList{"MD5 " + Hex("xyz", QCryptographicHash::Md5) + " " + QString(32, u'0') + " Yes"});

    // A header click sorts: the FAILED row first by the verdict, in reverse.
    window->EntryList->sortByColumn(TListCheckModel::colVerdict, Qt::AscendingOrder);
    EXPECT_EQ(Verdicts(*window), (QStringList{"bad.iso FAILED", "gone.iso MISSING", "good.iso OK"}));

    // Once the check is over, the button closes the window.
    EXPECT_EQ(window->CancelButton->text(), "Close");
    QPointer<TListCheckWindow> closing(window);
    window->CancelButton->click();
    EXPECT_TRUE(QTest::qWaitFor([&closing] { return closing.isNull(); }));
}

TEST_F(ListFormsTest, CancelStopsTheCheckAndSaysSo)
{
    Write(QStringLiteral("first.bin"), "abc");
    const QString fifo = Path(QStringLiteral("pipe.bin"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR); // keeps the read waiting
    const QString sums = Write(QStringLiteral("MD5SUMS"), (Hex("abc", QCryptographicHash::Md5) + "  first.bin\n" +
                                                           Hex("abc", QCryptographicHash::Md5) + "  pipe.bin\n")
                                                              .toUtf8());
    Start();
    form1->ShowListCheck(sums, checksumlist::Read(sums));
    auto* window = form1->findChild<TListCheckWindow*>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->Model().Result(0).has_value(); }));
    EXPECT_TRUE(window->Running());
    window->CancelButton->click();
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->Running(); }));
    ::close(writer);
    EXPECT_EQ(window->SummaryLabel->text(), "Cancelled after 1 file OK");
    EXPECT_EQ(Verdicts(*window), (QStringList{"first.bin OK", "pipe.bin "}));

    // Escape closes the window, as any window of the desktop.
    QPointer<TListCheckWindow> closing(window);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&closing] { return closing.isNull(); }));
}

TEST_F(ListFormsTest, VerdictsShowAsTheirFilesFinishBehindASlowFirstEntry)
{
    // The first entry waits for ever; the others finish meanwhile and show at once, the count
    // agrees with the verdicts shown, and Cancel keeps them.
    const QString fifo = Path(QStringLiteral("pipe.bin"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR);
    QByteArray list = Hex("abc", QCryptographicHash::Md5).toUtf8() + "  pipe.bin\n";
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        Write(QString::fromLatin1(name), "abc");
        list += Hex("abc", QCryptographicHash::Md5).toUtf8() + "  " + name + "\n";
    }
    const QString sums = Write(QStringLiteral("MD5SUMS"), list);
    Start();
    form1->ShowListCheck(sums, checksumlist::Read(sums));
    auto* window = form1->findChild<TListCheckWindow*>();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->SummaryLabel->text() == "3 files OK"; }, 20000))
        << window->SummaryLabel->text().toStdString();
    EXPECT_TRUE(window->Running());
    EXPECT_TRUE(window->ProgressLabel->text().startsWith("3 of 4 files"))
        << window->ProgressLabel->text().toStdString();
    EXPECT_EQ(Verdicts(*window), (QStringList{"pipe.bin ", "a.bin OK", "b.bin OK", "c.bin OK"}));
    window->CancelButton->click();
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->Running(); }));
    ::close(writer);
    EXPECT_EQ(window->SummaryLabel->text(), "Cancelled after 3 files OK");
    EXPECT_EQ(Verdicts(*window), (QStringList{"pipe.bin ", "a.bin OK", "b.bin OK", "c.bin OK"}));
    EXPECT_TRUE(window->ProgressLabel->text().startsWith("3 of 4 files"))
        << window->ProgressLabel->text().toStdString();
}

TEST_F(ListFormsTest, CompareWithClipboardMarksTheMatchingRowOrNamesWhatItComparedWith)
{
    const QString data = Write(QStringLiteral("data.bin"), "abc");
    Start();
    form1->FileButtonedEdit->setText(data);
    form1->ComputeButton->click();
    const QString md5 = Hex("abc", QCryptographicHash::Md5);
    QClipboard* clipboard = QGuiApplication::clipboard();

    // Blanks trimmed, any letter case; only the matching row changes, and no file is written.
    clipboard->setText("  " + md5.toLower() + "\n");
    form1->PopupMenu1Popup();
    ASSERT_TRUE(form1->CompareWithClipboard1->isEnabled());
    form1->CompareWithClipboard1->trigger();
    EXPECT_EQ(Rows(), (QStringList{"CRC32 352441C2  N/A", "MD5 " + md5 + " " + md5 + " No",
                                   "SHA1 " + Hex("abc", QCryptographicHash::Sha1) + "  N/A"}));
    EXPECT_EQ(form1->Results().Row(RowOf("MD5")).FiledFrom, "the clipboard");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.bin"});
    EXPECT_TRUE(Messages.isEmpty());

    clipboard->setText(QString(40, u'a'));
    form1->CompareWithClipboard1->trigger();
    clipboard->setText(QStringLiteral("0123"));
    form1->CompareWithClipboard1->trigger();
    // Text that is no hash at all is not called one, whatever its length.
    clipboard->setText(QString(40, u'z'));
    form1->CompareWithClipboard1->trigger();
    EXPECT_EQ(
        Messages,
        (QStringList{"Information: The hash on the clipboard matches none of the computed hashes (compared with SHA1).",
                     "Information: The clipboard holds no hash of the length of a computed hash.",
                     "Information: The clipboard holds no hash: a hash is written in the digits 0-9 and the letters "
                     "A-F."}));

    // Blanks inside a hash, as Generate from Clipboard accepts them.
    Messages.clear();
    clipboard->setText(md5.left(16) + " " + md5.mid(16, 8) + "\n" + md5.mid(24));
    form1->CompareWithClipboard1->trigger();
    EXPECT_EQ(form1->Results().Row(RowOf("MD5")).Verdict, TVerdict::Match);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
