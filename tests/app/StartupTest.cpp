// Start-up and exit: the command line, the remembered last file, the settings housekeeping and
// the window placement.
#include "FormsFixture.h"

#include "QelAboutDialog.h"
#include "QelRegistryControls.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QTest>
#include <QWindow>

#include <optional>

namespace {

const QByteArray kData = "start-up data";

// The path holds a blank, and the test cuts it there into two arguments, as an unquoted shell word
// would arrive; the program must still rebuild the hash file's name, open the data file it names
// and compute only SHA256, the type of that hash file, without leaving that type forced
// afterwards.
TEST_F(FormsTest, HashFileArgumentSplitByTheShellComputesOnlyItsType)
{
    const QString data = Write(QStringLiteral("My Files/setup.exe"), kData);
    const QString sha256 = Hex(kData, QCryptographicHash::Sha256);
    // Sixty-four 'a' characters cannot be the real digest, so the row must show a mismatch (Yes,
    // drawn in red) and the filed value shown upper-cased as 64 'A'.
    Write(QStringLiteral("My Files/setup.exe.sha256"), QByteArray(64, 'a') + "  setup.exe\r\n");
    const QString argument = Path("My Files/setup.exe.sha256");
    // left(blank) and mid(blank + 1) drop the blank itself, so the two pieces joined by one space
    // give back the whole path.
    const qsizetype blank = argument.indexOf(QLatin1Char(' '));
    Start({argument.left(blank), argument.mid(blank + 1)});

    EXPECT_EQ(form1->FileButtonedEdit->text(), data);
    EXPECT_EQ(Rows(), QStringList{"SHA256 " + sha256 + " " + QString(64, 'A') + " Yes"});
    EXPECT_EQ(form1->QelListView1AdvancedCustomDrawItem(0), QColor(Qt::red));
    EXPECT_EQ(form1->Workbench().ForcedHashType(), htUndefined);
    EXPECT_TRUE(form1->ComputeButton->isEnabled());
    EXPECT_TRUE(form1->ClearButton->isEnabled());
}

// A name that does not exist is dropped without a message box: no text, no rows, and Compute stays
// disabled because there is nothing to compute.
TEST_F(FormsTest, MissingArgumentStartsEmptyAndSilently)
{
    Start({Path("nothing here.iso")});
    EXPECT_TRUE(form1->FileButtonedEdit->text().isEmpty());
    EXPECT_EQ(form1->Results().Count(), 0);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_FALSE(form1->ComputeButton->isEnabled());
}

TEST_F(FormsTest, LastOpenedFileIsStoredAtExitAndComputedAtTheNextStart)
{
    const QString data = Write(QStringLiteral("data.bin"), kData);
    // The option is set in the store before Start, so the form reads it on start-up and Stop
    // writes LastOpenedFile at exit.
    Store().SetValue(QStringLiteral("Options\\RememberLastOpenedFile"), true);
    Start();
    form1->FileButtonedEdit->setText(data);
    Stop();
    EXPECT_EQ(Store().GetValueDefault(QStringLiteral("LastOpenedFile"), QString()).toString(), data);

    Start();
    EXPECT_EQ(form1->FileButtonedEdit->text(), data);
    // Three rows show that the remembered file was computed at start, not only put back in the
    // edit.
    EXPECT_EQ(form1->Results().Count(), 3);

    // A name relative to the current folder is stored as an absolute path.
    const QString started = QDir::currentPath();
    // The current folder becomes the temporary folder so the bare name data.bin names the same
    // file as data; it is set back before the store is read, so the stored value cannot lean on
    // the folder at read time.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    form1->FileButtonedEdit->setText(QStringLiteral("data.bin"));
    Stop();
    ASSERT_TRUE(QDir::setCurrent(started));
    EXPECT_EQ(Store().GetValueDefault(QStringLiteral("LastOpenedFile"), QString()).toString(), data);
    Start();
    EXPECT_EQ(form1->FileButtonedEdit->text(), data);

    // With remembering off the value is emptied at exit and not used at start.
    form2->RememberLastOpenedFileCheckBox->setChecked(false);
    Stop();
    // Reading with the default "x" tells an emptied value apart from a missing key: only a key
    // that exists and is empty gives "".
    EXPECT_EQ(Store().GetValueDefault(QStringLiteral("LastOpenedFile"), QStringLiteral("x")).toString(), "");
}

TEST_F(FormsTest, PlacementIsRestoredAfterARestart)
{
    Start();
    form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    form1->setGeometry(140, 90, 600, 420);
    // Pending events are processed so the move and resize are applied before frameGeometry is
    // read.
    QCoreApplication::processEvents();
    const QRect placed = form1->frameGeometry();
    Stop();
    EXPECT_TRUE(Store().ValueExists(QStringLiteral("FormInfo\\Main Window")));

    Start();
    EXPECT_EQ(form1->frameGeometry(), placed);
}

// A window manager frames the window only once it is shown, so its frame cannot be measured
// when the placement is restored; the stored outer size must still come back as it was.
TEST_F(FormsTest, TenRestartsLeaveTheStoredPlacementUnchanged)
{
    // Frame, when set, is the margin the fixture's Frames hook reports for the form; nullopt
    // leaves the platform to supply it.
    struct Case {
        const char* Name;
        std::optional<QMargins> Frame;
    };
    const Case cases[] = {
        {"the platform's own frame", std::nullopt},
        {"no window manager", QMargins()},
        {"a title bar and thin borders", QMargins(1, 24, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearStore();
        // The margins are reported only once the form has a native window, so before show the
        // frame measures as zero.
        if (c.Frame) prompts.Frames = [&](const QWidget* form) { return form->windowHandle() ? *c.Frame : QMargins(); };
        QString first;
        QRect firstInner;
        // Run 0 places the window and records the stored text and inner geometry; runs 1 to 10
        // must reproduce both exactly, so a frame added or lost on each restart would build up and
        // show.
        for (int run = 0; run <= 10; ++run) {
            Start();
            form1->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
            QCoreApplication::processEvents();
            if (run == 0) form1->setGeometry(100, 80, 640, 420);
            const QRect inner = form1->geometry();
            Stop();
            const QString stored =
                Store().GetValueDefault(QStringLiteral("FormInfo\\Main Window"), QString()).toString();
            if (run == 0) {
                first = stored;
                firstInner = inner;
            } else {
                EXPECT_EQ(stored, first) << "restart " << run;
                EXPECT_EQ(inner, firstInner) << "restart " << run;
            }
        }
        const QMargins frame = c.Frame.value_or(QMargins());
        // For QMargins(1, 24, 1, 1) the expected text is "445, 99, 56, 642, wsNormal": height
        // 420+24+1, left 100-1, top 80-24, width 640+1+1, stored in that order.
        if (c.Frame)
            EXPECT_EQ(first, QStringLiteral("%1, %2, %3, %4, wsNormal")
                                 .arg(420 + frame.top() + frame.bottom())
                                 .arg(100 - frame.left())
                                 .arg(80 - frame.top())
                                 .arg(640 + frame.left() + frame.right()));
        // The hook is cleared so the next case starts with the platform frame again.
        prompts.Frames = {};
    }
}

TEST_F(FormsTest, NewVersionDropsOldPlacementsOnlyWithoutAHashTypeList)
{
    // An older store: placements, no hash type list, another version.
    Store().SetValue(QStringLiteral("FormInfo\\Main Window"), QStringLiteral("400, 10, 10, 600, wsNormal"));
    // A version other than the running one makes Start do its upgrade housekeeping; with no hash
    // type list stored, that includes dropping FormInfo.
    Store().SetValue(QStringLiteral("Version"), QStringLiteral("0.9.0.1"));
    Start();
    EXPECT_FALSE(Store().KeyExists(QStringLiteral("FormInfo")));
    // The version with its build number, as the About box words it.
    EXPECT_EQ(Store().GetValueDefault(QStringLiteral("Version"), QString()).toString(),
              form1->QelAboutDialog1->ExtractVersion(true));
    EXPECT_TRUE(Store().GetValueDefault(QStringLiteral("Version"), QString()).toString().contains(QLatin1Char('b')));
    EXPECT_EQ(Store().GetValueDefault(QStringLiteral("ApplicationPath"), QString()).toString(),
              QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    Stop();

    // The same version again touches none of them.
    Store().SetValue(QStringLiteral("ApplicationPath"), QStringLiteral("/elsewhere/"));
    // The stored text gives height 400 and width 600, so a restored frame of 600 by 400 shows that
    // the placement was kept this time.
    Store().SetValue(QStringLiteral("FormInfo\\Main Window"), QStringLiteral("400, 10, 10, 600, wsNormal"));
    Start();
    EXPECT_EQ(Store().GetValueDefault(QStringLiteral("ApplicationPath"), QString()).toString(), "/elsewhere/");
    EXPECT_EQ(form1->frameGeometry().size(), QSize(600, 400));
}

} // namespace
