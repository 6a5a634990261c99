/*
 * Tests TQelAboutDialog's version and build arithmetic, the texts, visible parts and colours of
 * the box it shows, where it finds a readme, and how the box reacts to the mouse and keys. The
 * fixture gives the dialog a recording prompts object whose RunModal never shows the box: it reads
 * the box's labels, its visible named children, its icon and its colours into Shown, then returns
 * Result, so Execute runs without a user. The physical memory query is a lambda driven by
 * MemoryBytes. The module path points into a temporary folder, so readme and program-date lookups
 * see only files a test makes there. SetUp sets the locale to US English and TearDown resets both
 * the locale and the shared language texts.
 */
#include "QelAbout.h"
#include "QelAboutDialog.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>

// Makes gtest print a failing QString as quoted text instead of as raw bytes.
void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

// The full option set used by most tests; a test that needs fewer options copies it and excludes
// some.
const TQelAboutDialogOptions MainWindowOptions = {
    opEnableVersionInfo, opFormatVersionInfo, opShowAuthor, opShowBuild64bit, opShowBuildNumber,
    opShowToolLogo,      opShowEmail,         opShowOSInfo, opShowText,       opShowURL};

const TQelVersionInfo Tessaly{"Tessaly", "1.0.22.0", "Copyright (C) 2026", "Norvane"};

// What a shown About box held, read when it is shown.
struct TShownBox {
    // Visible holds the object names of named children that would be visible if the box were
    // shown.
    QString Caption, Application, Version, Copyright, Memory, PhysMem, OSInfo;
    QStringList Visible;
    QImage Icon;
    QColor EmailColour, URLColour, Background;
};

// Acts at point (5, 5) inside Target with the left button; sendEvent delivers the event at once,
// so whatever it opens is already recorded in Opened when this returns.
void SendMouse(QWidget* Target, QEvent::Type Type)
{
    QMouseEvent Event(Type, QPointF(5, 5), Target->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(Target, &Event);
}

// Records what the About box tells and opens, and reads a shown box instead of waiting for a user.
struct TRecordingPrompts : TQelWidgetPrompts {
    // Always answers OK, so a message never stops Execute; the text is kept for the test to
    // compare.
    TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType, TQelMsgDlgButtons) override
    {
        *Messages << Msg;
        return TQelModalResult::mrOK;
    }
    void OpenDocument(const QString& Target) override { *Opened << Target; }
    // Hands the dialog to the fixture's Run, which reads the box instead of waiting for a user.
    int RunModal(QDialog& Dialog) override { return Run(Dialog); }
    void SetDialogParent(QWidget*) override {}

    QStringList* Messages = nullptr;
    QStringList* Opened = nullptr;
    std::function<int(QDialog&)> Run;
};

