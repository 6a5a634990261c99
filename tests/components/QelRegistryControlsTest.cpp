/*
 * Tests the layer that stores widget state as registry values: form placements, checked list
 * items, column widths, fonts with colours, menus and combo boxes, plus key content text files,
 * .reg export and search. The fixture gives each case an empty file-backed store in its own
 * temporary folder and wraps it in TQelRegistryEnhanced rooted at Base. It drives
 * TQelRegistryControls through prompts that record warnings and can report chosen frame margins.
 * Tests write through Controls or Reg with relative names and check the raw store under Base's
 * full path, so both the text format and the round trip are pinned. FramedRestarts repeats show,
 * close and store cycles under a simulated window manager.
 */
#include "QelConvert.h"
#include "QelColorPaint.h"
#include "QelRegistryControls.h"
#include "RegistryStore.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QElapsedTimer>
#include <QTest>
#include <QWindow>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sys/stat.h>

#include <gtest/gtest.h>

// gtest prints QString arguments through this overload, so failure messages show the text.
void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

// Full path of the key Reg is set to in SetUp, used to read the store directly; Reg itself takes
// names relative to it.
const QString Base = QStringLiteral("\\Software\\Norvane\\Tessaly");

// Returns an empty array for a missing or unopenable file, so a comparison fails instead of
// throwing.
QByteArray ReadAll(const QString& FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

class RegistryControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts every case with no Software subtree, so no leftover value can satisfy a check.
        Store().DeleteKey(QStringLiteral("Software"));
        Reg.SetKey(QStringLiteral("Software\\Norvane\\Tessaly"));
    }

    // The current-user hive of the per-case store, reached without going through Reg or Controls.
    TRegistryStore& Store() { return Stores.ForHive(TRegistryHive::CurrentUser); }

    QString StoredString(const QString& Key, const QString& Name)
    {
        const auto Value = Store().ReadValue(Key, Name);
        // "<missing>" keeps an absent value apart from a stored empty string.
        return Value ? Value->AsString() : QStringLiteral("<missing>");
    }

    // Each case on its own settings folder, apart from the files the case writes.
    QTemporaryDir SettingsDir;
    // Members are built in declaration order: SettingsDir before Stores, Stores before Reg, and
    // Warnings and Prompts before Controls. Moving a declaration would hand a constructor a
    // reference to an unbuilt member.
    TRegistryStores Stores{SettingsDir.path()};
    TQelRegistryEnhanced Reg{Stores};
    QStringList Warnings;
    // Warnings kept; the window manager's frames measured, or given by Frames when it is set.
    struct TRecordingPrompts : TQelWidgetPrompts {
        explicit TRecordingPrompts(QStringList& Warnings)
            : FWarnings(Warnings)
        {
        }
        // Keeps every warning text in order, duplicates included, so tests can compare the exact
        // list.
        void WarnOver(QWidget*, const QString& Text) override { FWarnings << Text; }
        QMargins FrameMargins(const QWidget* Form) override
        {
            // Frames, when set, replaces the measured margins; tests set it to play a window
            // manager.
            return Frames ? Frames(Form) : TQelWidgetPrompts::FrameMargins(Form);
        }

        std::function<QMargins(const QWidget* Form)> Frames;

    private:
        // Refers to the fixture's Warnings, which is declared earlier and so outlives the prompts.
        QStringList& FWarnings;
    } Prompts{Warnings};
    TQelRegistryControls Controls{Reg, Prompts};
    // Kept apart from SettingsDir, for files a case writes itself.
    QTemporaryDir Dir;
};

// ---------------------------------------------------------------------------------------
// Form placement

TEST_F(RegistryControls, FormPlacementRoundTrip)
{
    QWidget Form;
    Form.setGeometry(120, 80, 600, 400);
    Controls.SetFormInfo(QStringLiteral("FormInfo\\Main Window"), &Form);
    const QRect Outer = Form.frameGeometry();
    // The stored value lists the frame geometry's height, left, top and width, then the state. For
    // example, a 300 by 200 window at 1, 2 with no frame is stored as "200, 1, 2, 300, wsNormal".
    EXPECT_EQ(StoredString(Base + "\\FormInfo", "Main Window"), QStringLiteral("%1, %2, %3, %4, wsNormal")
                                                                    .arg(Outer.height())
                                                                    .arg(Outer.x())
                                                                    .arg(Outer.y())
                                                                    .arg(Outer.width()));

    QWidget Other;
    Other.setGeometry(10, 10, 200, 100);
    // Restoring onto a widget placed elsewhere gives the same frame geometry and raises no
    // warning.
    Controls.GetFormInfo(QStringLiteral("FormInfo\\Main Window"), &Other, true);
    EXPECT_EQ(Other.frameGeometry(), Outer);
    EXPECT_TRUE(Warnings.isEmpty());
}

TEST_F(RegistryControls, MinimisedAndMaximisedStates)
{
    QWidget Form;
    Form.setGeometry(5, 6, 300, 200);
    Form.setWindowState(Qt::WindowMinimized);
    Controls.SetFormInfo(QStringLiteral("FormInfo\\Min"), &Form);
    // A minimised form is stored with an empty state after the last ", ": four separators and five
    // pieces.
    EXPECT_TRUE(StoredString(Base + "\\FormInfo", "Min").endsWith(QStringLiteral(", ")));
    EXPECT_EQ(StoredString(Base + "\\FormInfo", "Min").count(QStringLiteral(", ")), 4);

    QWidget Restored;
    Restored.setWindowState(Qt::WindowMaximized);
    // Loading a value whose state is empty leaves the widget's own window state alone.
    Controls.GetFormInfo(QStringLiteral("FormInfo\\Min"), &Restored, false);
    EXPECT_EQ(Restored.windowState(), Qt::WindowMaximized); // state left as it was

    Reg.SetValue(QStringLiteral("FormInfo\\Max"), QStringLiteral("200, 5, 6, 300, wsMaximized"));
    QWidget Max;
    Controls.GetFormInfo(QStringLiteral("FormInfo\\Max"), &Max, false);
    EXPECT_TRUE(Max.windowState() & Qt::WindowMaximized);

    Reg.SetValue(QStringLiteral("FormInfo\\Normal"), QStringLiteral("200, 5, 6, 300, wsNormal"));
    QWidget Normal;
    Normal.setWindowState(Qt::WindowMaximized);
    Controls.GetFormInfo(QStringLiteral("FormInfo\\Normal"), &Normal, false);
    // wsNormal takes a maximised widget back to normal and gives it the stored 300 by 200 size.
    EXPECT_FALSE(Normal.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Normal.frameGeometry().size(), QSize(300, 200));
}

