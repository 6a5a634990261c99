// The main window driven as a user would: the file box, Compute, Generate, Clear, the popup
// commands and the clipboard, drops, and the Open dialog.
#include "FormsFixture.h"
#include "FileNames.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "AppVersion.h"
#include "QelAbout.h"
#include "QelAppUpdate.h"
#include "QelListView.h"
#include "QelShellLink.h"
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kData = "The quick brown fox jumps over the lazy dog";

TEST_F(FormsTest, ComputeComparesWithCompanionFilesAndMarksTheMismatchRed)
{
    const QString data = Write(QStringLiteral("dl/data.bin"), kData);
    const QString md5 = Hex(kData, QCryptographicHash::Md5);
    const QString sha1 = Hex(kData, QCryptographicHash::Sha1);
    // A companion beside the full name, and one that replaces the extension; lower case on disk.
    Write(QStringLiteral("dl/data.bin.md5"), md5.toLower().toLatin1() + " *data.bin\r\n");
    Write(QStringLiteral("dl/data.sha1"), QByteArray(40, '0') + "  data.bin\n");
    Start();

    EXPECT_FALSE(form1->ComputeButton->isEnabled());
    QTest::keyClicks(form1->FileButtonedEdit, data.left(data.size() - 1));
    EXPECT_FALSE(form1->ComputeButton->isEnabled());
    EXPECT_FALSE(form1->GenerateButton->isEnabled());
    QTest::keyClicks(form1->FileButtonedEdit, data.right(1));
    EXPECT_TRUE(form1->ComputeButton->isEnabled());
    EXPECT_TRUE(form1->GenerateButton->isEnabled());
    EXPECT_FALSE(form1->ClearButton->isEnabled());

    QTest::mouseClick(form1->ComputeButton, Qt::LeftButton);
    // A first run selects CRC32, MD5 and SHA1 and shows them in upper case, sorted by name.
    EXPECT_EQ(Captions(), (QStringList{"CRC32", "MD5", "SHA1"}));
    const TResultModel& rows = form1->Results();
    EXPECT_EQ(rows.Row(RowOf("MD5")).Computed, md5);
    EXPECT_EQ(rows.Row(RowOf("MD5")).Filed, md5);
    EXPECT_EQ(VerdictText(rows.Row(RowOf("MD5")).Verdict), "No");
    EXPECT_EQ(rows.Row(RowOf("SHA1")).Computed, sha1);
    EXPECT_EQ(VerdictText(rows.Row(RowOf("SHA1")).Verdict), "Yes");
    EXPECT_EQ(rows.Row(RowOf("CRC32")).Computed, "414FA339");
    EXPECT_EQ(VerdictText(rows.Row(RowOf("CRC32")).Verdict), "N/A");
    EXPECT_EQ(form1->QelListView1AdvancedCustomDrawItem(RowOf("SHA1")), QColor(Qt::red));
    EXPECT_EQ(form1->QelListView1AdvancedCustomDrawItem(RowOf("CRC32")), QColor(Qt::gray));
    EXPECT_EQ(form1->QelListView1AdvancedCustomDrawItem(RowOf("MD5")), QColor(Qt::black));
    EXPECT_EQ(rows.data(rows.index(RowOf("SHA1"), 0), TResultModel::ImageIndexRole).toInt(), 1);
    EXPECT_TRUE(form1->ClearButton->isEnabled());
    EXPECT_EQ(form1->QelListView1->LastSortIndex(), 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Generate writes a hash file per selected type beside the data file, keeping a backup of
    // the one it replaces; every verdict then says "No".
    QTest::mouseClick(form1->GenerateButton, Qt::LeftButton);
    EXPECT_EQ(Read(Path("dl/data.bin.sha1")), sha1.toLatin1() + "  data.bin\n");
    EXPECT_EQ(Read(Path("dl/data.bin.~md5")), md5.toLower().toLatin1() + " *data.bin\r\n");
    for (const TResultRow& row : rows.Rows())
        EXPECT_EQ(VerdictText(row.Verdict), "No") << row.Caption.toStdString();

    // Clear empties the list and the file box and leaves all three commands disabled.
    QTest::mouseClick(form1->ClearButton, Qt::LeftButton);
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_TRUE(form1->FileButtonedEdit->text().isEmpty());
    EXPECT_FALSE(form1->ComputeButton->isEnabled());
    EXPECT_FALSE(form1->GenerateButton->isEnabled());
    EXPECT_FALSE(form1->ClearButton->isEnabled());
}

TEST_F(FormsTest, ComputeSortsItsRowsOnceByTypeNameAndTheHeaderShowsIt)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    Start();
    form1->FileButtonedEdit->setText(data);
    TQelListView& view = *form1->QelListView1;
    // The user's own sort before the run: by the computed hash, descending.
    view.Sort(TResultModel::colComputed, false);
    int sorts = 0;
    QObject::connect(&form1->Results(), &QAbstractItemModel::layoutChanged, [&sorts] { ++sorts; });
    QTest::mouseClick(form1->ComputeButton, Qt::LeftButton);
    EXPECT_EQ(Captions(), (QStringList{"CRC32", "MD5", "SHA1"}));
    EXPECT_EQ(sorts, 1);
    EXPECT_EQ(view.LastSortIndex(), TResultModel::colHashType);
    EXPECT_TRUE(view.LastSortAscending());
    EXPECT_EQ(view.HeaderImageIndex(TResultModel::colHashType), view.IndexUp());
    EXPECT_EQ(view.HeaderImageIndex(TResultModel::colComputed), -1);
}

