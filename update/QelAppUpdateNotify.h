// TQelAppUpdateNotifyBox: the modal "New Version Available" box that a check fills and shows,
// with the readme of the new version and the Download command (fetch, verify, start).
#pragma once

#include "QelAppUpdateDownload.h"
#include "QelAppUpdateLogic.h"
#include "QelAppUpdateServices.h"
#include "QelHttpCli.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;
class TQelAppUpdateDownloadBox;
class TQelHttpCli;

// A font with its colour, as the update boxes take it.
struct TQelAppUpdateFont {
    QFont Font;
    QColor Color;
};

class TQelAppUpdateNotifyBox : public QDialog {
    Q_OBJECT

public:
    explicit TQelAppUpdateNotifyBox(const TQelAppUpdateServices& Services, QWidget* AOwner = nullptr);
    ~TQelAppUpdateNotifyBox() override;

    QPlainTextEdit* ReadmeMemo;
    QPushButton* DownloadButton;
    QPushButton* OpenWebPageButton;
    QPushButton* OKButton;
    TQelHttpCli* HttpCli1;
    TQelHttpCli* SslHttpCli1;

    QString DownloadFileURL;
    QString ReadmeFileURL;
    QString UpdatePageURL;
    QString Version;
    QString MD5Hash;
    QString SHA1Hash;
    QString SHA256Hash;
    TQelAppUpdateFileSizeUnit FileSizeUnit = TQelAppUpdateFileSizeUnit::Auto;
    QelAppUpdate::THashType HashType = QelAppUpdate::htNone;
    // Time limits of the box's requests and of the download's.
    QelAppUpdate::TUpdateLimits Limits;

    void SetBoxFont(const TQelAppUpdateFont& Value);
    void SetReadmeFont(const TQelAppUpdateFont& Value);

    QString FormatFileSize(qint64 Bytes) const;
    // The download's file name; an invalid source shows the invalid-source message.
    QString SourceFileName(const QString& Source);

    // Why the last FetchSource failed. A share's file that cannot be read is Other without a reason.
    struct TFetchFailure {
        TQelHttpFailure Kind = TQelHttpFailure::None;
        int Status = 0;
        QString Reason;
    };
    // Fetches a source (URL or UNC) into a local file, as the check does for the descriptor,
    // its signature and the readme. An answer longer than MaxSize bytes fails as it arrives
    // (TooLarge), its first MaxSize bytes in Target. A failed request leaves "Failed: " with
    // status and reason in the memo.
    bool FetchSource(const QString& Source, const QString& Target, qint64 MaxSize = MaxFetchSize);
    const TFetchFailure& LastFetchFailure() const { return FLastFetchFailure; }
    // Largest descriptor, signature or readme taken, in bytes.
    static constexpr qint64 MaxFetchSize = QelAppUpdate::MaxSignedFileSize;
    // Replaces the memo's text with the text file's (errors ignored; a huge file is cut).
    void LoadReadme(const QString& FileName);

    void DownloadButtonClick();
    void OpenWebPageButtonClick();

    const TQelAppUpdateServices& Services() const { return FServices; }
    // The box of the running download; none while no download runs.
    TQelAppUpdateDownloadBox* DownloadBox() const { return FDownloadBox; }

    // Largest readme shown, in characters; the rest of a longer one is left out.
    static constexpr qsizetype MaxReadmeLength = qsizetype(1) << 20;

signals:
    // The Download command has made its download box (not yet prepared or shown).
    void DownloadBoxCreated(TQelAppUpdateDownloadBox* Box);

protected:
    void reject() override;

private:
    class TDownloadView;
    void RunDownload();

    TQelAppUpdateServices FServices;
    QPointer<TQelAppUpdateDownloadBox> FDownloadBox;
    bool FDownloading = false;
    bool FClosingForUpdate = false; // a verified download is ending the program
    TFetchFailure FLastFetchFailure;
};