// Four or six pieces leave the form where it was, even when centring is asked for. Only a missing
// or empty value with Center true centres the form on the primary screen.
TEST_F(RegistryControls, PlacementFallbacks)
{
    const QSize Screen = QGuiApplication::primaryScreen()->geometry().size();
    struct Case {
        const char* Name;
        std::optional<QString> Stored;
        bool Center;
        bool Moved;
    };
    const Case Cases[] = {
        {"FourPieces", QStringLiteral("1, 2, 3, 4"), true, false},
        {"SixPieces", QStringLiteral("1, 2, 3, 4, wsNormal, x"), true, false},
        {"NoValueCentred", std::nullopt, true, true},
        {"EmptyValueCentred", QString(), true, true},
        {"NoValueNotCentred", std::nullopt, false, false},
    };
    for (const Case& C : Cases) {
        Store().DeleteKey(QStringLiteral("Software"));
        // std::nullopt leaves the value absent, while an empty QString stores an empty one.
        if (C.Stored) Reg.SetValue(QStringLiteral("FormInfo\\F"), *C.Stored);
        QWidget Form;
        Form.setGeometry(7, 9, 301, 151);
        const QRect Before = Form.frameGeometry();
        Controls.GetFormInfo(QStringLiteral("FormInfo\\F"), &Form, C.Center);
        if (C.Moved)
            EXPECT_EQ(Form.frameGeometry().topLeft(),
                      QPoint((Screen.width() - Before.width()) / 2, (Screen.height() - Before.height()) / 2))
                << C.Name;
        else
            EXPECT_EQ(Form.frameGeometry(), Before) << C.Name;
    }
}

