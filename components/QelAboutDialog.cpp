// The About settings, the system description, the short version string and the box's modal run.
#include "QelAboutDialog.h"

#include "QelAbout.h"
#include "QelBreakApart.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QUrl>

#include <sys/sysinfo.h>

#include <cerrno>
#include <cstring>

namespace {

// A function-local static, so it exists on first use and is shared by every TQelAboutDialog and
// TQelAboutBox; each dialog's constructor overwrites it.
QString& SharedModulePath()
{
    static QString Path;
    return Path;
}

// One set of texts for the whole program: SetLangType on any dialog changes what every box shows.
TQelAboutTexts& SharedTexts()
{
    static TQelAboutTexts Texts;
    return Texts;
}

QStringList VersionPieces(const QString& FileVersion)
{
    TQelBreakApart Splitter;
    Splitter.SetBreakString(QStringLiteral("."));
    Splitter.SetBaseString(FileVersion);
    Splitter.BreakApart();
    return Splitter.StringList();
}

QString JoinVersion(const QStringList& Pieces)
{
    TQelBreakApart Joiner;
    Joiner.SetBreakString(QStringLiteral("."));
    Joiner.SetStringList(Pieces);
    Joiner.ReverseBreakApart();
    return Joiner.BaseString();
}

} // namespace

