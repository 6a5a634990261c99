// TQelAppUpdateDownloadBox: the "Download New Version" box that shows a running download
// (file, status, speed, times, amount, progress) and can cancel it.
#pragma once

#include "QelAppUpdateServices.h"

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TQelAppUpdateNotifyBox;
class TQelHttpCli;
namespace QelAppUpdate {
class TUpdateDownload;
}

// The box's own formatting settings: times read "hh:nn:ss" whatever the user's locale.
struct TQelFormatSettings {
    QChar DateSeparator = QLatin1Char('-');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QChar ThousandSeparator = QLatin1Char(' ');
};

class TQelAppUpdateDownloadBox : public QDialog {
    Q_OBJECT

public:
    // Stands over Notify, whose unit the sizes are shown in; without one, in the unit that fits.
    explicit TQelAppUpdateDownloadBox(TQelAppUpdateNotifyBox* Notify = nullptr);
    ~TQelAppUpdateDownloadBox() override;

    QLabel* FileLabel;
    QLabel* SpeedLabel;
    QLabel* StatusLabel;
    QLabel* ElapsedTimeLabel;
    QLabel* RemainingTimeLabel;
    QLabel* TransferLabel;
    QPushButton* CancelButton;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;
    TQelHttpCli* HttpCli1;
    TQelHttpCli* SslHttpCli1;

    TQelFormatSettings ComponentFormatSettings;
    QDateTime StartTime;

    // Expected size and bytes so far. The bar shows them clamped to its range; the counts
    // themselves may exceed the maximum when the size was only assumed.
    qint64 Maximum() const { return FMaximum; }
    void SetMaximum(qint64 Value);
    qint64 Position() const { return FPosition; }
    void SetPosition(qint64 Value);

    // Starts the timer and the clock of the transfer.
    void StartTransfer();
    // "<received> of <maximum> (<percent>%)".
    void ShowTransfer(qint64 Received);

    // The running download command, which Cancel asks to end; none when no download runs.
    void SetCommand(QelAppUpdate::TUpdateDownload* Command) { FCommand = Command; }

    void FormCreate();
    void HttpCli1DocData();
    void SslHttpCli1DocData();
    void CancelButtonClick();
    void Timer1Timer();
    // Whole seconds since the transfer started.
    qint64 ElapsedSeconds() const;
    // Speed, elapsed and remaining time after that many whole seconds (what the timer shows).
    void ShowTimes(qint64 Seconds);

signals:
    // The transfer is over (completed, failed or cancelled); the labels show its outcome.
    void TransferEnded();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* Event) override;

private:
    QString SizeText(qint64 Bytes) const;

    QPointer<TQelAppUpdateNotifyBox> FNotify;
    QelAppUpdate::TUpdateDownload* FCommand = nullptr;
    qint64 FMaximum = 100;
    qint64 FPosition = 0;
    QElapsedTimer FClock;
};
