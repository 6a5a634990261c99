// TQelAppUpdateNotifyBox: the modal "New Version Available" box that a check fills and shows,
// with the readme of the new version and the Download command (fetch, verify, start).
#pragma once

#include "QelAppUpdateLogic.h"
#include "QelAppUpdateServices.h"

#include <QColor>
#include <QDialog>
#include <QFont>

class QPlainTextEdit;
class QPushButton;
class TQelAppUpdateDownloadBox;
class TQelHttpCli;

// A font with its colour, as the update boxes take it.
struct TQelAppUpdateFont
{
    QFont Font;
    QColor Color;
};

class TQelAppUpdateNotifyBox : public QDialog
{
    Q_OBJECT

public:
    explicit TQelAppUpdateNotifyBox(const TQelAppUpdateServices& Services = {}, QWidget* AOwner = nullptr);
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
    // Expected size of the client's URL by a HEAD request: its length, 4 MiB when the server
    // names none, 0 when the request fails.
    int QuerySourceSize(TQelHttpCli* Client);
    bool CopySourceFileWithProgress(const QString& Source, const QString& Target);

    // Fetches a source (URL or UNC) into a local file, as the check does for the descriptor
    // and the readme. A failed request leaves "Failed: " with status and reason in the memo.
    bool FetchSource(const QString& Source, const QString& Target);
    // Replaces the memo's text with the text file's (errors ignored; a huge file is cut).
    void LoadReadme(const QString& FileName);

    void DownloadButtonClick();
    void OpenWebPageButtonClick();

    const TQelAppUpdateServices& Services() const { return FServices; }

    // Largest readme shown, in characters; the rest of a longer one is left out.
    static constexpr qsizetype MaxReadmeLength = qsizetype(1) << 20;

signals:
    // The Download command has made its download box (not yet prepared or shown).
    void DownloadBoxCreated(TQelAppUpdateDownloadBox* Box);

protected:
    void reject() override;

private:
    // What the download command has put on disk.
    struct TDownloadTarget;
    // Copies into Target, which carries the clean-up: Direct for a call of its own, else the
    // download command's target, whose clean-up the command finishes.
    bool CopySourceFileWithProgress(const QString& Source, TDownloadTarget& Target, bool Direct);
    void RunDownload();
    // One message with the reason a download failed, before its boxes close.
    void ShowDownloadFailure(const QString& Reason);

    TQelAppUpdateServices FServices;
    bool FDownloading = false;
    QString FSizeQueryFailure; // why the last size query failed; empty when it did not
    bool FClosingForUpdate = false; // a verified download is ending the program
};

// The box while it exists; the download box reaches its fields and formatter through it.
extern TQelAppUpdateNotifyBox* QelAppUpdateNotifyBox;
