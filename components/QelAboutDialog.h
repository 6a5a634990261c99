// TQelAboutDialog: owns the About box settings and shows the modal About box; also turns the
// program's file version into the short version string that the update check compares.
//
// The version values come from the host (the program fills them from its build settings), so
// the component knows nothing of how the program is built.
#pragma once

#include "QelWidgetPrompts.h"

#include "QelLangType.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

class QDate;
class QDialog;
class QWidget;

enum TQelAboutDialogOption {
    opEnableVersionInfo,
    opFormatVersionInfo,
    opShowAuthor,
    opShowBuild64bit,
    opShowBuildNumber,
    opShowToolLogo,
    opShowEmail,
    opShowOSInfo,
    opShowText,
    opShowURL,
    opShowWindowsLogo
};

// A set of TQelAboutDialogOption.
class TQelAboutDialogOptions {
public:
    TQelAboutDialogOptions() = default;
    TQelAboutDialogOptions(std::initializer_list<TQelAboutDialogOption> Options)
    {
        for (TQelAboutDialogOption Option : Options)
            Include(Option);
    }
    bool Contains(TQelAboutDialogOption Option) const { return (FBits & Bit(Option)) != 0; }
    void Include(TQelAboutDialogOption Option) { FBits |= Bit(Option); }
    void Exclude(TQelAboutDialogOption Option) { FBits &= ~Bit(Option); }
    bool operator==(const TQelAboutDialogOptions&) const = default;

private:
    static unsigned Bit(TQelAboutDialogOption Option) { return 1u << static_cast<unsigned>(Option); }
    unsigned FBits = 0;
};

// The values of the program's version resource, by their standard key names.
struct TQelVersionInfo {
    QString FileDescription;
    QString FileVersion;
    QString LegalCopyright;
    QString CompanyName;
};

// The language texts, shared by every About dialog; the last LangType set wins.
struct TQelAboutTexts {
    QString Caption;     // word before the product name in the box's caption
    QString Memory;      // memory caption
    QString Kilobyte;    // kilobyte unit
    QString Build;       // build word
    QString ServicePack; // service pack word
    QString IconHint;    // hint of the program icon when the readme exists
};

// What the About box asks of the system; tests replace them.
struct TQelAboutServices {
    // The system's memory query with Prompts.
    explicit TQelAboutServices(IQelWidgetPrompts& APrompts);

    // Total physical memory in bytes; false with the system's error text when it cannot be read.
    std::function<bool(quint64& TotalBytes, QString& ErrorText)> PhysicalMemory;
    // The box's messages, its links opened and the box shown modally.
    IQelWidgetPrompts& Prompts;
};

class TQelAboutDialog : public QObject {
    Q_OBJECT

public:
    // Prompts must outlive the dialog.
    explicit TQelAboutDialog(IQelWidgetPrompts& Prompts, QObject* AOwner = nullptr);
    ~TQelAboutDialog() override;

    // Shows the About box; true when it was closed with OK (the button or Esc).
    bool Execute();
    // The short version string ("1.00.22", with the build "1.00.22b0" when asked for).
    QString ExtractVersion(bool IncludeBuildNumber);
    // "1.0.22.0" -> "1.00.22" with opFormatVersionInfo, "1.0.22" without.
    QString FormatFileVersion(const QString& FileVersion) const;
    // The fourth piece of a four-piece file version, else "0".
    static QString BuildNumberOf(const QString& FileVersion);
    // The build text of a program without version values: its date as yy.MM.dd.
    static QString BuildDateText(const QDate& Date);

    QString Author() const { return FAuthor; }
    void SetAuthor(const QString& Value) { FAuthor = Value; }
    QString Copyright() const { return FCopyright; }
    void SetCopyright(const QString& Value) { FCopyright = Value; }
    QString Email() const { return FEmail; }
    void SetEmail(const QString& Value) { FEmail = Value; }
    QFont Font() const { return FFont; }
    void SetFont(const QFont& Value) { FFont = Value; }
    // The text colour that goes with Font (Qt fonts carry none).
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor& Value) { FFontColor = Value; }
    QIcon Icon() const { return FIcon; }
    void SetIcon(const QIcon& Value) { FIcon = Value; }
    TLangType LangType() const { return FLangType; }
    void SetLangType(TLangType Value);
    TQelAboutDialogOptions Options() const { return FOptions; }
    void SetOptions(TQelAboutDialogOptions Value) { FOptions = Value; }
    QString Text() const { return FText; }
    void SetText(const QString& Value) { FText = Value; }
    QString URL() const { return FURL; }
    void SetURL(const QString& Value) { FURL = Value; }
    QString Version() const { return FVersion; }
    void SetVersion(const QString& Value) { FVersion = Value; }

    // The program's version values; absent until the host supplies them.
    const std::optional<TQelVersionInfo>& VersionInfo() const { return FVersionInfo; }
    void SetVersionInfo(const TQelVersionInfo& Value) { FVersionInfo = Value; }
    void ClearVersionInfo() { FVersionInfo.reset(); }

    TQelAboutServices Services;

    // Shared by all instances: the running program's path (set by every constructor) and the
    // language texts.
    static QString ModulePath();
    static void SetModulePath(const QString& Path);
    static const TQelAboutTexts& Texts();

private:
    QString FAuthor;
    QString FCopyright;
    QString FEmail;
    QFont FFont;
    QColor FFontColor;
    QIcon FIcon;
    TLangType FLangType = ltEnglish;
    TQelAboutDialogOptions FOptions;
    QString FText;
    QString FURL;
    QString FVersion;
    std::optional<TQelVersionInfo> FVersionInfo;
};