class About : public ::testing::Test {
protected:
    void SetUp() override
    {
        // US English gives comma group separators, e.g. 16658204 KB shows as "16,658,204 KB".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The display name gives the caption "About Tessaly" and is the fallback when the
        // description is empty.
        QGuiApplication::setApplicationDisplayName("Tessaly");
        Dialog.SetOptions(MainWindowOptions);
        Dialog.SetVersionInfo(Tessaly);
        Dialog.SetAuthor("A. Author");
        Dialog.SetEmail("author@example.org");
        Dialog.SetURL("https://example.org/tessaly");
        Dialog.SetText("Made with Qt");
        // Error is set on every call, but the query reports failure only when MemoryBytes is 0, so
        // a test makes it fail by zeroing MemoryBytes. The default 17058000896 bytes divided by
        // 1024 is exactly 16658204 KB.
        Dialog.Services.PhysicalMemory = [this](quint64& Total, QString& Error) {
            Total = MemoryBytes;
            Error = "Memory query refused";
            return MemoryBytes != 0;
        };
        Prompts.Messages = &Messages;
        Prompts.Opened = &Opened;
        // The cast relies on Execute passing a TQelAboutBox. Shown is cleared first so values from
        // an earlier Execute cannot pass a later check.
        Prompts.Run = [this](QDialog& Dialog) {
            auto& Box = static_cast<TQelAboutBox&>(Dialog);
            Shown = {};
            Shown.Caption = Box.windowTitle();
            Shown.Application = Box.ApplicationLabel->text();
            Shown.Version = Box.VersionLabel->text();
            Shown.Copyright = Box.CopyrightLabel->text();
            Shown.Memory = Box.PhysicalMemoryLabel->text();
            Shown.PhysMem = Box.PhysMem->text();
            Shown.OSInfo = Box.OSInfoLabel->text();
            // isVisibleTo answers for a box that is never shown; children without an object name
            // are left out.
            for (QWidget* Child : Box.findChildren<QWidget*>())
                if (!Child->objectName().isEmpty() && Child->isVisibleTo(&Box)) Shown.Visible << Child->objectName();
            Shown.Icon = Box.ProgramIconImage->pixmap().toImage();
            Shown.EmailColour = Box.EmailLabel->palette().color(QPalette::WindowText);
            Shown.URLColour = Box.URLLabel->palette().color(QPalette::WindowText);
            Shown.Background = Box.palette().color(QPalette::Window);
            // Becomes Execute's result: Accepted makes it return true and Rejected makes it return
            // false.
            return Result;
        };
        // Only the path is set here; no file is made. The readme is looked for beside it as
        // "tessaly.txt", and the program date comes from the file a test writes there.
        TQelAboutDialog::SetModulePath(Dir.filePath("tessaly"));
    }
    void TearDown() override
    {
        // The language texts are shared by all dialogs, so French set by one test would otherwise
        // carry over into later tests.
        QLocale::setDefault(QLocale::c());
        Dialog.SetLangType(ltEnglish);
    }

    TRecordingPrompts Prompts;
    TQelAboutDialog Dialog{Prompts};
    QTemporaryDir Dir;
    quint64 MemoryBytes = 17058000896ULL;
    int Result = QDialog::Accepted;
    QStringList Messages;
    QStringList Opened;
    TShownBox Shown;
};

TEST_F(About, FileVersionArithmetic)
{
    // One version string with its formatted result, its plain result without opFormatVersionInfo,
    // and its build number.
    struct {
        const char* FileVersion;
        const char* Formatted;
        const char* Plain;
        const char* Build;
    } Cases[] = {
        {"1.0.22.0", "1.00.22", "1.0.22", "0"},       {"1.5.3.7", "1.05.03", "1.5.3", "7"},
        {"1.123.4.0", "1.123.04", "1.123.4", "0"},    {"1.2.3", "1.2.3", "1.2.3", "0"}, // not four pieces: unchanged
        {"1..2.3.45", "1.02.03", "1.2.3", "45"},                                        // empty pieces do not count
        {"1.2.3.4.5", "1.2.3.4.5", "1.2.3.4.5", "0"}, {"", "", "", "0"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.FileVersion);
        // Reset on each pass because the second half of the loop switches the dialog to the plain
        // options.
        Dialog.SetOptions(MainWindowOptions);
        EXPECT_EQ(Dialog.FormatFileVersion(Case.FileVersion), Case.Formatted);
        TQelAboutDialogOptions Plain = MainWindowOptions;
        Plain.Exclude(opFormatVersionInfo);
        Dialog.SetOptions(Plain);
        EXPECT_EQ(Dialog.FormatFileVersion(Case.FileVersion), Case.Plain);
        EXPECT_EQ(TQelAboutDialog::BuildNumberOf(Case.FileVersion), Case.Build);
    }
    // The build date is written as two-digit year, month and day joined by dots.
    EXPECT_EQ(TQelAboutDialog::BuildDateText(QDate(2023, 6, 6)), "23.06.06");
    EXPECT_EQ(TQelAboutDialog::BuildDateText(QDate(2000, 12, 31)), "00.12.31");
}

