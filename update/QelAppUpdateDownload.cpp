// The "Download New Version" box: progress, status and cancelling a download.
#include "QelAppUpdateDownload.h"

#include "QelAppUpdateDownloadLogic.h"
#include "QelAppUpdateLogic.h"
#include "QelAppUpdateNotify.h"
#include "QelHttpCli.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace {

int ClampToInt(qint64 Value)
{
    return int(std::clamp<qint64>(Value, 0, std::numeric_limits<int>::max()));
}

} // namespace

TQelAppUpdateDownloadBox::TQelAppUpdateDownloadBox(TQelAppUpdateNotifyBox* Notify)
    : QDialog(Notify)
    , FNotify(Notify)
{
    setWindowTitle(QStringLiteral("Download New Version"));
    // Shown while the "New Version Available" box is modal: only a modal window of its own
    // stays usable then, and it keeps a second Download from starting.
    setWindowModality(Qt::ApplicationModal);

    FileLabel = new QLabel(QStringLiteral("-"), this);
    SpeedLabel = new QLabel(QStringLiteral("0 KB/sec"), this);
    StatusLabel = new QLabel(QStringLiteral("Downloading file"), this);
    ElapsedTimeLabel = new QLabel(QStringLiteral("00:00:00"), this);
    RemainingTimeLabel = new QLabel(QStringLiteral("00:00:00"), this);
    TransferLabel = new QLabel(QStringLiteral("0 KB of 0 KB"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setDefault(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // The bar shows the transfer line's percentage, not its own: past an assumed size the
    // bar is full while the line counts on, and the bar would cut 37.5 to 37 where the line
    // rounds to 38.
    ProgressBar1->setFormat(QStringLiteral("0%"));
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    HttpCli1 = new TQelHttpCli(false, this);
    SslHttpCli1 = new TQelHttpCli(true, this);

    auto* Grid = new QGridLayout;
    const std::pair<const char*, QLabel*> Rows[] = {
        {"File :", FileLabel},
        {"Speed :", SpeedLabel},
        {"Status :", StatusLabel},
        {"Elapsed Time :", ElapsedTimeLabel},
        {"Remaining Time :", RemainingTimeLabel},
        {"Transfer :", TransferLabel},
    };
    int Row = 0;
    for (const auto& [Caption, Value] : Rows) {
        Grid->addWidget(new QLabel(QString::fromLatin1(Caption), this), Row, 0);
        Grid->addWidget(Value, Row, 1);
        ++Row;
    }
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(CancelButton);
    auto* Main = new QVBoxLayout(this);
    Main->addLayout(Grid);
    Main->addWidget(ProgressBar1);
    Main->addLayout(Buttons);
    Main->setSizeConstraint(QLayout::SetFixedSize);

    connect(CancelButton, &QPushButton::clicked, this, &TQelAppUpdateDownloadBox::CancelButtonClick);
    connect(Timer1, &QTimer::timeout, this, &TQelAppUpdateDownloadBox::Timer1Timer);
    HttpCli1->OnDocData = [this] { HttpCli1DocData(); };
    SslHttpCli1->OnDocData = [this] { SslHttpCli1DocData(); };

    FormCreate();
}

TQelAppUpdateDownloadBox::~TQelAppUpdateDownloadBox() = default;

QString TQelAppUpdateDownloadBox::SizeText(qint64 Bytes) const
{
    if (FNotify) return FNotify->FormatFileSize(Bytes);
    return QelAppUpdate::FormatFileSize(Bytes, TQelAppUpdateFileSizeUnit::Auto);
}

void TQelAppUpdateDownloadBox::FormCreate()
{
    ComponentFormatSettings = TQelFormatSettings();
}

void TQelAppUpdateDownloadBox::SetMaximum(qint64 Value)
{
    FMaximum = Value;
    ProgressBar1->setMaximum(ClampToInt(Value));
}

void TQelAppUpdateDownloadBox::SetPosition(qint64 Value)
{
    FPosition = Value;
    // Past an assumed size the bar stays full.
    ProgressBar1->setValue(std::min(ClampToInt(Value), ProgressBar1->maximum()));
}

void TQelAppUpdateDownloadBox::StartTransfer()
{
    Timer1->start();
    StartTime = QDateTime::currentDateTime();
    FClock.start();
}

qint64 TQelAppUpdateDownloadBox::ElapsedSeconds() const
{
    return FClock.isValid() ? FClock.elapsed() / 1000 : 0;
}

void TQelAppUpdateDownloadBox::ShowTransfer(qint64 Received)
{
    const QString Percent = QString::number(QelAppUpdate::PercentOf(Received, FMaximum)) + QLatin1Char('%');
    TransferLabel->setText(SizeText(Received) + QLatin1String(" of ") + SizeText(FMaximum) + QLatin1String(" (") +
                           Percent + QLatin1Char(')'));
    ProgressBar1->setFormat(Percent);
}

void TQelAppUpdateDownloadBox::HttpCli1DocData()
{
    if (FMaximum > 0) {
        ShowTransfer(HttpCli1->RcvdCount());
        SetPosition(HttpCli1->RcvdCount());
    }
}

void TQelAppUpdateDownloadBox::SslHttpCli1DocData()
{
    if (FMaximum > 0) {
        ShowTransfer(SslHttpCli1->RcvdCount());
        SetPosition(SslHttpCli1->RcvdCount());
    }
}

void TQelAppUpdateDownloadBox::Timer1Timer()
{
    ShowTimes(ElapsedSeconds());
}

void TQelAppUpdateDownloadBox::ShowTimes(qint64 Seconds)
{
    SpeedLabel->setText(SizeText(Seconds > 0 ? FPosition / Seconds : 0) + QLatin1String("/sec"));
    ElapsedTimeLabel->setText(QelAppUpdate::FormatDuration(Seconds, ComponentFormatSettings.TimeSeparator));
    if (FPosition > 0)
        RemainingTimeLabel->setText(QelAppUpdate::FormatDuration(
            QelAppUpdate::RemainingSeconds(FMaximum, FPosition, Seconds), ComponentFormatSettings.TimeSeparator));
}

void TQelAppUpdateDownloadBox::CancelButtonClick()
{
    // The command asks, ends the transfer and says that the update was not completed.
    if (CancelButton->isEnabled() && FCommand) FCommand->RequestCancel();
}

void TQelAppUpdateDownloadBox::reject()
{
    // While the transfer runs, Escape and the window's close button ask to cancel it; once it
    // is over (Cancel disabled), or when the program is ending, the box closes, so closing
    // every window does not stop here.
    if (CancelButton->isEnabled() && !QelAppUpdate::UpdatesAbandoned())
        CancelButtonClick();
    else
        QDialog::reject();
}

void TQelAppUpdateDownloadBox::closeEvent(QCloseEvent* Event)
{
    if (CancelButton->isEnabled() && !QelAppUpdate::UpdatesAbandoned()) {
        Event->ignore();
        CancelButtonClick();
        return;
    }
    QDialog::closeEvent(Event);
}