TQelAboutServices::TQelAboutServices(IQelWidgetPrompts& APrompts)
    : Prompts(APrompts)
{
    // sysinfo reports totalram in units of mem_unit bytes. The cast to quint64 before the
    // multiplication keeps the product from overflowing where unsigned long is 32 bits. On failure
    // errno's text is handed back for the box to show.
    PhysicalMemory = [](quint64& TotalBytes, QString& ErrorText) {
        struct sysinfo Info {};
        if (sysinfo(&Info) != 0) {
            ErrorText = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        TotalBytes = static_cast<quint64>(Info.totalram) * Info.mem_unit;
        return true;
    };
}

TQelAboutDialog::TQelAboutDialog(IQelWidgetPrompts& Prompts, QObject* AOwner)
    : QObject(AOwner)
    , Services(Prompts)
{
    // Segoe UI does not exist here; the desktop's own family at the same size stands in for it.
    FFont = QApplication::font();
    FFont.setPointSize(9);
    FFontColor = QApplication::palette().color(QPalette::ToolTipText);
    // Overwrites the shared path, so the last dialog created sets the path that ReadmePath and the
    // build date use.
    SetModulePath(QCoreApplication::applicationFilePath());
    FVersion = QStringLiteral("Version x.xx.xx");
    FCopyright = QStringLiteral("Copyright (C)");
    FURL = QStringLiteral("http://");
    // Also resets the shared texts to English for every dialog that already exists.
    SetLangType(ltEnglish);
    // opShowBuild64bit, opShowToolLogo and opShowWindowsLogo are left out, so those lines and
    // pictures are off until the host asks for them.
    FOptions = {opEnableVersionInfo, opFormatVersionInfo, opShowAuthor, opShowBuildNumber,
                opShowEmail,         opShowOSInfo,        opShowText,   opShowURL};
}

TQelAboutDialog::~TQelAboutDialog() = default;

QString TQelAboutDialog::ModulePath()
{
    return SharedModulePath();
}

void TQelAboutDialog::SetModulePath(const QString& Path)
{
    SharedModulePath() = Path;
}

const TQelAboutTexts& TQelAboutDialog::Texts()
{
    return SharedTexts();
}

void TQelAboutDialog::SetLangType(TLangType Value)
{
    FLangType = Value;
    TQelAboutTexts& T = SharedTexts();
    // Only French has its own caption, memory caption and unit; every other language gets the
    // English ones. The build word, service pack word and icon hint are the same in both.
    if (Value == ltFrench) {
        T.Caption = QStringLiteral("A propos de");
        T.Memory = QString::fromUtf8("Mémoire physique disponible pour Linux");
        T.Kilobyte = QStringLiteral("KO");
    } else {
        T.Caption = QStringLiteral("About");
        T.Memory = QStringLiteral("Physical memory available to Linux");
        T.Kilobyte = QStringLiteral("KB");
    }
    T.Build = QStringLiteral("Build");
    T.ServicePack = QStringLiteral("Service Pack");
    T.IconHint = QStringLiteral("Double-click");
}

QString TQelAboutDialog::FormatFileVersion(const QString& FileVersion) const
{
    QStringList Pieces = VersionPieces(FileVersion);
    if (Pieces.size() == 4) {
        Pieces.removeLast();
        if (FOptions.Contains(opFormatVersionInfo))
            for (int I = 1; I < Pieces.size(); ++I)
                if (Pieces[I].size() < 2) Pieces[I].prepend(u'0');
    }
    return JoinVersion(Pieces);
}

QString TQelAboutDialog::BuildNumberOf(const QString& FileVersion)
{
    const QStringList Pieces = VersionPieces(FileVersion);
    return Pieces.size() == 4 ? Pieces[3] : QStringLiteral("0");
}

// Only the year's last two digits are kept, and each field is zero-padded to two, so a month of 3
// reads "03".
QString TQelAboutDialog::BuildDateText(const QDate& Date)
{
    return QStringLiteral("%1.%2.%3")
        .arg(Date.year() % 100, 2, 10, QChar(u'0'))
        .arg(Date.month(), 2, 10, QChar(u'0'))
        .arg(Date.day(), 2, 10, QChar(u'0'));
}

QString TQelAboutDialog::ExtractVersion(bool IncludeBuildNumber)
{
    QString BuildSuffix;
    if (FOptions.Contains(opEnableVersionInfo) && FVersionInfo) {
        FVersion = QStringLiteral("Version ") + FormatFileVersion(FVersionInfo->FileVersion);
        if (FOptions.Contains(opShowBuildNumber) && IncludeBuildNumber)
            BuildSuffix = (FOptions.Contains(opFormatVersionInfo) ? QStringLiteral("b") : QStringLiteral(".")) +
                          BuildNumberOf(FVersionInfo->FileVersion);
    }
    TQelBreakApart Splitter;
    Splitter.SetBreakString(QStringLiteral(" "));
    Splitter.SetBaseString(FVersion);
    Splitter.BreakApart();
    const QStringList& Words = Splitter.StringList();
    if (Words.size() < 2 || Words[0] != QLatin1String("Version")) return {};
    return Words[1] + BuildSuffix;
}

bool TQelAboutDialog::Execute()
{
    // A new box is built for every call, so the memory query and the readme check run again each
    // time.
    TQelAboutBox Box(Services);
    const TQelAboutTexts& T = Texts();
    Box.ToolLogoImage->setVisible(FOptions.Contains(opShowToolLogo));
    Box.WindowsLogoImage->setVisible(FOptions.Contains(opShowWindowsLogo));

    QString Name;
    QString BuildText;
    if (FOptions.Contains(opEnableVersionInfo) && FVersionInfo) {
        Name = FVersionInfo->FileDescription.isEmpty() ? QGuiApplication::applicationDisplayName()
                                                       : FVersionInfo->FileDescription;
        FCopyright = FVersionInfo->LegalCopyright + u' ' + FVersionInfo->CompanyName;
        FVersion = QStringLiteral("Version ") + FormatFileVersion(FVersionInfo->FileVersion);
        BuildText = BuildNumberOf(FVersionInfo->FileVersion);
    } else {
        Name = QGuiApplication::applicationDisplayName();
    }
    Box.setWindowTitle(T.Caption + u' ' + Name);
    Box.ApplicationLabel->setText(Name);

    Box.AuthorLabel->setText(FAuthor);
    Box.CopyrightLabel->setText(FCopyright);
    Box.EmailLabel->setText(FEmail);
    Box.TextLabel->setText(FText);
    Box.URLLabel->setText(FURL);
    Box.VersionLabel->setText(FVersion);
    Box.PhysicalMemoryLabel->setText(T.Memory + QStringLiteral(" :"));

    Box.AuthorLabel->setVisible(FOptions.Contains(opShowAuthor));
    Box.EmailLabel->setVisible(FOptions.Contains(opShowEmail));
    Box.OSInfoLabel->setVisible(FOptions.Contains(opShowOSInfo));
    Box.TextLabel->setVisible(FOptions.Contains(opShowText));
    Box.URLLabel->setVisible(FOptions.Contains(opShowURL));

    // The box-wide font and text colour come first; the link labels then get their own underlined
    // copy of the font and a link colour worked out from their palette, which now reflects the
    // box's background.
    Box.setFont(FFont);
    QPalette Palette = Box.palette();
    Palette.setColor(QPalette::WindowText, FFontColor);
    Box.setPalette(Palette);
    QFont LinkFont = FFont;
    LinkFont.setUnderline(true);
    for (QLabel* Link : {Box.EmailLabel, Box.URLLabel}) {
        Link->setFont(LinkFont);
        QPalette LinkPalette = Link->palette();
        LinkPalette.setColor(QPalette::WindowText, TQelAboutBox::LinkColour(LinkPalette));
        Link->setPalette(LinkPalette);
    }

    if (FOptions.Contains(opShowBuildNumber)) {
        // Without version values the build is the program's date, also when they were asked for
        // but the host supplied none (an empty build word would end the line otherwise).
        if (!FOptions.Contains(opEnableVersionInfo) || !FVersionInfo)
            BuildText = BuildDateText(QFileInfo(ModulePath()).lastModified().date());
        const QString Line = Box.VersionLabel->text();
        Box.VersionLabel->setText(FOptions.Contains(opFormatVersionInfo)
                                      ? Line + QStringLiteral(" - ") + T.Build + u' ' + BuildText
                                      : Line + u'.' + BuildText);
    }
    // Added after any build text, so it always ends the line.
    if (FOptions.Contains(opShowBuild64bit))
        Box.VersionLabel->setText(Box.VersionLabel->text() + QStringLiteral(" (64-bit)"));

    // A null icon from the host falls back to the application's window icon.
    const QIcon Shown = FIcon.isNull() ? QApplication::windowIcon() : FIcon;
    Box.ProgramIconImage->setPixmap(Shown.pixmap(40, 40));

    // Accepted comes from the OK button or from Esc; any other way of closing counts as not
    // accepted.
    const int Result = Services.Prompts.RunModal(Box);
    return Result == QDialog::Accepted;
}