TEST_F(About, ExtractVersion)
{
    // With the build flag, the formatted version gains "b" and the build number.
    EXPECT_EQ(Dialog.ExtractVersion(false), "1.00.22");
    EXPECT_EQ(Dialog.ExtractVersion(true), "1.00.22b0");
    EXPECT_EQ(Dialog.Version(), "Version 1.00.22");

    TQelAboutDialogOptions Options = MainWindowOptions;
    Options.Exclude(opFormatVersionInfo);
    Dialog.SetOptions(Options);
    // Without formatting, the build is kept as the fourth piece, and excluding opShowBuildNumber
    // drops it.
    EXPECT_EQ(Dialog.ExtractVersion(true), "1.0.22.0");
    Options.Exclude(opShowBuildNumber);
    Dialog.SetOptions(Options);
    EXPECT_EQ(Dialog.ExtractVersion(true), "1.0.22");

    // Without the version values: the second word of Version, never a build.
    TQelAboutDialog Fresh(Prompts);
    EXPECT_EQ(Fresh.Version(), "Version x.xx.xx");
    EXPECT_EQ(Fresh.ExtractVersion(true), "x.xx.xx");
    Dialog.SetOptions(MainWindowOptions);
    Dialog.ClearVersionInfo();
    // After ClearVersionInfo only the word after "Version" is taken ("beta" is dropped). A
    // different or lower-case first word, or no second word, gives an empty result.
    Dialog.SetVersion("Version 2.01.00 beta");
    EXPECT_EQ(Dialog.ExtractVersion(true), "2.01.00");
    for (const char* Version : {"Version", "Release 1.0", "version 1.0", ""}) {
        Dialog.SetVersion(Version);
        EXPECT_EQ(Dialog.ExtractVersion(true), "") << Version;
    }
}

TEST_F(About, ExecuteWithVersionValues)
{
    EXPECT_TRUE(Dialog.Execute());
    EXPECT_EQ(Shown.Caption, "About Tessaly");
    EXPECT_EQ(Shown.Application, "Tessaly");
    EXPECT_EQ(Shown.Version, "Version 1.00.22 - Build 0 (64-bit)");
    EXPECT_EQ(Shown.Copyright, "Copyright (C) 2026 Norvane");
    EXPECT_EQ(Dialog.Copyright(), "Copyright (C) 2026 Norvane");
    EXPECT_EQ(Shown.Memory, "Physical memory available to Linux :");
    // 17058000896 / 1024 = 16658204, grouped by the US English locale.
    EXPECT_EQ(Shown.PhysMem, "16,658,204 KB");
    for (const char* Name :
         {"ToolLogoImage", "AuthorLabel", "EmailLabel", "URLLabel", "TextLabel", "OSInfoLabel", "OKButton"})
        EXPECT_TRUE(Shown.Visible.contains(Name)) << Name;
    // The Linux logo stays hidden unless opShowWindowsLogo is included.
    EXPECT_FALSE(Shown.Visible.contains("WindowsLogoImage"));
    EXPECT_TRUE(Messages.isEmpty());

    TQelAboutDialogOptions Options = MainWindowOptions;
    Options.Exclude(opFormatVersionInfo);
    for (TQelAboutDialogOption Hidden :
         {opShowAuthor, opShowEmail, opShowOSInfo, opShowText, opShowURL, opShowToolLogo})
        Options.Exclude(Hidden);
    Options.Include(opShowWindowsLogo);
    Dialog.SetOptions(Options);
    Result = QDialog::Rejected;
    EXPECT_FALSE(Dialog.Execute());
    // Without formatting, the build stays inside the version as its fourth piece instead of a " -
    // Build" suffix.
    EXPECT_EQ(Shown.Version, "Version 1.0.22.0 (64-bit)");
    for (const char* Name : {"ToolLogoImage", "AuthorLabel", "EmailLabel", "URLLabel", "TextLabel", "OSInfoLabel"})
        EXPECT_FALSE(Shown.Visible.contains(Name)) << Name;
    EXPECT_TRUE(Shown.Visible.contains("WindowsLogoImage"));

    // An empty description falls back to the application title.
    Dialog.SetVersionInfo({"", "1.2.3", "C", "N"});
    Dialog.SetOptions(MainWindowOptions);
    Dialog.Execute();
    EXPECT_EQ(Shown.Caption, "About Tessaly");
    EXPECT_EQ(Shown.Version, "Version 1.2.3 - Build 0 (64-bit)");
}

