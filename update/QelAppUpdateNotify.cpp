// The "New Version Available" box: the readme, the update page and the Download button.
#include "QelAppUpdateNotify.h"

#include "QelAppUpdateDownload.h"
#include "QelHttpCli.h"
#include "QelTextFile.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using namespace QelAppUpdate;

namespace {

// The check's requests are small: a limit in all, so that no server holds a check.
void PrepareSmallRequest(TQelHttpCli* Client, const TUpdateLimits& Limits)
{
    // Connecting may take StallSeconds, and a request fails once it stays under 1 byte/s for
    // StallSeconds or runs RequestSeconds in all. With the defaults of 30 and 30, a descriptor
    // that stops arriving fails after 30 s, and one that trickles fails after 30 s in all.
    Client->SetTimeout(Limits.StallSeconds);
    Client->SetMaxDuration(Limits.RequestSeconds);
    Client->SetMinSpeed(1);
}

} // namespace

// The download box as the download command shows it.
class TQelAppUpdateNotifyBox::TDownloadView final : public IUpdateDownloadView {
public:
    // Holds references to the download box and to the notify box's flag, so it must not outlive
    // either; RunDownload keeps it on its stack only while the command runs.
    TDownloadView(TQelAppUpdateDownloadBox& Box, bool& ClosingForUpdate)
        : FBox(Box)
        , FClosingForUpdate(ClosingForUpdate)
    {
    }
    void ShowFile(const QString& Name) override
    {
        FBox.FileLabel->setText(Name);
        FBox.SetPosition(0);
    }
    void ShowStatus(const QString& Text) override { FBox.StatusLabel->setText(Text); }
    void ShowBox() override
    {
        FBox.CancelButton->setEnabled(true);
        FBox.show();
    }
    void ShowMaximum(qint64 Bytes) override
    {
        FBox.SetMaximum(Bytes);
        FBox.ShowTransfer(0);
    }
    void ShowTransferStarted() override { FBox.StartTransfer(); }
    void ShowReceived(qint64 Bytes) override
    {
        // Received counts are shown only against a known size; with a maximum of 0 the bar and
        // transfer text stay as they were.
        if (FBox.Maximum() > 0) {
            FBox.ShowTransfer(Bytes);
            FBox.SetPosition(Bytes);
        }
    }
    void ShowTransferEnded() override
    {
        FBox.Timer1->stop();
        // The bar is filled to the maximum before TransferEnded is emitted, whatever the last
        // received count was.
        FBox.SetPosition(FBox.Maximum());
        emit FBox.TransferEnded();
    }
    void ShowCancelDone() override
    {
        FBox.CancelButton->setEnabled(false);
        FBox.Timer1->stop();
    }
    void CloseForUpdate() override
    {
        // Set before closing, so that when every window is then closed for the setup, reject lets
        // this box go although FDownloading is still true.
        FClosingForUpdate = true;
        FBox.close();
    }

private:
    TQelAppUpdateDownloadBox& FBox;
    bool& FClosingForUpdate;
};