TEST_F(FormsTest, ComputeOfAMissingFileSaysSoAndEmptiesTheList)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    Start();
    form1->FileButtonedEdit->setText(data);
    form1->ComputeButton->click();
    ASSERT_EQ(form1->Results().Count(), 3);
    QFile::remove(data);
    form1->ComputeButtonClick();
    EXPECT_EQ(form1->Results().Count(), 0);
    ASSERT_EQ(Messages.size(), 1);
    // The CR of the message becomes a line break in the box.
    EXPECT_EQ(Messages.first(),
              QStringLiteral("Error: Cannot open \"%1\".\nThe file has been deleted or moved.").arg(data));
}

TEST_F(FormsTest, EscapeClearsButNeverGenerates)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    Start();
    form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    form1->FileButtonedEdit->setText(data);
    form1->ComputeButtonClick();
    ASSERT_EQ(form1->Results().Count(), 3);
    QTest::keyClick(form1->QelListView1, Qt::Key_Escape);
    EXPECT_EQ(form1->Results().Count(), 0);
    EXPECT_FALSE(QFile::exists(data + ".md5"));
    EXPECT_FALSE(QFile::exists(data + ".crc32"));
}

TEST_F(FormsTest, PopupCommandsFollowTheSelectionAndTheClipboard)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    const QString md5 = Hex(kData, QCryptographicHash::Md5);
    Write(QStringLiteral("data.bin.md5"), md5.toLatin1());
    Start();
    form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    form1->FileButtonedEdit->setText(data);
    form1->ComputeButtonClick();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("untouched"));

    // Nothing selected: every command is off, and a double-click copies nothing.
    form1->PopupMenu1Popup();
    EXPECT_FALSE(form1->CopyHashComputedtoClipboard1->isEnabled());
    EXPECT_FALSE(form1->CopyHashFiledtoClipboard1->isEnabled());
    EXPECT_FALSE(form1->GenerateHashFiledFromHashComputed1->isEnabled());
    EXPECT_FALSE(form1->GenerateHashFiledfromClipboard1->isEnabled());
    QTest::mouseDClick(form1->QelListView1->viewport(), Qt::LeftButton, {},
                       QPoint(5, form1->QelListView1->viewport()->height() - 3));
    EXPECT_EQ(clipboard->text(), "untouched");

    // A row without a filed hash: only the computed side can be copied.
    TQelListView* view = form1->QelListView1;
    view->selectionModel()->select(form1->Results().index(RowOf("CRC32"), 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form1->PopupMenu1Popup();
    EXPECT_TRUE(form1->CopyHashComputedtoClipboard1->isEnabled());
    EXPECT_FALSE(form1->CopyHashFiledtoClipboard1->isEnabled());
    EXPECT_TRUE(form1->GenerateHashFiledFromHashComputed1->isEnabled());
    EXPECT_TRUE(form1->GenerateHashFiledfromClipboard1->isEnabled());
    EXPECT_EQ(form1->CopyHashComputedtoClipboard1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(form1->GenerateHashFiledfromClipboard1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));

    // A double-click on a row copies its computed hash, as shown.
    const QRect md5Rect = view->visualRect(form1->Results().index(RowOf("MD5"), 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, md5Rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, md5Rect.center());
    EXPECT_EQ(clipboard->text(), md5);
    clipboard->clear();
    form1->CopyHashFiledtoClipboard1->trigger();
    EXPECT_EQ(clipboard->text(), md5);

    // Ctrl+C on the list copies too; with two rows selected the first one counts.
    clipboard->clear();
    view->selectionModel()->select(form1->Results().index(RowOf("SHA1"), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), md5);

    // Generate from the clipboard: blanks and line breaks are dropped, the case follows the
    // option, and a wrong length is refused with its message.
    const QString sha1 = Hex(kData, QCryptographicHash::Sha1);
    view->selectionModel()->select(form1->Results().index(RowOf("SHA1"), 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    clipboard->setText(sha1.left(20).toLower() + QStringLiteral(" \r\n") + sha1.mid(20).toLower());
    form1->PopupMenu1Popup();
    ASSERT_TRUE(form1->GenerateHashFiledfromClipboard1->isEnabled());
    form1->GenerateHashFiledfromClipboard1->trigger();
    EXPECT_EQ(Read(data + ".sha1"), sha1.toLatin1() + "  data.bin\n");
    EXPECT_EQ(form1->Results().Row(RowOf("SHA1")).Filed, sha1);
    EXPECT_EQ(VerdictText(form1->Results().Row(RowOf("SHA1")).Verdict), "No");

    clipboard->setText(QStringLiteral("ABCDEF"));
    form1->GenerateHashFiledfromClipboard1Click();
    EXPECT_EQ(Messages, QStringList{"Error: Incorrect hash length. SHA1 hash should be 40 chars long."});

    // From the computed hash of the selected row.
    view->selectionModel()->select(form1->Results().index(RowOf("CRC32"), 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form1->GenerateHashFiledFromHashComputed1->trigger();
    EXPECT_EQ(Read(data + ".crc32"), "414FA339  data.bin\n");
    EXPECT_EQ(VerdictText(form1->Results().Row(RowOf("CRC32")).Verdict), "No");
}

// Sends a real drop of Files on the window.
void Drop(QWidget* window, const QStringList& files)
{
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    mime->setUrls(urls);
    const QPointF at(20, 20);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    // The drop is handled once the drop event has been answered.
    QCoreApplication::processEvents();
    delete mime;
}

TEST_F(FormsTest, DroppedHashFileComputesItsDataFileWithItsTypeOnly)
{
    const QString data = Write(QStringLiteral("dl/setup.exe"), kData);
    const QString sha256 = Hex(kData, QCryptographicHash::Sha256);
    const QString hashFile =
        Write(QStringLiteral("dl/setup.md5"), Hex(kData, QCryptographicHash::Md5).toLatin1() + "\r\n");
    Write(QStringLiteral("dl/setup.exe.sha256"), sha256.toLatin1() + "  setup.exe\r\n");
    Start();

    // Two files at once are ignored.
    Drop(form1.get(), {data, hashFile});
    EXPECT_TRUE(form1->FileButtonedEdit->text().isEmpty());

    // The hash names no file, "setup" does not exist, and setup.exe is the only sibling.
    Drop(form1.get(), {hashFile});
    EXPECT_EQ(form1->FileButtonedEdit->text(), data);
    EXPECT_EQ(Rows(), QStringList{"MD5 " + Hex(kData, QCryptographicHash::Md5) + " " +
                                  Hex(kData, QCryptographicHash::Md5) + " No"});
    EXPECT_TRUE(form1->ComputeButton->isEnabled());
    EXPECT_TRUE(form1->ClearButton->isEnabled());

    // With a second candidate the Select File dialog offers both, sorted, OK off until a pick.
    const QString msi = Write(QStringLiteral("dl/setup.msi"), "other");
    QStringList offered;
    Then([&](QDialog& dialog) {
        auto& chooser = dynamic_cast<TForm3&>(dialog);
        EXPECT_EQ(chooser.windowTitle(), "Select File");
        for (int i = 0; i < chooser.ListBox1->count(); ++i)
            offered << chooser.ListBox1->item(i)->text();
        EXPECT_FALSE(chooser.OKButton->isEnabled());
        return QDialog::Rejected;
    });
    Drop(form1.get(), {hashFile});
    EXPECT_EQ(offered, (QStringList{"setup.exe", "setup.msi"}));
    // Cancelling leaves the window as it was.
    EXPECT_EQ(form1->FileButtonedEdit->text(), data);
    EXPECT_EQ(form1->Results().Count(), 1);

    Then([&](QDialog& dialog) {
        auto& chooser = dynamic_cast<TForm3&>(dialog);
        const QRect second = chooser.ListBox1->visualItemRect(chooser.ListBox1->item(1));
        QTest::mouseClick(chooser.ListBox1->viewport(), Qt::LeftButton, {}, second.center());
        EXPECT_TRUE(chooser.OKButton->isEnabled());
        QTest::mouseDClick(chooser.ListBox1->viewport(), Qt::LeftButton, {}, second.center());
        return chooser.result();
    });
    Drop(form1.get(), {hashFile});
    EXPECT_EQ(form1->FileButtonedEdit->text(), msi);
    EXPECT_EQ(Captions(), QStringList{"MD5"});
    EXPECT_EQ(VerdictText(form1->Results().Row(0).Verdict), "Yes");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(FormsTest, SelectFileSortsIgnoringCaseAndCentresOnTheMainWindowBeforeItIsShown)
{
    Start();
    // As at start-up: the main window has its place but is not on screen yet.
    form1->setGeometry(100, 80, 640, 480);
    ASSERT_FALSE(form1->isVisible());
    QStringList offered;
    QPoint centre;
    Then([&](QDialog& dialog) {
        auto& chooser = dynamic_cast<TForm3&>(dialog);
        for (int i = 0; i < chooser.ListBox1->count(); ++i)
            offered << chooser.ListBox1->item(i)->text();
        centre = chooser.geometry().center();
        return QDialog::Rejected;
    });
    EXPECT_EQ(form3->Choose({"b.iso", "C.iso", "a.iso", "_x.iso", "A.iso"}), std::nullopt);
    EXPECT_EQ(offered, (QStringList{"_x.iso", "A.iso", "a.iso", "b.iso", "C.iso"}));
    const QPoint expected = form1->frameGeometry().center();
    EXPECT_LE((centre - expected).manhattanLength(), 2) << centre.x() << "," << centre.y();
}

// The chooser widens for long names, never beyond the screen, and a name still too long shows
// whole in its tooltip.
TEST_F(FormsTest, SelectFileWidensForLongNamesUpToTheScreen)
{
    Start();
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    struct Case {
        const char* Name;
        QString Long;
    };
    const Case cases[] = {
        {"short names", QStringLiteral("b.iso")},
        {"a long name", QStringLiteral("ubuntu-24.04.1-live-server-amd64-with-extra-drivers.iso")},
        {"a name wider than the screen", QString(300, QLatin1Char('w')) + QStringLiteral(".iso")},
    };
    int shortWidth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int listWidth = 0;
        int dialogWidth = 0;
        int needed = 0;
        QString tip;
        Then([&](QDialog& dialog) {
            auto& chooser = dynamic_cast<TForm3&>(dialog);
            listWidth = chooser.ListBox1->width();
            dialogWidth = chooser.width();
            const QFontMetrics metrics(chooser.ListBox1->font());
            needed = metrics.horizontalAdvance(c.Long);
            for (int i = 0; i < chooser.ListBox1->count(); ++i)
                if (chooser.ListBox1->item(i)->text() == c.Long) tip = chooser.ListBox1->item(i)->toolTip();
            return QDialog::Rejected;
        });
        form3->Choose({QStringLiteral("a.iso"), c.Long});
        EXPECT_EQ(tip, c.Long);
        EXPECT_LE(dialogWidth, screen);
        if (shortWidth == 0)
            shortWidth = listWidth;
        else
            EXPECT_GT(listWidth, shortWidth);
        if (needed < screen / 2) EXPECT_GT(listWidth, needed);
    }
}

TEST_F(FormsTest, ManifestPickedInTheOpenDialogIsVerifiedThroughTheSelectFileDialog)
{
    const QString disk = Write(QStringLiteral("pkg/disk.vmdk"), kData);
    Write(QStringLiteral("pkg/box.ovf"), "ovf");
    const QString sha256 = Hex(kData, QCryptographicHash::Sha256);
    const QString mf = Write(QStringLiteral("pkg/box.MF"),
                             "SHA256(box.ovf)= 00\nSHA256(disk.vmdk)= " + sha256.toLower().toLatin1() + "\n");
    Start();

    QString startFolder;
    Then([&](QDialog& dialog) {
        auto& open = dynamic_cast<QFileDialog&>(dialog);
        startFolder = open.directory().absolutePath();
        EXPECT_EQ(open.selectedNameFilter(), "All files (*.*)");
        EXPECT_EQ(open.nameFilters().first(), "Program files (*.exe)");
        EXPECT_EQ(open.defaultSuffix(), "exe");
        open.selectFile(mf);
        return QDialog::Accepted;
    });
    Then([&](QDialog& dialog) {
        auto& chooser = dynamic_cast<TForm3&>(dialog);
        EXPECT_EQ(chooser.ListBox1->count(), 2);
        chooser.ListBox1->setCurrentRow(1);
        EXPECT_EQ(chooser.ListBox1->currentItem()->text(), "disk.vmdk");
        EXPECT_TRUE(chooser.OKButton->isEnabled());
        QTest::mouseClick(chooser.OKButton, Qt::LeftButton);
        return chooser.result();
    });
    form1->FileButtonedEdit->setText(Path("pkg"));
    form1->FileButtonedEditRightButton->trigger();
    EXPECT_TRUE(steps.empty());
    // The box named an existing folder: the dialog starts there.
    EXPECT_EQ(startFolder, QDir(Path("pkg")).absolutePath());
    EXPECT_EQ(form1->FileButtonedEdit->text(), disk);
    EXPECT_EQ(Rows(), QStringList{"SHA256 " + sha256 + " " + sha256 + " No"});
}

TEST_F(FormsTest, FilePickedInTheOpenDialogIsComputedAndCancelChangesNothing)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    Start();
    Then([](QDialog&) { return QDialog::Rejected; });
    form1->FileButtonedEditRightButtonClick();
    EXPECT_TRUE(form1->FileButtonedEdit->text().isEmpty());

    Then([&](QDialog& dialog) {
        // "All files (*.*)" lists names without a dot too.
        const auto* model = dialog.findChild<QFileSystemModel*>();
        EXPECT_TRUE(model && model->nameFilters() == QStringList{"*"});
        dynamic_cast<QFileDialog&>(dialog).selectFile(data);
        return QDialog::Accepted;
    });
    form1->FileButtonedEditRightButtonClick();
    EXPECT_EQ(form1->FileButtonedEdit->text(), data);
    EXPECT_EQ(form1->Results().Count(), 3);
}

} // namespace

namespace {

TEST_F(FormsTest, AboutAndCheckForUpdatesUseTheProgramsVersion)
{
    Start();
    QString versionLine;
    QString copyrightLine;
    Then([&](QDialog& dialog) {
        auto& box = dynamic_cast<TQelAboutBox&>(dialog);
        versionLine = box.VersionLabel->text();
        copyrightLine = box.CopyrightLabel->text();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(form1->AboutSpeedButton, Qt::LeftButton);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(versionLine.contains(form1->QelAboutDialog1->ExtractVersion(false))) << versionLine.toStdString();
    // The company is named once, after the year.
    EXPECT_EQ(copyrightLine.count(appversion::CompanyName()), 1) << copyrightLine.toStdString();
    EXPECT_TRUE(copyrightLine.endsWith(u' ' + appversion::CompanyName())) << copyrightLine.toStdString();

    // A check against a closed loopback port: the checker gets the version without the build
    // number and reports the failed request through its own message box.
    Messages.clear();
    AnswerYes = false; // the update page stays closed
    form1->QelAppUpdate1->SetUpdateFileURL(QStringLiteral("http://127.0.0.1:9/updates.txt"));
    form1->CheckForUpdatesSpeedButtonClick();
    EXPECT_EQ(form1->QelAppUpdate1->Version(), form1->QelAboutDialog1->ExtractVersion(false));
    EXPECT_FALSE(form1->QelAppUpdate1->Version().contains(QLatin1Char('b')));
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
}

} // namespace

namespace {

TEST_F(FormsTest, DroppedShortcutToAManifestStartsItsVerification)
{
    const QByteArray content = "disk image";
    Write(QStringLiteral("pkg/disk.vmdk"), content);
    const QString md5 = Hex(content, QCryptographicHash::Md5);
    const QString mf = Write(QStringLiteral("pkg/box.mf"), "MD5(disk.vmdk)= " + md5.toLatin1() + "\n");
    TQelShellLink link;
    link.SetFileName(Path("box.lnk"));
    link.SetTarget(mf);
    link.Write();
    Start();

    Then([&](QDialog& dialog) {
        auto& chooser = dynamic_cast<TForm3&>(dialog);
        EXPECT_EQ(chooser.ListBox1->count(), 1);
        // A double-click without a selection does not close the dialog.
        chooser.ListBox1DblClick();
        EXPECT_FALSE(chooser.OKButton->isEnabled());
        chooser.ListBox1->setCurrentRow(0);
        chooser.ListBox1DblClick();
        return chooser.result();
    });
    Drop(form1.get(), {Path("box.lnk")});
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(form1->FileButtonedEdit->text(), Path("pkg/disk.vmdk"));
    EXPECT_EQ(Rows(), QStringList{"MD5 " + md5 + " " + md5 + " No"});
}

} // namespace

namespace {

TEST_F(FormsTest, LargeFileQuestionIsAskedWithYesAndNo)
{
    const QString data = Write(QStringLiteral("big.bin"), QByteArray(2'000'001, 'x'));
    Store().SetValue(QStringLiteral("Options\\FileSizeWarningThresold"), 1);
    Start();
    form1->FileButtonedEdit->setText(data);
    AnswerYes = false;
    form1->ComputeButton->click();
    EXPECT_EQ(
        Messages,
        QStringList{"Confirm: The file size is pretty large. Do you still want to compute hash(es) for this file?"});
    EXPECT_EQ(form1->Results().Count(), 0);
    EXPECT_TRUE(form1->ComputeButton->isEnabled());

    AnswerYes = true;
    form1->ComputeButton->click();
    EXPECT_EQ(form1->Results().Count(), 3);
    // The wait cursor is gone once the run is over.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

namespace {

// Whether any pixel of Area in Image is clearly red.
bool HasRed(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return true;
        }
    return false;
}

// With all twelve types and their hash files, no hash ends in "..." in a window of the default
// width: the hash columns take their longest hash and the list scrolls sideways instead.
TEST_F(FormsTest, HashColumnsTakeTheLongestHashAndKeepTheUsersWidths)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    Start();
    form1->resize(975, 548);
    form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    form2->HashTypesCheckAllClick();
    form1->FileButtonedEdit->setText(data);
    form1->ComputeButton->click();
    form1->GenerateButton->click();
    ASSERT_EQ(form1->Results().Count(), 12);
    ASSERT_EQ(form1->Results().Row(RowOf("SHA512")).Filed.size(), 128);

    TQelListView* view = form1->QelListView1;
    const TResultModel& rows = form1->Results();
    auto elided = [&] {
        QStringList cut;
        for (int r = 0; r < rows.Count(); ++r)
            for (const int c : {int(TResultModel::colComputed), int(TResultModel::colFiled)}) {
                const QModelIndex index = rows.index(r, c);
                QStyleOptionViewItem option;
                option.initFrom(view);
                option.font = view->font();
                const int needed = view->itemDelegate()->sizeHint(option, index).width();
                if (view->columnWidth(c) < needed) cut << rows.Row(r).Caption + QLatin1Char('/') + QString::number(c);
            }
        return cut;
    };
    EXPECT_EQ(elided(), QStringList());
    // The list is no wider than the window: it scrolls sideways to the rest.
    EXPECT_LE(view->width(), form1->width());
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);

    // The full text in a tooltip, and the row copied whole.
    const int sha512 = RowOf("SHA512");
    EXPECT_EQ(rows.data(rows.index(sha512, TResultModel::colComputed), Qt::ToolTipRole).toString(),
              rows.Row(sha512).Computed);
    view->selectionModel()->select(rows.index(sha512, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form1->CopyHashComputedtoClipboard1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), rows.Row(sha512).Computed);

    // Short hashes bring the columns back to their first width.
    form2->HashTypesUncheckAllClick();
    form2->HashTypesCheckListBox->item(1)->setCheckState(Qt::Checked); // CRC32
    form1->ComputeButton->click();
    ASSERT_EQ(Captions(), QStringList{"CRC32"});
    EXPECT_EQ(view->columnWidth(TResultModel::colComputed), 275);
    EXPECT_EQ(view->columnWidth(TResultModel::colFiled), 275);

    // A width set by hand stays, whatever is computed next; the other column still follows.
    view->header()->resizeSection(TResultModel::colComputed, 180);
    form2->HashTypesCheckAllClick();
    form1->ComputeButton->click();
    EXPECT_EQ(view->columnWidth(TResultModel::colComputed), 180);
    EXPECT_GT(view->columnWidth(TResultModel::colFiled), 275);
}

// Every command by keyboard: Tab visits every control in the window's order, each icon-only
// button has a name for screen readers and shows that it has the focus, and the keys desktop
// programs use open, compute, show the options and the About box, and quit.
TEST_F(FormsTest, EveryCommandIsReachableByKeyboard)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    Start();
    form1->show();
    form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form1.get()));
    EXPECT_EQ(QApplication::focusWidget(), form1->QelListView1);

    // F5 computes once the file box names a file.
    QTest::keyClick(form1.get(), Qt::Key_F5);
    EXPECT_EQ(form1->Results().Count(), 0);
    form1->FileButtonedEdit->setText(data);
    QTest::keyClick(form1->QelListView1, Qt::Key_F5);
    EXPECT_EQ(form1->Results().Count(), 3);

    form1->FileButtonedEdit->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < 11; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited,
              (QStringList{"FileButtonedEdit", "FileButtonedEditRightButtonWidget", "QelListView1",
                           "AdvancedOptionsSpeedButton", "CheckForUpdatesSpeedButton", "AboutSpeedButton",
                           "ComputeButton", "GenerateButton", "ClearButton", "ExitButton", "FileButtonedEdit"}));

    // Space on a focused picture button runs its command; the focus shows on each of them.
    ASSERT_NE(form1->BrowseButton, nullptr);
    const QList<QToolButton*> pictureButtons{form1->BrowseButton, form1->AdvancedOptionsSpeedButton,
                                             form1->CheckForUpdatesSpeedButton, form1->AboutSpeedButton};
    for (QToolButton* button : pictureButtons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->accessibleName().isEmpty());
        form1->QelListView1->setFocus(Qt::TabFocusReason);
        const QImage unfocused = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        EXPECT_NE(button->grab().toImage(), unfocused);
    }
    EXPECT_EQ(form1->AdvancedOptionsSpeedButton->accessibleName(), "Advanced Options");
    QString opened;
    Then([&](QDialog& dialog) {
        opened = dialog.objectName();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(form1->BrowseButton, Qt::Key_Space);
    EXPECT_EQ(opened, "OpenDialog1");

    struct Key {
        const char* Name;
        QKeySequence Keys;
        const char* Dialog;
    };
    const Key keys[] = {
        {"Ctrl+O", QKeySequence(Qt::CTRL | Qt::Key_O), "OpenDialog1"},
        {"F1", QKeySequence(Qt::Key_F1), "QelAboutBox"},
        {"Ctrl+,", QKeySequence(Qt::CTRL | Qt::Key_Comma), "Form2"},
        {"Ctrl+P", QKeySequence(Qt::CTRL | Qt::Key_P), "Form2"},
    };
    for (const Key& key : keys) {
        opened.clear();
        Then([&](QDialog& dialog) {
            opened = dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className()).mid(1)
                                                   : dialog.objectName();
            return int(QDialog::Rejected);
        });
        QTest::keySequence(form1->QelListView1, key.Keys);
        EXPECT_EQ(opened, key.Dialog) << key.Name;
        EXPECT_TRUE(steps.empty()) << key.Name;
        steps.clear();
    }

    QTest::keyClick(form1->QelListView1, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form1->isVisible());
}

// With a dark palette every verdict colour stays readable against the list's background.
TEST_F(FormsTest, RowColoursStayReadableOnADarkPalette)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    Write(QStringLiteral("data.bin.md5"), QByteArray(32, '0'));
    Write(QStringLiteral("data.bin.sha1"), Hex(kData, QCryptographicHash::Sha1).toLatin1());
    Start();
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    form1->setPalette(dark);
    ASSERT_EQ(form1->palette().color(QPalette::Base), QColor(30, 30, 30));
    ASSERT_EQ(form1->palette().color(QPalette::Text), QColor(230, 230, 230));
    form1->FileButtonedEdit->setText(data);
    form1->ComputeButtonClick();
    auto contrast = [](const QColor& a, const QColor& b) { return std::abs(a.lightness() - b.lightness()); };
    for (const char* type : {"MD5", "SHA1", "CRC32"})
        EXPECT_GE(contrast(form1->QelListView1AdvancedCustomDrawItem(RowOf(type)), QColor(30, 30, 30)), 90) << type;
    EXPECT_EQ(form1->QelListView1AdvancedCustomDrawItem(RowOf("MD5")).hue(), 0); // still red
}

TEST_F(FormsTest, MismatchRowIsDrawnInRed)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    Write(QStringLiteral("data.bin.md5"), QByteArray(32, '0'));
    Write(QStringLiteral("data.bin.sha1"), Hex(kData, QCryptographicHash::Sha1).toLatin1());
    Start();
    form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    form1->FileButtonedEdit->setText(data);
    form1->ComputeButtonClick();
    form1->QelListView1->clearSelection();
    const QImage image = form1->QelListView1->viewport()->grab().toImage();
    const TResultModel& rows = form1->Results();
    // The computed-hash cells: text only, no verdict image.
    EXPECT_TRUE(HasRed(image, form1->QelListView1->visualRect(rows.index(RowOf("MD5"), 1))));
    EXPECT_FALSE(HasRed(image, form1->QelListView1->visualRect(rows.index(RowOf("SHA1"), 1))));
    EXPECT_FALSE(HasRed(image, form1->QelListView1->visualRect(rows.index(RowOf("CRC32"), 1))));
}

} // namespace