// The links are navy on the usual light background; under a dark colour scheme navy would
// vanish, so they take a light blue there.
TEST_F(About, LinksStayReadableUnderADarkColourScheme)
{
    // The application palette is restored right after each Execute, so a failing ASSERT cannot
    // leave a dark palette for later tests.
    const QPalette Original = QApplication::palette();
    struct {
        const char* Name;
        QColor Window;
        QColor Expected;
    } Cases[] = {{"light", QColor(239, 239, 239), QColor(0, 0, 128)}, {"dark", QColor(49, 54, 59), QColor()}};
    for (const auto& Case : Cases) {
        QPalette Scheme = Original;
        Scheme.setColor(QPalette::Window, Case.Window);
        QApplication::setPalette(Scheme);
        Dialog.Execute();
        QApplication::setPalette(Original);
        // If the box did not take the palette being tested, the colour checks below would prove
        // nothing, so the case stops here.
        ASSERT_EQ(Shown.Background, Case.Window) << Case.Name;
        EXPECT_EQ(Shown.URLColour, Shown.EmailColour) << Case.Name;
        if (Case.Expected.isValid()) EXPECT_EQ(Shown.URLColour, Case.Expected) << Case.Name;
        // The link must differ from the window by at least 90 in lightness; navy (0, 0, 128)
        // against light grey (239) passes.
        EXPECT_GE(std::abs(Shown.URLColour.lightness() - Case.Window.lightness()), 90) << Case.Name;
        EXPECT_GT(Shown.URLColour.blue(), Shown.URLColour.red() + 60) << Case.Name; // still a blue link
    }
}

TEST_F(About, ExecuteWithoutVersionValuesUsesTheProgramDate)
{
    // An empty file at the module path; only its modification time is used.
    QFile Program(TQelAboutDialog::ModulePath());
    ASSERT_TRUE(Program.open(QIODevice::WriteOnly));
    ASSERT_TRUE(Program.setFileTime(QDateTime(QDate(2024, 1, 9), QTime(12, 0)), QFileDevice::FileModificationTime));
    Program.close();

    Dialog.SetOptions({opShowBuildNumber, opFormatVersionInfo});
    Dialog.SetCopyright("Kept notice");
    Dialog.Execute();
    // With no version values the version is the placeholder, and the build is the program file's
    // date in yy.MM.dd form.
    EXPECT_EQ(Shown.Version, "Version x.xx.xx - Build 24.01.09");
    EXPECT_EQ(Shown.Copyright, "Kept notice");
    EXPECT_EQ(Shown.Caption, "About Tessaly");

    Dialog.SetOptions({opShowBuildNumber});
    Dialog.Execute();
    // Without opFormatVersionInfo the date is joined to the placeholder with a dot instead of " -
    // Build ".
    EXPECT_EQ(Shown.Version, "Version x.xx.xx.24.01.09");

    // Version values asked for but not supplied: still the date, never a bare build word.
    Dialog.ClearVersionInfo();
    Dialog.SetOptions(MainWindowOptions);
    Dialog.Execute();
    // Version values are asked for by the options but none are set, so the program date is still
    // used, and "(64-bit)" is added.
    EXPECT_EQ(Shown.Version, "Version x.xx.xx - Build 24.01.09 (64-bit)");
}