// QelFitPlacement keeps a placement that fits and moves one that spills over onto the screen it
// mostly covers, shrinking it to that screen when it is larger. A placement on no screen falls
// back to the first screen in the list. HangsOffTheRight: 3000 + 900 passes the right edge at
// 3200, so x becomes 3200 - 900 = 2300. FarAway: y becomes 30 + 1050 - 600 = 480.
TEST(PlacementFit, PlacementsAreFittedOntoTheScreenTheyMostlyLieOn)
{
    // Two screens side by side; the left one is the primary one and has a panel at its top.
    const QList<QRect> Screens{QRect(0, 30, 1920, 1050), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* Name;
        QRect Stored;
        QRect Fitted;
    };
    const Case Cases[] = {
        {"Fits", QRect(100, 100, 975, 600), QRect(100, 100, 975, 600)},
        {"FitsOnTheSecondScreen", QRect(2000, 50, 900, 700), QRect(2000, 50, 900, 700)},
        {"UnderThePanel", QRect(100, 0, 975, 600), QRect(100, 30, 975, 600)},
        {"HangsOffTheRight", QRect(3000, 100, 900, 700), QRect(2300, 100, 900, 700)},
        {"LargerThanItsScreen", QRect(1950, 0, 1400, 1200), QRect(1920, 0, 1280, 1024)},
        {"LargerThanAnyScreen", QRect(-50, -50, 5000, 3000), QRect(0, 30, 1920, 1050)},
        {"OnAScreenThatWasRemoved", QRect(4000, 200, 975, 600), QRect(945, 200, 975, 600)},
        {"FarAway", QRect(-9000, 9000, 975, 600), QRect(0, 480, 975, 600)},
        {"MostlyOnTheSecond", QRect(1800, 100, 800, 600), QRect(1920, 100, 800, 600)},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(QelFitPlacement(C.Stored, Screens), C.Fitted) << C.Name;
    // With no screens there is nothing to fit to, and the placement comes back unchanged.
    EXPECT_EQ(QelFitPlacement(QRect(1, 2, 3, 4), {}), QRect(1, 2, 3, 4));
}

// Stands in for a window manager: a window has a frame once it has been shown (and keeps it
// when it is hidden again, as Qt keeps the last measured frame).
class FramedRestarts : public RegistryControls {
protected:
    void SetUp() override
    {
        RegistryControls::SetUp();
        // A window handle exists once the widget has been shown, so margins are zero before the
        // first show and stay in place after close.
        Prompts.Frames = [this](const QWidget* Form) { return Form->windowHandle() ? Frame : QMargins(); };
    }
    void TearDown() override { Prompts.Frames = {}; }

    // One run of a program: the window is created, restored, shown, perhaps changed, closed
    // and its placement stored.
    void Run(const std::function<void(QWidget&)>& WhileShown = {})
    {
        QWidget Form;
        // Restores before the first show, with centring on for a run that finds nothing stored.
        Controls.GetFormInfo(QStringLiteral("FormInfo\\F"), &Form, true);
        Form.show();
        // Waits for exposure, then handles pending events, so Shown and ShownOuter hold the placed
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        QCoreApplication::processEvents();
        Shown = Form.geometry();
        ShownOuter = Form.frameGeometry();
        if (WhileShown) WhileShown(Form);
        Form.close();
        // Stores after close, so SetFormInfo must work from the hidden widget and its last known
        // frame.
        Controls.SetFormInfo(QStringLiteral("FormInfo\\F"), &Form);
    }
    QString Stored() { return StoredString(Base + "\\FormInfo", "F"); }

    QMargins Frame;
    QRect Shown;
    QRect ShownOuter;
};

TEST_F(FramedRestarts, TenRestartsLeaveThePlacementAsTheUserLeftIt)
{
    // For each frame size the stored string must not drift. A 500 by 300 client at 60, 70 with
    // margins (1, 24, 1, 1) is stored as "325, 59, 46, 502, wsNormal". Ten show and store cycles
    // must show the same client and keep that string.
    for (const QMargins& WindowFrame : {QMargins(), QMargins(1, 24, 1, 1), QMargins(4, 30, 4, 4)}) {
        SCOPED_TRACE(WindowFrame.top());
        Store().DeleteKey(QStringLiteral("Software"));
        Frame = WindowFrame;
        // The first run has nothing stored: the user places the window.
        Run([](QWidget& Form) { Form.setGeometry(60, 70, 500, 300); });
        const QRect Outer = QRect(60, 70, 500, 300).marginsAdded(Frame);
        EXPECT_EQ(Stored(), QStringLiteral("%1, %2, %3, %4, wsNormal")
                                .arg(Outer.height())
                                .arg(Outer.x())
                                .arg(Outer.y())
                                .arg(Outer.width()));
        const QString First = Stored();
        for (int Restart = 0; Restart < 10; ++Restart) {
            Run();
            EXPECT_EQ(Shown, QRect(60, 70, 500, 300)) << "restart " << Restart;
            EXPECT_EQ(Stored(), First) << "restart " << Restart;
        }
    }
}

TEST_F(FramedRestarts, MaximisedStartKeepsTheNormalPlacementForLater)
{
    Frame = QMargins(1, 24, 1, 1);
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    // "400, 30, 40, 500, wsMaximized" names the normal frame: 30, 40, 500 wide and 400 high. With
    // margins (1, 24, 1, 1), the normal client is 31, 64, 498 by 375. Closing while maximised
    // keeps the string unchanged.
    Reg.SetValue(QStringLiteral("FormInfo\\F"), QStringLiteral("400, 30, 40, 500, wsMaximized"));
    // Exit while still maximised: the normal placement is stored, not the maximised one.
    for (int Restart = 0; Restart < 3; ++Restart) {
        Run([](QWidget& Form) { EXPECT_TRUE(Form.windowState() & Qt::WindowMaximized); });
        EXPECT_EQ(Stored(), QStringLiteral("400, 30, 40, 500, wsMaximized"));
    }
    // Leaving the maximised state gives the stored window, which fits the screen.
    Run([&](QWidget& Form) {
        Form.showNormal();
        // qWaitFor gives the platform up to a second to apply the normal geometry before it is
        // checked.
        QTest::qWaitFor([&] { return Form.geometry() == QRect(30, 40, 500, 400).marginsRemoved(Frame); }, 1000);
        EXPECT_EQ(Form.geometry(), QRect(30, 40, 500, 400).marginsRemoved(Frame));
        EXPECT_TRUE(Screen.contains(Form.geometry().marginsAdded(Frame)));
    });
    EXPECT_EQ(Stored(), QStringLiteral("400, 30, 40, 500, wsNormal"));

    // A window saved maximised over the whole screen (an older store) comes back fitted. The
    // platform keeps a window of the screen's size on the screen with its own frame, so that
    // frame is the one measured here.
    Prompts.Frames = {};
    // A frame 8 wider and 60 taller than the available area, starting at -4, -4; it must come back
    // inside the screen.
    Reg.SetValue(QStringLiteral("FormInfo\\F"),
                 QStringLiteral("%1, -4, -4, %2, wsMaximized").arg(Screen.height() + 60).arg(Screen.width() + 8));
    Run([&](QWidget& Form) {
        Form.showNormal();
        QTest::qWait(100);
        EXPECT_TRUE(Screen.contains(Form.frameGeometry()))
            << Form.frameGeometry().x() << "," << Form.frameGeometry().y();
    });
}

// Window managers frame a maximised window without its borders: the normal placement is stored
// with the frame the window had while normal, so restarts that leave the maximised state and
// take it again give back the window the user had instead of shrinking or growing it each time.
// Some report the normal frame only a moment after the window has become normal again.
TEST_F(FramedRestarts, MaximisedExitStoresTheNormalPlacementWithTheNormalFrame)
{
    Frame = QMargins(1, 20, 1, 5);
    // A maximised window has no side or bottom margin and a 19 pixel top, unlike the normal frame.
    const QMargins MaximisedFrame(0, 19, 0, 0);
    const QRect Normal(60, 70, 500, 300);
    const QRect Outer = Normal.marginsAdded(Frame);
    const QString Expected = QStringLiteral("%1, %2, %3, %4, wsMaximized")
                                 .arg(Outer.height())
                                 .arg(Outer.x())
                                 .arg(Outer.y())
                                 .arg(Outer.width());
    auto Maximise = [](QWidget& Form) {
        QTest::qWait(250); // the normal window stays a moment before the user maximises it
        Form.showMaximized();
        QTest::qWaitFor([&] { return bool(Form.windowState() & Qt::WindowMaximized); }, 1000);
        QTest::qWait(50);
    };
    // With a delay of 0 the normal frame is reported at once; with 150 the maximised frame is
    // still reported for 150 ms after the window turns normal.
    for (const int FrameDelay : {0, 150}) {
        SCOPED_TRACE(FrameDelay);
        Store().DeleteKey(QStringLiteral("Software"));
        bool WasMaximised = false;
        QElapsedTimer SinceNormal;
        // WasMaximised records the last maximised call, so the next normal call starts the
        // SinceNormal clock.
        Prompts.Frames = [&](const QWidget* Form) {
            if (!Form->windowHandle()) return QMargins();
            if (Form->windowState() & Qt::WindowMaximized) {
                WasMaximised = true;
                return MaximisedFrame;
            }
            if (WasMaximised) {
                WasMaximised = false;
                SinceNormal.start();
            }
            return SinceNormal.isValid() && SinceNormal.elapsed() < FrameDelay ? MaximisedFrame : Frame;
        };
        Run([&](QWidget& Form) {
            Form.setGeometry(Normal);
            Maximise(Form);
        });
        // Expected is the normal client with the normal frame, "325, 59, 50, 502, wsMaximized",
        // never one measured with the maximised frame.
        EXPECT_EQ(Stored(), Expected);
        for (int Restart = 0; Restart < 5; ++Restart) {
            Run([&](QWidget& Form) {
                Form.showNormal();
                QTest::qWait(FrameDelay);
                QTest::qWaitFor([&] { return Form.geometry() == Normal; }, 1000);
                EXPECT_EQ(Form.geometry(), Normal) << "restart " << Restart;
                Maximise(Form);
            });
            EXPECT_EQ(Stored(), Expected) << "restart " << Restart;
        }
    }
}

TEST_F(FramedRestarts, OffScreenOrOversizedPlacementIsFittedAndThenKept)
{
    // The platform keeps a window of the screen's size on the screen with its own frame, so
    // that frame is the one measured here.
    Prompts.Frames = {};
    const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The three placements lie below the screen, are wider than any screen, and sit far up-left.
    // Each is fitted on the first run, and the fitted string must survive a second run unchanged.
    for (const char* Placement :
         {"400, 5000, 40, 500, wsNormal", "4000, 10, 10, 5000, wsNormal", "300, -900, -700, 400, wsNormal"}) {
        SCOPED_TRACE(Placement);
        Reg.SetValue(QStringLiteral("FormInfo\\F"), QString::fromLatin1(Placement));
        Run();
        EXPECT_TRUE(Screen.contains(ShownOuter))
            << ShownOuter.x() << "," << ShownOuter.y() << " " << ShownOuter.width();
        const QString Fitted = Stored();
        Run();
        EXPECT_EQ(Stored(), Fitted);
    }
}

TEST_F(RegistryControls, BadPlacementNumberRaises)
{
    // Every piece must be a number; the x raises EQelConvertError instead of being skipped.
    Reg.SetValue(QStringLiteral("FormInfo\\F"), QStringLiteral("200, x, 6, 300, wsNormal"));
    QWidget Form;
    EXPECT_THROW(Controls.GetFormInfo(QStringLiteral("FormInfo\\F"), &Form, true), EQelConvertError);
}

// Q_OBJECT gives the class its own meta-object, so its own name appears in the warning; the moc
// file included at the end supplies it.
class TFormUnderTest : public QWidget {
    Q_OBJECT
};

TEST_F(RegistryControls, FormNotDesignedIsWarnedEveryTimeAndStillMoved)
{
    Reg.SetValue(QStringLiteral("FormInfo\\F"), QStringLiteral("200, 5, 6, 300, wsNormal"));
    TFormUnderTest Form;
    // With the designed-position property false, each restore warns (twice here), yet the form
    // still gets the stored geometry.
    Form.setProperty(QelPositionDesignedProperty, false);
    Controls.GetFormInfo(QStringLiteral("FormInfo\\F"), &Form, true);
    Controls.GetFormInfo(QStringLiteral("FormInfo\\F"), &Form, true);
    const QString Expected =
        QStringLiteral("This warning indicates that position of TFormUnderTest will not be restored as "
                       "TFormUnderTest.Position <> poDesigned.");
    EXPECT_EQ(Warnings, (QStringList{Expected, Expected}));
    EXPECT_EQ(Form.frameGeometry(), QRect(5, 6, 300, 200));
}

TEST_F(RegistryControls, ImportFormInfo)
{
    // Separate Height, Left, Top, Width and WindowState values are joined into one placement
    // string. With the last argument true the old key is removed; with false it stays.
    for (const auto& [Name, Value] :
         {std::pair{"Height", "400"}, {"Left", "10"}, {"Top", "20"}, {"Width", "640"}, {"WindowState", "0"}})
        Reg.SetValue(QStringLiteral("Old\\") + QLatin1String(Name), QString::fromLatin1(Value));
    Controls.ImportFormInfo(QStringLiteral("Old"), QStringLiteral("FormInfo\\New"), true);
    EXPECT_EQ(StoredString(Base + "\\FormInfo", "New"), QStringLiteral("400, 10, 20, 640, wsMaximized"));
    EXPECT_FALSE(Reg.KeyExists(QStringLiteral("Old")));

    Reg.SetValue(QStringLiteral("Partial\\Left"), QStringLiteral("3"));
    Controls.ImportFormInfo(QStringLiteral("Partial"), QStringLiteral("FormInfo\\P"), false);
    // Absent fields are written as 0 and the state as wsNormal.
    EXPECT_EQ(StoredString(Base + "\\FormInfo", "P"), QStringLiteral("0, 3, 0, 0, wsNormal"));
    EXPECT_TRUE(Reg.KeyExists(QStringLiteral("Partial")));

    // A missing old key writes nothing.
    Controls.ImportFormInfo(QStringLiteral("Missing"), QStringLiteral("FormInfo\\M"), false);
    EXPECT_FALSE(Reg.ValueExists(QStringLiteral("FormInfo\\M")));

    // A field stored as a number instead of text raises EQelConvertError.
    Reg.SetValue(QStringLiteral("Numbers\\Height"), 400);
    EXPECT_THROW(Controls.ImportFormInfo(QStringLiteral("Numbers"), QStringLiteral("FormInfo\\N"), false),
                 EQelConvertError);
}

// ---------------------------------------------------------------------------------------
// Check lists

void AddItems(QListWidget& List, const QStringList& Names, const QList<bool>& Checked = {})
{
    // Names past the end of Checked stay unchecked; each item is parented to List, which deletes
    // it.
    for (qsizetype i = 0; i < Names.size(); ++i) {
        auto* Item = new QListWidgetItem(Names.at(i), &List);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        Item->setCheckState(i < Checked.size() && Checked.at(i) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList CheckedItems(const QListWidget& List)
{
    QStringList Names;
    for (int i = 0; i < List.count(); ++i)
        if (List.item(i)->checkState() == Qt::Checked) Names << List.item(i)->text();
    return Names;
}

QStringList Items(const QListWidget& List)
{
    QStringList Names;
    for (int i = 0; i < List.count(); ++i)
        Names << List.item(i)->text();
    return Names;
}

TEST_F(RegistryControls, CheckListFirstTimeThenFromTheStore)
{
    QListWidget Design;
    AddItems(Design, {"CRC32", "MD5", "SHA1"});
    // With no stored subkey the last argument decides the check marks: false clears them all, true
    // checks every item.
    Controls.GetCheckListBox(QStringLiteral("HashTypes"), &Design, false);
    EXPECT_TRUE(CheckedItems(Design).isEmpty());
    Controls.GetCheckListBox(QStringLiteral("HashTypes"), &Design, true);
    EXPECT_EQ(CheckedItems(Design), (QStringList{"CRC32", "MD5", "SHA1"}));

    QListWidget Saved;
    AddItems(Saved, {"Tiger", "MD5", "Haval", "MD5"}, {true, false, true, true});
    Reg.SetValue(QStringLiteral("HashTypes\\Stale"), 1);
    // SetCheckListBox replaces the whole subkey, so Stale goes, and writes one value per text in
    // list order. The two MD5 items become a single value, which is stored checked.
    Controls.SetCheckListBox(QStringLiteral("HashTypes"), &Saved);
    QStringList Names;
    Reg.GetValueNames(QStringLiteral("HashTypes"), Names);
    EXPECT_EQ(Names, (QStringList{"Tiger", "MD5", "Haval"})); // the subkey was replaced; equal texts made one value

    QListWidget Sorted;
    Sorted.setSortingEnabled(true);
    AddItems(Sorted, {"CRC32"});
    // Loading replaces the items with the stored names, so CRC32 goes, and the sorting widget
    // reorders them.
    Controls.GetCheckListBox(QStringLiteral("HashTypes"), &Sorted, true);
    EXPECT_EQ(Items(Sorted), (QStringList{"Haval", "MD5", "Tiger"}));
    EXPECT_EQ(CheckedItems(Sorted), (QStringList{"Haval", "MD5", "Tiger"}));

    // A value of 0 unchecks the item but keeps it in stored order.
    Reg.SetValue(QStringLiteral("HashTypes\\MD5"), 0);
    QListWidget Unsorted;
    Controls.GetCheckListBox(QStringLiteral("HashTypes"), &Unsorted, false);
    EXPECT_EQ(Items(Unsorted), (QStringList{"Tiger", "MD5", "Haval"}));
    EXPECT_EQ(CheckedItems(Unsorted), (QStringList{"Tiger", "Haval"}));

    Reg.SetValue(QStringLiteral("HashTypes\\MD5"), QStringLiteral("1"));
    // A text value where a number is expected raises ERegistryStore.
    EXPECT_THROW(Controls.GetCheckListBox(QStringLiteral("HashTypes"), &Unsorted, false), ERegistryStore);

    // An existing but empty subkey empties the list.
    Store().DeleteKey(Base + "\\HashTypes");
    Store().CreateKey(Base + "\\HashTypes");
    Controls.GetCheckListBox(QStringLiteral("HashTypes"), &Unsorted, true);
    EXPECT_EQ(Unsorted.count(), 0);
}

// An empty or bare-backslash subkey must neither clear nor write the root key: Version survives
// and no value named A appears there.
TEST_F(RegistryControls, EmptySubKeyNeverReplacesTheWholeStore)
{
    Reg.SetValue(QStringLiteral("Version"), QStringLiteral("1"));
    QListWidget List;
    AddItems(List, {"A"});
    QMenu Menu;
    QComboBox Combo;
    Controls.SetCheckListBox(QString(), &List);
    Controls.SetCheckListBox(QStringLiteral("\\"), &List);
    Controls.SetMenu(QString(), &Menu);
    Controls.SetComboBox(QString(), &Combo, true);
    EXPECT_TRUE(Reg.ValueExists(QStringLiteral("Version")));
    EXPECT_FALSE(Reg.ValueExists(QStringLiteral("A")));
}

// ---------------------------------------------------------------------------------------
// List view columns

TEST_F(RegistryControls, ColumnWidths)
{
    QTreeWidget View;
    View.setColumnCount(3);
    View.setColumnWidth(0, 120);
    View.setColumnWidth(1, 80);
    View.setColumnWidth(2, 200);
    Controls.SetListViewInfo(QStringLiteral("Columns\\Result"), &View);
    // Widths are stored joined by ", ".
    EXPECT_EQ(StoredString(Base + "\\Columns", "Result"), QStringLiteral("120, 80, 200"));

    QTreeWidget Other;
    Other.setColumnCount(2);
    Reg.SetValue(QStringLiteral("Columns\\Result"), QStringLiteral("50, 60, 70"));
    // Stored widths beyond the view's column count are ignored.
    Controls.GetListViewInfo(QStringLiteral("Columns\\Result"), &Other);
    EXPECT_EQ(Other.columnWidth(0), 50);
    EXPECT_EQ(Other.columnWidth(1), 60);

    Reg.SetValue(QStringLiteral("Columns\\Result"), QStringLiteral("50,60"));
    // Pieces must be separated by ", "; a bare comma raises EQelConvertError.
    EXPECT_THROW(Controls.GetListViewInfo(QStringLiteral("Columns\\Result"), &Other), EQelConvertError);
}

TEST_F(RegistryControls, ImportListViewInfo)
{
    // The old comma-separated Columns\Sizes value is rewritten with ", ", and its empty piece is
    // kept; true removes the old key.
    Reg.SetValue(QStringLiteral("OldView\\Columns\\Sizes"), QStringLiteral("10,20,,30"));
    Controls.ImportListViewInfo(QStringLiteral("OldView"), QStringLiteral("Columns\\View"), true);
    EXPECT_EQ(StoredString(Base + "\\Columns", "View"), QStringLiteral("10, 20, , 30"));
    EXPECT_FALSE(Reg.KeyExists(QStringLiteral("OldView")));
}

// ---------------------------------------------------------------------------------------
// Fonts

TEST_F(RegistryControls, FontStringRoundTrip)
{
    struct Case {
        const char* Name;
        QString Family;
        int Size;
        bool Bold, Italic, Underline, Strike;
        TQelColor Color;
        QString Text;
    };
    // Stored as the quoted family, the point size, the style flags in brackets joined by |, and
    // the colour in brackets. The colour is written as a name where one exists, otherwise as $
    // with eight hex digits.
    const Case Cases[] = {
        {"Underlined red", "Arial", 10, false, false, true, false, clRed, "\"Arial\", 10, [Underline], [clRed]"},
        {"Plain", "Segoe UI", 9, false, false, false, false, clWindowText, "\"Segoe UI\", 9, [], [clWindowText]"},
        {"AllStyles", "Mono", 12, true, true, true, true, 0x123456,
         "\"Mono\", 12, [Bold|Italic|Underline|Strikeout], [$00123456]"},
    };
    for (const Case& C : Cases) {
        QFont Font(C.Family, C.Size);
        Font.setBold(C.Bold);
        Font.setItalic(C.Italic);
        Font.setUnderline(C.Underline);
        Font.setStrikeOut(C.Strike);
        Controls.SetFont(QStringLiteral("Fonts\\F"), Font, C.Color);
        EXPECT_EQ(StoredString(Base + "\\Fonts", "F"), C.Text) << C.Name;

        // Back starts with another family, size and bold state, which proves each field is
        // overwritten.
        QFont Back(QStringLiteral("Other"), 30);
        Back.setBold(!C.Bold);
        TQelColor Color = clBlack;
        Controls.GetFont(QStringLiteral("Fonts\\F"), Back, Color);
        EXPECT_EQ(Back.family(), C.Family) << C.Name;
        EXPECT_EQ(Back.pointSize(), C.Size) << C.Name;
        EXPECT_EQ(Back.bold(), C.Bold) << C.Name;
        EXPECT_EQ(Back.italic(), C.Italic) << C.Name;
        EXPECT_EQ(Back.underline(), C.Underline) << C.Name;
        EXPECT_EQ(Back.strikeOut(), C.Strike) << C.Name;
        EXPECT_EQ(Color, C.Color) << C.Name;
    }
}

TEST_F(RegistryControls, BadFontStringsRaise)
{
    // An unknown colour name, a size that is not a number, a missing ", " and a hex colour without
    // $ each raise EQelConvertError.
    for (const char* Text : {"\"Arial\", 10, [], [clNoSuchColour]", "\"Arial\", ten, [], [clRed]", "\"Arial\" 10",
                             "\"Arial\", 10, [], [00FF00]"}) {
        Reg.SetValue(QStringLiteral("Fonts\\F"), QString::fromLatin1(Text));
        QFont Font;
        TQelColor Color = clBlack;
        EXPECT_THROW(Controls.GetFont(QStringLiteral("Fonts\\F"), Font, Color), EQelConvertError) << Text;
    }
}

TEST(QelColor, NamesAndHex)
{
    // Colour names compare case-insensitively. "$FF" equals clRed, and clRed converts to
    // QColor(255, 0, 0), so the lowest byte of a TQelColor holds red.
    EXPECT_EQ(QelColorToString(clRed), QStringLiteral("clRed"));
    EXPECT_EQ(QelColorToString(0x00ABCDEF), QStringLiteral("$00ABCDEF"));
    EXPECT_EQ(QelStringToColor(QStringLiteral("clbtnface")), clBtnFace);
    EXPECT_EQ(QelStringToColor(QStringLiteral("$FF")), clRed);
    EXPECT_EQ(QelColorToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(QelColorFromQColor(QColor(0, 0, 255)), clBlue);
}

// ---------------------------------------------------------------------------------------
// Menus and combo boxes

TEST_F(RegistryControls, MenuRoundTrip)
{
    QMenu Menu;
    Menu.addAction(QStringLiteral("&Open"));
    Menu.addSeparator();
    Menu.addAction(QStringLiteral("E&xit"));
    Controls.SetMenu(QStringLiteral("Recent"), &Menu);
    // Count includes the separator, so it is three; items are stored as Item0, Item1 and so on
    // from zero.
    EXPECT_EQ(Reg.GetValue(QStringLiteral("Recent\\Count")), QVariant(qint32(3)));
    EXPECT_EQ(StoredString(Base + "\\Recent", "Item2"), QStringLiteral("E&xit"));

    QMenu Back;
    Back.addAction(QStringLiteral("stale"));
    QStringList Clicked;
    // GetMenu drops the stale action, rebuilds the menu from the store with Reg as each action's
    // parent, and calls the callback with the triggered action.
    Controls.GetMenu(QStringLiteral("Recent"), &Back, [&](QAction* Item) { Clicked << Item->text(); });
    ASSERT_EQ(Back.actions().size(), 3);
    EXPECT_EQ(Back.actions().at(0)->text(), QStringLiteral("&Open"));
    EXPECT_TRUE(Back.actions().at(1)->isSeparator());
    EXPECT_EQ(Back.actions().at(0)->parent(), &Reg);
    Back.actions().at(2)->trigger();
    EXPECT_EQ(Clicked, QStringList{QStringLiteral("E&xit")});

    Reg.DeleteValue(QStringLiteral("Recent\\Count"));
    // Without Count the menu cannot be read, and ERegistryStore is raised.
    EXPECT_THROW(Controls.GetMenu(QStringLiteral("Recent"), &Back, nullptr), ERegistryStore);
}

TEST_F(RegistryControls, ComboBoxRoundTrip)
{
    QComboBox Combo;
    Combo.setEditable(true);
    Combo.addItems({QStringLiteral("one"), QStringLiteral("two")});
    Combo.setEditText(QStringLiteral("typed"));
    Controls.SetComboBox(QStringLiteral("Combo"), &Combo, true);
    EXPECT_EQ(StoredString(Base + "\\Combo", "Text"), QStringLiteral("typed"));
    QStringList Names;
    Reg.GetValueNames(QStringLiteral("Combo"), Names);
    // Values appear in write order: Count, Text, then the items.
    EXPECT_EQ(Names, (QStringList{"Count", "Text", "Item0", "Item1"}));

    QComboBox Back;
    Back.setEditable(true);
    Back.addItem(QStringLiteral("stale"));
    // Stale items are replaced. With true the stored edit text is set; with false the current text
    // is left empty.
    Controls.GetComboBox(QStringLiteral("Combo"), &Back, true);
    EXPECT_EQ(Back.count(), 2);
    EXPECT_EQ(Back.itemText(1), QStringLiteral("two"));
    EXPECT_EQ(Back.currentText(), QStringLiteral("typed"));
    Controls.GetComboBox(QStringLiteral("Combo"), &Back, false);
    EXPECT_EQ(Back.currentText(), QString());

    // false stores an empty Text instead of the edit text.
    Controls.SetComboBox(QStringLiteral("Combo"), &Combo, false);
    EXPECT_EQ(StoredString(Base + "\\Combo", "Text"), QString());
}

// ---------------------------------------------------------------------------------------
// Key content files and .reg export

TEST_F(RegistryControls, KeyContentSaveAndLoad)
{
    Reg.SetValue(QStringLiteral("Src\\Name"), QStringLiteral("Tessaly"));
    Reg.SetValue(QStringLiteral("Src\\Count"), -3);
    Reg.SetValue(QStringLiteral("Src\\Pair"), QStringLiteral("a=b"));
    Reg.SetValue(QStringLiteral("Src\\Bin"), 1.0);
    Reg.SetValue(QStringLiteral("Src\\Sub\\Deep"), 1);
    const QString File = Dir.filePath(QStringLiteral("content.txt"));
    Reg.SaveKeyContentToFile(QStringLiteral("Src"), File, QStringLiteral("="));
    // Writes one Name=Value line per value with CR LF endings. Subkeys are left out, and the
    // double value comes out empty.
    EXPECT_EQ(ReadAll(File), QByteArray("Name=Tessaly\r\nCount=-3\r\nPair=a=b\r\nBin=\r\n"));

    // Loading skips Pair=a=b, where the separator occurs twice, and stores every value as text, so
    // Count reads back as the string "-3".
    Reg.LoadKeyContentFromFile(QStringLiteral("Dst"), File, QStringLiteral("="));
    QStringList Names;
    Reg.GetValueNames(QStringLiteral("Dst"), Names);
    EXPECT_EQ(Names, (QStringList{"Name", "Count", "Bin"}));
    EXPECT_EQ(Reg.GetValue(QStringLiteral("Dst\\Count")), QVariant(QStringLiteral("-3")));
    EXPECT_EQ(Reg.GetValue(QStringLiteral("Dst\\Bin")), QVariant(QString()));
}

TEST_F(RegistryControls, KeyContentLoadRules)
{
    const QString File = Dir.filePath(QStringLiteral("in.txt"));
    {
        QFile Out(File);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        // The file is UTF-8 with a byte-order mark. A line without the separator, or with it
        // twice, is skipped, and the path before First is dropped from the name.
        Out.write("\xEF\xBB\xBF"
                  "Some\\Path\\FirstQZ\xC3\xA9t\xC3\xA9\n"
                  "SecondqzTwo\r\n"
                  "nothing here\n"
                  "aqzbqzc\n");
    }
    // A separator of letters only is matched whatever its case.
    Reg.LoadKeyContentFromFile(QStringLiteral("Loaded"), File, QStringLiteral("qZ"));
    QStringList Names;
    Reg.GetValueNames(QStringLiteral("Loaded"), Names);
    EXPECT_EQ(Names, (QStringList{"First", "Second"}));
    EXPECT_EQ(Reg.GetValue(QStringLiteral("Loaded\\First")), QVariant(QStringLiteral("été")));
}

TEST_F(RegistryControls, KeyContentFileErrors)
{
    Reg.SetValue(QStringLiteral("Src\\Name"), QStringLiteral("x"));
    const QString Unwritable = Dir.filePath(QStringLiteral("no/such/folder/out.txt"));
    const QString Missing = Dir.filePath(QStringLiteral("missing.txt"));
    // Without SetRaiseExceptions the open failures pass silently and nothing is created. With it,
    // each raises ERegistryEnhanced, whose message follows SetLangType.
    EXPECT_NO_THROW(Reg.SaveKeyContentToFile(QStringLiteral("Src"), Unwritable, QStringLiteral("=")));
    EXPECT_NO_THROW(Reg.LoadKeyContentFromFile(QStringLiteral("Dst"), Missing, QStringLiteral("=")));
    EXPECT_FALSE(Reg.KeyExists(QStringLiteral("Dst")));
    Reg.SetRaiseExceptions(true);
    for (auto Lang : {ltEnglish, ltFrench}) {
        Reg.SetLangType(Lang);
        const QString Expected =
            Lang == ltEnglish ? QStringLiteral("Can't open file.") : QStringLiteral("Impossible d'ouvrir le fichier.");
        try {
            Reg.SaveKeyContentToFile(QStringLiteral("Src"), Unwritable, QStringLiteral("="));
            ADD_FAILURE() << "no exception";
        } catch (const ERegistryEnhanced& E) {
            EXPECT_EQ(E.Message(), Expected);
        }
        try {
            Reg.LoadKeyContentFromFile(QStringLiteral("Dst"), Missing, QStringLiteral("="));
            ADD_FAILURE() << "no exception";
        } catch (const ERegistryEnhanced& E) {
            EXPECT_EQ(E.Message(), Expected);
        }
    }
    Reg.SetLangType(ltEnglish);
}

TEST_F(RegistryControls, KeyContentLoadsOnlyRegularFiles)
{
    // A FIFO nobody writes to would block the load for ever, /dev/zero would never end, and a
    // folder holds no lines: each is a file that cannot be opened, never an endless read.
    const QString Fifo = Dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    // Each source is refused quietly, and as ERegistryEnhanced once exceptions are on; no Dst key
    // is created either way.
    for (const QString& Source : {Fifo, QStringLiteral("/dev/zero"), Dir.path()}) {
        Reg.SetRaiseExceptions(false);
        EXPECT_NO_THROW(Reg.LoadKeyContentFromFile(QStringLiteral("Dst"), Source, QStringLiteral("=")))
            << Source.toStdString();
        EXPECT_FALSE(Reg.KeyExists(QStringLiteral("Dst")));
        Reg.SetRaiseExceptions(true);
        EXPECT_THROW(Reg.LoadKeyContentFromFile(QStringLiteral("Dst"), Source, QStringLiteral("=")), ERegistryEnhanced)
            << Source.toStdString();
    }
    Reg.SetRaiseExceptions(false);
}

TEST_F(RegistryControls, ExportToRegFile)
{
    // Bytes 0 to 59, enough to wrap the hex over three lines.
    QByteArray Sixty;
    for (int i = 0; i < 60; ++i)
        Sixty.append(char(i));
    Store().CreateKey(Base + "\\Export\\Sub");
    Store().WriteValue(Base + "\\Export", TRegistryValue::FromString(QString(), QStringLiteral("default")));
    Store().WriteValue(Base + "\\Export",
                       TRegistryValue::FromString(QStringLiteral("Path\\Name"), QStringLiteral("C:\\x \"q\"")));
    Store().WriteValue(Base + "\\Export", TRegistryValue::FromDWord(QStringLiteral("Num"), 0xAB));
    Store().WriteValue(Base + "\\Export", TRegistryValue::FromString(QStringLiteral("Exp"), QStringLiteral("%A%"),
                                                                     RegistryType::ExpandString));
    Store().WriteValue(Base + "\\Export", TRegistryValue::FromBinary(QStringLiteral("Bin"), Sixty));
    TRegistryValue Multi =
        TRegistryValue::FromString(QStringLiteral("Multi"), QStringLiteral("a"), RegistryType::MultiString);
    Store().WriteValue(Base + "\\Export", Multi);
    Store().WriteValue(Base + "\\Export\\Sub", TRegistryValue::FromDWord(QStringLiteral("In"), 1));
    Store().CreateKey(Base + "\\Export\\Sub2");

    const QString File = Dir.filePath(QStringLiteral("export.reg"));
    Reg.ExportKeyToRegFile(QStringLiteral("Export"), File);
    // Upper-case two-digit hex for the bytes From to To - 1, joined by commas.
    auto HexRun = [&](int From, int To) {
        QStringList Bytes;
        for (int i = From; i < To; ++i)
            Bytes << QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
        return Bytes.join(QLatin1Char(',')).toLatin1();
    };
    // REGEDIT4 header, then each key after a blank line, followed by its values. The default value
    // is @, backslashes are doubled and dwords take eight hex digits. The expand string is written
    // like plain text, and the multi-string as an empty string. Binary wraps after 26, then 25
    // bytes per line, each line ending in a comma and backslash. Subkeys follow their parent, and
    // the empty Sub2 still gets its header.
    const QByteArray Expected = "REGEDIT4\r\n"
                                "\r\n[HKEY_CURRENT_USER\\Software\\Norvane\\Tessaly\\Export]\r\n"
                                "@=\"default\"\r\n"
                                "\"Path\\\\Name\"=\"C:\\\\x \"q\"\"\r\n"
                                "\"Num\"=dword:000000AB\r\n"
                                "\"Exp\"=\"%A%\"\r\n"
                                "\"Bin\"=hex:" +
                                HexRun(0, 26) + ",\\\r\n" + HexRun(26, 51) + ",\\\r\n" + HexRun(51, 60) +
                                "\r\n"
                                "\"Multi\"=\"\"\r\n"
                                "\r\n[HKEY_CURRENT_USER\\Software\\Norvane\\Tessaly\\Export\\Sub]\r\n"
                                "\"In\"=dword:00000001\r\n"
                                "\r\n[HKEY_CURRENT_USER\\Software\\Norvane\\Tessaly\\Export\\Sub2]\r\n";
    EXPECT_EQ(ReadAll(File), Expected);

    // The export loads as a store.
    QTemporaryDir StoreDir;
    // Copied under the hive's file name, the export must load back as a store with all six values,
    // the escaped name and the binary bytes intact.
    ASSERT_TRUE(QFile::copy(File, StoreDir.filePath(QStringLiteral("HKEY_CURRENT_USER.reg"))));
    TRegistryStore Loaded(StoreDir.path(), TRegistryHive::CurrentUser);
    const auto Tree = Loaded.ReadTree(Base + "\\Export");
    ASSERT_TRUE(Tree.has_value());
    EXPECT_EQ(Tree->Values.size(), 6);
    EXPECT_EQ(Loaded.ReadValue(Base + "\\Export", QStringLiteral("Path\\Name"))->AsString(),
              QStringLiteral("C:\\x \"q\""));
    EXPECT_EQ(Loaded.ReadValue(Base + "\\Export", QStringLiteral("Bin"))->Data, Sixty);
    EXPECT_TRUE(Loaded.KeyExists(Base + "\\Export\\Sub2"));

    // A missing key or an unwritable file: nothing happens, nothing is reported.
    const QString Untouched = Dir.filePath(QStringLiteral("untouched.reg"));
    Reg.ExportKeyToRegFile(QStringLiteral("Missing"), Untouched);
    EXPECT_FALSE(QFile::exists(Untouched));
    Reg.SetRaiseExceptions(true);
    EXPECT_NO_THROW(Reg.ExportKeyToRegFile(QStringLiteral("Export"), Dir.filePath(QStringLiteral("no/dir/x.reg"))));
}

TEST_F(RegistryControls, OptionsLayoutCanBeExportedAndSearched)
{
    QListWidget Types;
    AddItems(Types, {"CRC32", "MD5", "SHA1"}, {true, true, false});
    Reg.SetValue(QStringLiteral("Options\\HashCase"), 0);
    Reg.SetValue(QStringLiteral("Options\\ProxyAddress"), QStringLiteral("proxy.local"));
    Controls.SetCheckListBox(QStringLiteral("HashTypes"), &Types);
    QWidget Form;
    Form.setGeometry(1, 2, 300, 200);
    Controls.SetFormInfo(QStringLiteral("FormInfo\\Main Window"), &Form);
    // Writes an options layout through Reg and Controls, then finds the MD5 check-list entry with
    // a lower-case query. Exporting from the empty name writes the whole key, including the check
    // list as dwords and the form placement string.
    Reg.Search(QString(), QStringLiteral("md5"), opValue, true);
    EXPECT_EQ(Reg.EntriesFound(), QStringList{Base + QStringLiteral("\\HashTypes\\MD5")});
    const QString File = Dir.filePath(QStringLiteral("all.reg"));
    Reg.ExportKeyToRegFile(QString(), File);
    const QByteArray Text = ReadAll(File);
    EXPECT_TRUE(
        Text.contains("[HKEY_CURRENT_USER\\Software\\Norvane\\Tessaly\\HashTypes]\r\n\"CRC32\"=dword:00000001\r\n"));
    EXPECT_TRUE(Text.contains("\"Main Window\"=\"200, 1, 2, 300, wsNormal\"\r\n"));
}

} // namespace

#include "QelRegistryControlsTest.moc"