#include "ComputeProgress.h"

#include <QCloseEvent>
#include <QProgressDialog>
#include <QWindow>
#include <QPushButton>
#include <QTimer>

namespace {

TEST_F(FormsTest, ProgressBoxShowsTheRunAndCancelLeavesNoRowsAndNoMessage)
{
    const QString data = Write(QStringLiteral("long.bin"), QByteArray(3'000'000, 'z'));
    Start();
    form1->FileButtonedEdit->setText(data);
    form1->ProgressBox().SetShowAfterMs(0);

    QString label;
    bool shown = false;
    QTimer::singleShot(0, form1.get(), [&] {
        QProgressDialog* box = form1->ProgressBox().Box();
        ASSERT_NE(box, nullptr);
        shown = box->isVisible();
        label = box->labelText();
        QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
    });
    form1->ComputeButton->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(label.startsWith(QStringLiteral("0.0 of 3.0 MB (0%)"))) << label.toStdString();
    EXPECT_EQ(form1->Results().Count(), 0);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(form1->ProgressBox().Box(), nullptr);
    EXPECT_TRUE(form1->ComputeButton->isEnabled());
    EXPECT_TRUE(form1->GenerateButton->isEnabled());
    EXPECT_FALSE(form1->ClearButton->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The next run is not cancelled by the last one's answer.
    form1->ProgressBox().SetShowAfterMs(60'000);
    form1->ComputeButton->click();
    EXPECT_EQ(form1->Results().Count(), 3);
}

// While the box is up the window takes no clicks or keys, yet it is blocked by no modal window:
// the platform drops the close request of a window that a modal one blocks, which left the title
// bar's close button dead during a compute.
TEST_F(FormsTest, ProgressBoxHoldsBackInputButNotTheCloseRequest)
{
    const QString data = Write(QStringLiteral("long.bin"), QByteArray(3'000'000, 'z'));
    Start();
    form1->FileButtonedEdit->setText(data);
    form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    form1->ProgressBox().SetShowAfterMs(0);
    bool boxUp = false;
    QWindow* modal = reinterpret_cast<QWindow*>(1);
    QTimer::singleShot(0, form1.get(), [&] {
        boxUp = form1->ProgressBox().Box() && form1->ProgressBox().Box()->isVisible();
        modal = QGuiApplication::modalWindow();
        QTest::mouseClick(form1->ExitButton, Qt::LeftButton);
        QTest::keyClick(form1->FileButtonedEdit, Qt::Key_X);
        QTest::keyClick(form1.get(), Qt::Key_Q, Qt::ControlModifier);
    });
    form1->ComputeButton->click();
    EXPECT_TRUE(boxUp);
    EXPECT_EQ(modal, nullptr);
    // Neither the click on Exit nor the keys reached the window: the run ended normally.
    EXPECT_EQ(form1->Results().Count(), 3);
    EXPECT_EQ(form1->FileButtonedEdit->text(), data);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form1->isVisible());
    // Afterwards the window takes input again.
    QTest::keyClick(form1->FileButtonedEdit, Qt::Key_End);
    QTest::keyClick(form1->FileButtonedEdit, Qt::Key_X);
    EXPECT_EQ(form1->FileButtonedEdit->text(), data + "x");
}

// Closing during a compute cancels the run and then closes, however the close is asked for:
// the title bar (a close request to the window), Exit or Ctrl+Q once the box is gone.
TEST_F(FormsTest, ClosingTheWindowDuringAComputeCancelsItFirst)
{
    const QString data = Write(QStringLiteral("long.bin"), QByteArray(3'000'000, 'z'));
    for (const qint64 showAfter : {qint64(0), qint64(60'000)}) {
        SCOPED_TRACE(showAfter == 0 ? "progress box up" : "before the box appears");
        Start();
        form1->FileButtonedEdit->setText(data);
        form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
        form1->ProgressBox().SetShowAfterMs(showAfter);
        bool stayedOpen = false;
        QTimer::singleShot(0, form1.get(), [&] {
            QCloseEvent request;
            QCoreApplication::sendEvent(form1->windowHandle(), &request);
            stayedOpen = form1->isVisible();
        });
        form1->ComputeButton->click();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(form1->Results().Count(), 0);
        EXPECT_TRUE(Messages.isEmpty());
        QCoreApplication::processEvents();
        EXPECT_FALSE(form1->isVisible());
        Stop();
    }
}

} // namespace

namespace {

TEST_F(FormsTest, AwkwardNamesAreComputedAndGeneratedFromTheWindow)
{
    Start();
    const QString md5 = Hex(kData, QCryptographicHash::Md5);
    for (const QString& name : {QStringLiteral("with space.bin"), QStringLiteral("-dash.bin"),
                                QStringLiteral("new\nline.bin"), QStringLiteral("\u00fcnic\u00f6de \u20ac.bin")}) {
        const QString data = Write(name, kData);
        form1->FileButtonedEdit->setText(data);
        form1->ComputeButton->click();
        ASSERT_EQ(Captions(), (QStringList{"CRC32", "MD5", "SHA1"})) << name.toStdString();
        EXPECT_EQ(form1->Results().Row(RowOf("MD5")).Computed, md5);
        form1->GenerateButton->click();
        EXPECT_EQ(VerdictText(form1->Results().Row(RowOf("MD5")).Verdict), "No") << name.toStdString();
        EXPECT_TRUE(Read(data + ".md5").startsWith(md5.toLatin1())) << name.toStdString();
        EXPECT_EQ(Read(data), kData);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // A name whose bytes are not UTF-8 is kept as its bytes, and computed and filed as any other.
    const QString latin1 = Path(filenames::Decode("caf\xE9.bin"));
    const int fd = filenames::Open(latin1, O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, kData.constData(), size_t(kData.size())), kData.size());
    ::close(fd);
    form1->FileButtonedEdit->setText(latin1);
    form1->ComputeButtonClick();
    EXPECT_EQ(form1->Results().Row(RowOf("MD5")).Computed, md5);
    form1->GenerateButton->click();
    EXPECT_EQ(VerdictText(form1->Results().Row(RowOf("MD5")).Verdict), "No");
    EXPECT_TRUE(filenames::Stat(latin1 + QStringLiteral(".md5")).IsRegular());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace

namespace {

// What a desktop review found in the main list: with all twelve types (128-digit hashes) in a
// window of the default width, the verdict stays in sight, a click on a hash does not scroll the
// type out of view, the rows keep their height after a sort while scrolled sideways, and
// Shift+F10 opens the popup menu.
TEST_F(FormsTest, TheMainListStaysReadableWithLongHashes)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    Start();
    form1->resize(975, 548);
    form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    TQelListView* view = form1->QelListView1;
    form1->FileButtonedEdit->setText(data);
    form1->ComputeButton->click();
    // Short hashes fit: the columns keep their order.
    EXPECT_EQ(view->header()->visualIndex(TResultModel::colMismatch), int(TResultModel::colMismatch));

    form2->HashTypesCheckAllClick();
    form1->ComputeButton->click();
    ASSERT_EQ(form1->Results().Count(), 12);
    EXPECT_EQ(view->header()->visualIndex(TResultModel::colMismatch), 1);
    const QRect verdict = view->visualRect(form1->Results().index(0, TResultModel::colMismatch));
    EXPECT_LE(verdict.right(), view->viewport()->width());

    const int height = view->visualRect(form1->Results().index(0, 0)).height();
    EXPECT_GE(height, 18);
    const QModelIndex hash = form1->Results().index(RowOf("SHA512"), TResultModel::colComputed);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(hash).center());
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    view->Sort(TResultModel::colComputed, true);
    EXPECT_EQ(view->visualRect(form1->Results().index(0, TResultModel::colComputed)).height(), height);

    int popups = 0;
    QObject::connect(view, &QWidget::customContextMenuRequested, [&popups] { ++popups; });
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(popups, 1);
    form1->PopupMenu1->hide();
}

} // namespace

namespace {

// A message box's picture is drawn at the box's own scale, no larger than the style's size: sharp
// at 200 %. (The suite runs this case again with QT_SCALE_FACTOR=2, where Qt's own would be
// drawn for a scale of 1 and blown up.)
TEST_F(FormsTest, MessageBoxPicturesAreDrawnAtTheScreensScale)
{
    Start();
    QStringList pictures;
    OnMessageBox = [&pictures](QMessageBox& box) {
        const QPixmap picture = box.iconPixmap();
        const int extent = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        const QSize size = picture.deviceIndependentSize().toSize();
        pictures << QStringLiteral("%1 %2 %3")
                        .arg(picture.isNull() ? "none" : "drawn")
                        .arg(picture.devicePixelRatio() == box.devicePixelRatioF() ? "at scale" : "scaled")
                        .arg(size.width() <= extent && size.height() <= extent ? "in size" : "too large");
    };
    form1->ShowError(QStringLiteral("error"));
    form1->ShowInformation(QStringLiteral("information"));
    form1->AskQuestion(QStringLiteral("question"));
    EXPECT_EQ(pictures, QStringList(3, QStringLiteral("drawn at scale in size")));
}

} // namespace