TEST_F(About, FrenchTextsMemoryFailureAndIcon)
{
    Dialog.SetLangType(ltFrench);
    // The failing query shows its Error text once through MessageDlg and leaves the memory value
    // empty.
    MemoryBytes = 0; // the query fails
    QPixmap Picture(32, 32);
    Picture.fill(Qt::red);
    Dialog.SetIcon(QIcon(Picture));
    Dialog.Execute();
    EXPECT_EQ(Shown.Caption, "A propos de Tessaly");
    EXPECT_EQ(Shown.Memory, QString::fromUtf8("Mémoire physique disponible pour Linux :"));
    EXPECT_EQ(Messages, QStringList({"Memory query refused"}));
    EXPECT_EQ(Shown.PhysMem, "");
    // The icon set on the dialog is what the box shows.
    EXPECT_EQ(Shown.Icon.pixelColor(20, 20), QColor(Qt::red));

    MemoryBytes = 1024ULL * 1234567;
    Dialog.Execute();
    // 1024 * 1234567 bytes gives 1234567 KB; the unit is French while the grouping still follows
    // the US English locale.
    EXPECT_EQ(Shown.PhysMem, "1,234,567 KO");
    // The texts are shared: another dialog's language switches them for all.
    TQelAboutDialog Other(Prompts);
    EXPECT_EQ(TQelAboutDialog::Texts().Kilobyte, "KB");
}

TEST_F(About, BoxLinksReadmeAndClosing)
{
    {
        // A box built straight from Services has the plain title "About", and with no readme its
        // icon has no tooltip and a double-click opens nothing.
        TQelAboutBox Box(Dialog.Services);
        EXPECT_EQ(Box.ProgramIconImage->toolTip(), ""); // no readme beside the program
        SendMouse(Box.ProgramIconImage, QEvent::MouseButtonDblClick);
        EXPECT_TRUE(Opened.isEmpty());
        EXPECT_EQ(Box.windowTitle(), "About");
        EXPECT_EQ(Box.WindowsLogoImage->toolTip(), "Designed for Linux");
        // The system line carries the running kernel's version.
        EXPECT_TRUE(Box.OSInfoLabel->text().contains(QSysInfo::kernelVersion()));
    }

    // An empty readme beside the program is enough to enable the icon's double-click.
    QFile Readme(Dir.filePath("tessaly.txt"));
    ASSERT_TRUE(Readme.open(QIODevice::WriteOnly));
    Readme.close();
    EXPECT_EQ(TQelAboutBox::ReadmePath(), Dir.filePath("tessaly.txt"));
    TQelAboutBox Box(Dialog.Services);
    EXPECT_EQ(Box.ProgramIconImage->toolTip(), "Double-click");
    SendMouse(Box.ProgramIconImage, QEvent::MouseButtonDblClick);
    // A box built this way has no link texts, so the labels are given the texts that their clicks
    // must open.
    Box.URLLabel->setText("https://example.org/tessaly");
    SendMouse(Box.URLLabel, QEvent::MouseButtonRelease);
    Box.EmailLabel->setText("author@example.org");
    SendMouse(Box.EmailLabel, QEvent::MouseButtonRelease);
    SendMouse(Box.ToolLogoImage, QEvent::MouseButtonDblClick);
    SendMouse(Box.WindowsLogoImage, QEvent::MouseButtonDblClick);
    // Opened in the order of the clicks: readme, URL, email with "mailto:" added, then the two
    // logos' web links.
    ASSERT_EQ(Opened.size(), 5);
    EXPECT_EQ(Opened[0], Dir.filePath("tessaly.txt"));
    EXPECT_EQ(Opened[1], "https://example.org/tessaly");
    EXPECT_EQ(Opened[2], "mailto:author@example.org");
    EXPECT_TRUE(Opened[3].startsWith("https://"));
    EXPECT_TRUE(Opened[4].startsWith("https://"));

    // OK and Esc close with the OK result; the window's close button does not.
    Box.show();
    QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&Box, &Escape);
    EXPECT_EQ(Box.result(), QDialog::Accepted);
    Box.show();
    Box.close();
    EXPECT_EQ(Box.result(), QDialog::Rejected);
    Box.show();
    Box.OKButton->click();
    EXPECT_EQ(Box.result(), QDialog::Accepted);
    EXPECT_TRUE(Box.OKButton->isDefault());
}