TQelAppUpdateNotifyBox::TQelAppUpdateNotifyBox(const TQelAppUpdateServices& Services, QWidget* AOwner)
    : QDialog(AOwner)
    , FServices(Services)
{
    setWindowTitle(QStringLiteral("New Version Available"));

    ReadmeMemo = new QPlainTextEdit(this);
    ReadmeMemo->setReadOnly(true);
    ReadmeMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ReadmeMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReadmeMemo->setMinimumSize(520, 320);
    QPalette MemoPalette = ReadmeMemo->palette();
    // The read-only memo takes the palette's button colour as its background.
    MemoPalette.setColor(QPalette::Base, MemoPalette.color(QPalette::Button));
    ReadmeMemo->setPalette(MemoPalette);

    DownloadButton = new QPushButton(QStringLiteral("Download"), this);
    OpenWebPageButton = new QPushButton(QStringLiteral("Open Web Page"), this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    // Only OK is a default button, so Enter never starts a download or opens the page, even when
    // those buttons have focus.
    OKButton->setDefault(true);
    DownloadButton->setAutoDefault(false);
    OpenWebPageButton->setAutoDefault(false);
    // A plain client and a TLS client; FetchSource picks one per source, and RunDownload copies
    // only their proxy settings onto the download box's own clients.
    HttpCli1 = new TQelHttpCli(false, this);
    SslHttpCli1 = new TQelHttpCli(true, this);

    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(DownloadButton);
    Buttons->addWidget(OpenWebPageButton);
    Buttons->addStretch();
    Buttons->addWidget(OKButton);
    auto* Main = new QVBoxLayout(this);
    Main->addWidget(ReadmeMemo);
    Main->addLayout(Buttons);
    Main->setSizeConstraint(QLayout::SetFixedSize);

    connect(DownloadButton, &QPushButton::clicked, this, &TQelAppUpdateNotifyBox::DownloadButtonClick);
    connect(OpenWebPageButton, &QPushButton::clicked, this, &TQelAppUpdateNotifyBox::OpenWebPageButtonClick);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

TQelAppUpdateNotifyBox::~TQelAppUpdateNotifyBox() = default;

void TQelAppUpdateNotifyBox::SetBoxFont(const TQelAppUpdateFont& Value)
{
    setFont(Value.Font);
    QPalette P = palette();
    P.setColor(QPalette::WindowText, Value.Color);
    setPalette(P);
}

void TQelAppUpdateNotifyBox::SetReadmeFont(const TQelAppUpdateFont& Value)
{
    ReadmeMemo->setFont(Value.Font);
    QPalette P = ReadmeMemo->palette();
    P.setColor(QPalette::Text, Value.Color);
    ReadmeMemo->setPalette(P);
}

QString TQelAppUpdateNotifyBox::FormatFileSize(qint64 Bytes) const
{
    // Uses the box's FileSizeUnit with the default locale's thousands separator.
    return QelAppUpdate::FormatFileSize(Bytes, FileSizeUnit);
}

QString TQelAppUpdateNotifyBox::SourceFileName(const QString& Source)
{
    // Unlike SourceFileNameOf, which only returns an empty name, an invalid source also shows the
    // error message here.
    if (!IsUrlSource(Source) && !IsUncSource(Source)) {
        FServices.Prompts.MessageDlg(InvalidSourceMessage(Source), TQelMsgDlgType::mtError, TQelMsgDlgButtons::mbOK);
        return QString();
    }
    return SourceFileNameOf(Source);
}

bool TQelAppUpdateNotifyBox::FetchSource(const QString& Source, const QString& Target, qint64 MaxSize)
{
    // Cleared first, so a fetch that succeeds leaves Kind as None.
    FLastFetchFailure = TFetchFailure();
    if (IsUrlSource(Source)) {
        // https sources go to the TLS client and every other URL to the plain one.
        TQelHttpCli* Client = IsHttpsSource(Source) ? SslHttpCli1 : HttpCli1;
        QFile Body(Target);
        // A target that cannot be created ends the command with EQelAppUpdate instead of a false
        // result, and LastFetchFailure stays None.
        if (!Body.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EQelAppUpdate(QStringLiteral("Cannot create file \"%1\". %2").arg(Target, Body.errorString()));
        Client->SetURL(Source);
        Client->SetRcvdStream(&Body);
        PrepareSmallRequest(Client, Limits);
        // With MaxFetchSize, an answer of 1,500,000 bytes stops at 1,048,576 bytes kept in Target,
        // and Kind becomes TooLarge.
        Client->SetMaxBodySize(MaxSize);
        bool Fetched = true;
        try {
            Client->Get();
        } catch (const EHttpRequestError&) {
            FLastFetchFailure = {Client->Failure(), Client->StatusCode(), Client->ReasonPhrase()};
            // The failure line wraps: a long reason must not push its own start out of view.
            ReadmeMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            ReadmeMemo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            ReadmeMemo->clear();
            ReadmeMemo->appendPlainText(
                QStringLiteral("Failed: %1 %2").arg(Client->StatusCode()).arg(Client->ReasonPhrase()));
            Fetched = false;
        }
        // Body is destroyed on return, so the client must not keep a pointer to it or the size
        // limit for its next request; this runs after success and failure alike.
        Client->SetRcvdStream(nullptr);
        Client->SetMaxBodySize(0);
        return Fetched;
    }
    if (IsUncSource(Source)) {
        bool TooLarge = false;
        const bool Copied = CopySourceFile(Source, Target, MaxSize, &TooLarge);
        // A share has no status or reason to report, only the kind.
        if (!Copied) FLastFetchFailure.Kind = TooLarge ? TQelHttpFailure::TooLarge : TQelHttpFailure::Other;
        return Copied;
    }
    FLastFetchFailure.Kind = TQelHttpFailure::Other;
    FServices.Prompts.MessageDlg(InvalidSourceMessage(Source), TQelMsgDlgType::mtError, TQelMsgDlgButtons::mbOK);
    return false;
}

void TQelAppUpdateNotifyBox::LoadReadme(const QString& FileName)
{
    try {
        TQelTextLineReader Reader(FileName);
        QString Text;
        QString Line;
        bool First = true;
        // Newlines count toward the limit too. With a limit of 10 and lines "abcdef" and "ghijkl",
        // the text grows to 6, then 7 with the newline, then left(3) adds "ghi" and the loop stops
        // at exactly 10.
        while (Text.size() < MaxReadmeLength && Reader.ReadLine(Line)) {
            if (!First) Text += QLatin1Char('\n');
            Text += Line.left(MaxReadmeLength - Text.size());
            First = false;
        }
        // A readme keeps its own line breaks.
        ReadmeMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
        ReadmeMemo->setPlainText(Text);
    } catch (const EQelFileError&) {
        // A readme that cannot be read leaves the memo as it was.
    }
}

void TQelAppUpdateNotifyBox::OpenWebPageButtonClick()
{
    FServices.Prompts.OpenDocument(UpdatePageURL);
}

void TQelAppUpdateNotifyBox::reject()
{
    // Escape is the OK button; while a download runs the box stays, until a verified one
    // closes every window to start the update or the program is ending.
    if (!FDownloading || FClosingForUpdate || UpdatesAbandoned()) done(QDialog::Accepted);
}

void TQelAppUpdateNotifyBox::DownloadButtonClick()
{
    // One download at a time; the button stays off while one runs.
    if (FDownloading || FDownloadBox) return;
    FDownloading = true;
    // Nothing here enables the button again; the box is closed once the command ends.
    DownloadButton->setEnabled(false);
    try {
        RunDownload();
    } catch (const EQelAppUpdate& E) {
        // Only these exception types become messages, shown through the program's own prompts; any
        // other exception leaves this method with FDownloading still set.
        FServices.Prompts.MessageDlg(E.Message(), TQelMsgDlgType::mtError, TQelMsgDlgButtons::mbOK);
    } catch (const std::exception& E) {
        FServices.Prompts.MessageDlg(QString::fromLocal8Bit(E.what()), TQelMsgDlgType::mtError,
                                     TQelMsgDlgButtons::mbOK);
    }
    FDownloading = false;
    // The box was closed when the command began; it leaves the screen now.
    QDialog::done(QDialog::Rejected);
}

void TQelAppUpdateNotifyBox::RunDownload()
{
    // The unique_ptr destroys the download box when RunDownload returns or throws; this box is its
    // Qt parent while it lives.
    auto Box = std::make_unique<TQelAppUpdateDownloadBox>(this);
    FDownloadBox = Box.get();
    Box->setFont(font());
    // Receivers get the box before the command prepares or shows it.
    emit DownloadBoxCreated(Box.get());

    TUpdateDownload::TInput Input;
    Input.Source = DownloadFileURL;
    Input.Kind = HashType;
    Input.Digests = {MD5Hash, SHA1Hash, SHA256Hash};
    Input.Limits = Limits;
    // Only proxy and port come from this box's clients; their other settings are not copied.
    Input.Http = Box->HttpCli1;
    Input.Https = Box->SslHttpCli1;
    for (auto [Client, Configured] : {std::pair{Box->HttpCli1, HttpCli1}, std::pair{Box->SslHttpCli1, SslHttpCli1}}) {
        Client->SetProxy(Configured->Proxy());
        Client->SetProxyPort(Configured->ProxyPort());
    }
    TDownloadView View(*Box, FClosingForUpdate);
    // During the download, messages stand over the download box or this box, and afterwards go
    // back over this box's parent.
    TQelPromptsOverUpdateBoxes Prompts(FServices.Prompts, *this, parentWidget());
    TUpdateDownload Command(Input, View, Prompts, FServices.Launcher);
    // The command is a local, so the box's pointer to it is cleared before Run's scope ends.
    Box->SetCommand(&Command);
    Command.Run();
    Box->SetCommand(nullptr);
}