TEST_F(About, InstalledReadmeUnderShareDocUnlessOneIsBesideTheProgram)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath("usr/bin"));
    ASSERT_TRUE(QDir(Dir.path()).mkpath("usr/share/doc/tessaly"));
    TQelAboutDialog::SetModulePath(Dir.filePath("usr/bin/tessaly"));
    // When no readme exists anywhere, the path beside the program is returned.
    EXPECT_EQ(TQelAboutBox::ReadmePath(), Dir.filePath("usr/bin/tessaly.txt")); // neither exists

    const auto Touch = [this](const char* Name) {
        QFile File(Dir.filePath(Name));
        return File.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(Touch("usr/share/doc/tessaly/README.txt"));
    // With no readme beside the program, README.txt under share/doc/<program name> next to the bin
    // folder is used.
    EXPECT_EQ(TQelAboutBox::ReadmePath(), Dir.filePath("usr/share/doc/tessaly/README.txt"));
    {
        TQelAboutBox Box(Dialog.Services);
        EXPECT_EQ(Box.ProgramIconImage->toolTip(), "Double-click");
        SendMouse(Box.ProgramIconImage, QEvent::MouseButtonDblClick);
        EXPECT_EQ(Opened, QStringList{Dir.filePath("usr/share/doc/tessaly/README.txt")});
    }

    // Another program's documents are not taken for ours.
    TQelAboutDialog::SetModulePath(Dir.filePath("usr/bin/other"));
    // The folder under share/doc is chosen by the program's name, so "other" does not find
    // tessaly's README.
    EXPECT_EQ(TQelAboutBox::ReadmePath(), Dir.filePath("usr/bin/other.txt"));

    TQelAboutDialog::SetModulePath(Dir.filePath("usr/bin/tessaly"));
    ASSERT_TRUE(Touch("usr/bin/tessaly.txt"));
    // A readme beside the program wins over the one under share/doc.
    EXPECT_EQ(TQelAboutBox::ReadmePath(), Dir.filePath("usr/bin/tessaly.txt"));
}

TEST(AboutTexts, SystemLineAndMemory)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TQelWidgetPrompts Prompts;
    TQelAboutDialog Dialog(Prompts); // English texts
    // The system line is the name, "64-bit" when the flag is set, then "(Build kernel)"; an empty
    // or "unknown" name becomes "Linux", and an empty kernel drops the build part.
    EXPECT_EQ(TQelAboutBox::OSInfoText("Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64", true),
              "Debian GNU/Linux 12 (bookworm) 64-bit (Build 6.1.0-18-amd64)");
    EXPECT_EQ(TQelAboutBox::OSInfoText("", "6.1", false), "Linux (Build 6.1)");
    EXPECT_EQ(TQelAboutBox::OSInfoText("unknown", "", true), "Linux 64-bit");

    // Bytes are divided by 1024 and truncated: 1024 * 1000 + 1023 bytes gives 1000 KB.
    EXPECT_EQ(TQelAboutBox::MemoryText(1024ULL * 999, "KB"), "999 KB");
    EXPECT_EQ(TQelAboutBox::MemoryText(1024ULL * 1000 + 1023, "KB"), "1,000 KB");
    EXPECT_EQ(TQelAboutBox::MemoryText(17058000896ULL, "KB"), "16,658,204 KB");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Grouping follows the default locale: German uses dots.
    EXPECT_EQ(TQelAboutBox::MemoryText(17058000896ULL, "KB"), "16.658.204 KB");
    QLocale::setDefault(QLocale::c());
}

} // namespace
