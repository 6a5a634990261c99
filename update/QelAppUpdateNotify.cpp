#include "QelAppUpdateNotify.h"

#include "QelAppUpdateDownload.h"
#include "QelHttpCli.h"
#include "QelTextFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

using namespace QelAppUpdate;

TQelAppUpdateNotifyBox* QelAppUpdateNotifyBox = nullptr;

namespace {

constexpr int AssumedSourceSize = 4194304;
constexpr qint64 CopyBlockSize = 16384;

QString LocalAppDataFolder()
{
    const QString DataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!DataHome.isEmpty() && QDir::isAbsolutePath(DataHome))
        return DataHome;
    return QDir::homePath() + QLatin1String("/.local/share");
}

// The first existing folder of the preferred ones; none of them is created.
QString DownloadFolder()
{
    const QString AppData = LocalAppDataFolder();
    for (const QString& Folder : {AppData + QLatin1String("/Downloaded Installations"), AppData + QLatin1String("/Temp")}) {
        if (QFileInfo(Folder).isDir())
            return Folder;
    }
    return QDir::tempPath();
}

// A real folder of ours that nobody else can write to: a file verified in it cannot be
// swapped before it is started.
bool IsPrivateFolder(const QString& Folder)
{
    struct stat Info;
    if (lstat(QFile::encodeName(Folder).constData(), &Info) != 0)
        return false;
    return S_ISDIR(Info.st_mode) && Info.st_uid == geteuid() && (Info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString MakePrivateFolder(const QString& Parent)
{
    QByteArray Template = QFile::encodeName(Parent + QLatin1String("/tessaly-update-XXXXXX"));
    if (!mkdtemp(Template.data()))
        throw EQelAppUpdate(QStringLiteral("Cannot create folder \"%1\".").arg(Parent));
    return QFile::decodeName(Template);
}

QString AsciiLower(QString Text)
{
    for (QChar& C : Text) {
        if (C >= QLatin1Char('A') && C <= QLatin1Char('Z'))
            C = QChar(C.unicode() + ('a' - 'A'));
    }
    return Text;
}

// Lower-case hexadecimal digest of a whole file; empty when the file cannot be read.
QString FileDigest(const QString& FileName, QCryptographicHash::Algorithm Algorithm)
{
    QFile File(FileName);
    if (!QFileInfo(FileName).isFile() || !File.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash Hash(Algorithm);
    if (!Hash.addData(&File))
        return QString();
    return QString::fromLatin1(Hash.result().toHex());
}

// Small requests (descriptor, readme, size) have a limit in all; a download has none, only a
// speed it must keep up.
void PrepareSmallRequest(TQelHttpCli* Client, const TUpdateLimits& Limits)
{
    Client->SetTimeout(Limits.StallSeconds);
    Client->SetMaxDuration(Limits.RequestSeconds);
    Client->SetMinSpeed(1);
}

// Why a request failed, as the user reads it: the server's answer, or what went wrong on the way.
QString RequestFailureText(const TQelHttpCli* Client)
{
    if (Client->StatusCode() > 0)
        return QStringLiteral("The server answered %1 %2.").arg(Client->StatusCode()).arg(Client->ReasonPhrase());
    return Client->ReasonPhrase();
}

void PrepareDownload(TQelHttpCli* Client, const TUpdateLimits& Limits)
{
    Client->SetTimeout(Limits.StallSeconds);
    Client->SetMaxDuration(0);
    Client->SetMinSpeed(Limits.MinDownloadSpeed);
}

} // namespace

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
    MemoPalette.setColor(QPalette::Base, MemoPalette.color(QPalette::Button));
    ReadmeMemo->setPalette(MemoPalette);

    DownloadButton = new QPushButton(QStringLiteral("Download"), this);
    OpenWebPageButton = new QPushButton(QStringLiteral("Open Web Page"), this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    DownloadButton->setAutoDefault(false);
    OpenWebPageButton->setAutoDefault(false);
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

    QelAppUpdateNotifyBox = this;
}

TQelAppUpdateNotifyBox::~TQelAppUpdateNotifyBox()
{
    if (QelAppUpdateNotifyBox == this)
        QelAppUpdateNotifyBox = nullptr;
}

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
    return QelAppUpdate::FormatFileSize(Bytes, FileSizeUnit);
}

QString TQelAppUpdateNotifyBox::SourceFileName(const QString& Source)
{
    if (!IsUrlSource(Source) && !IsUncSource(Source)) {
        FServices.PromptsOrDefault().MessageDlg(InvalidSourceMessage(Source), TQelMsgDlgType::mtError,
                                                TQelMsgDlgButtons::mbOK);
        return QString();
    }
    return SourceFileNameOf(Source);
}

int TQelAppUpdateNotifyBox::QuerySourceSize(TQelHttpCli* Client)
{
    if (QelAppUpdateDownloadBox)
        QelAppUpdateDownloadBox->StatusLabel->setText(QStringLiteral("Getting file information"));
    FSizeQueryFailure.clear();
    PrepareSmallRequest(Client, Limits);
    try {
        Client->Head();
    } catch (const EHttpRequestError&) {
        FSizeQueryFailure = RequestFailureText(Client);
        return 0;
    }
    const qint64 Length = Client->ContentLength();
    if (Length < 0)
        return AssumedSourceSize;
    // The bar counts in signed 32 bits; a larger file shows as full early rather than wrap.
    return int(std::min<qint64>(Length, std::numeric_limits<int>::max()));
}

// What the download command has put on disk, removed on every way out except a started setup.
struct TQelAppUpdateNotifyBox::TDownloadTarget
{
    QString FileName;
    QString PrivateFolder;
    bool Created = false;
    bool Keep = false;

    ~TDownloadTarget()
    {
        if (Keep)
            return;
        if (Created)
            QFile::remove(FileName);
        if (!PrivateFolder.isEmpty())
            QDir().rmdir(PrivateFolder);
    }

    // The target, created anew for our use only.
    std::unique_ptr<QFile> Create()
    {
        if (QFileInfo(FileName).isFile())
            QFile::remove(FileName);
        auto File = std::make_unique<QFile>(FileName);
        if (!File->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw EQelAppUpdate(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, File->errorString()));
        Created = true;
        File->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return File;
    }
};

bool TQelAppUpdateNotifyBox::CopySourceFileWithProgress(const QString& Source, const QString& Target)
{
    // A direct call cleans up after itself: a partial copy goes, a complete one stays.
    TDownloadTarget Local;
    Local.FileName = Target;
    Local.Keep = true;
    return CopySourceFileWithProgress(Source, Local, true);
}

bool TQelAppUpdateNotifyBox::CopySourceFileWithProgress(const QString& Source, TDownloadTarget& Tracked, bool Direct)
{
    TQelAppUpdateDownloadBox* Box = QelAppUpdateDownloadBox;
    const QString& Target = Tracked.FileName;
    const QString SourcePath = UncLocalPath(Source);
    QFile In(SourcePath);
    if (QFileInfo(SourcePath).isDir() || !In.open(QIODevice::ReadOnly))
        return false;

    std::unique_ptr<QFile> Out = Tracked.Create();

    auto Cancelled = [Box] { return Box && !Box->CancelButton->isEnabled(); };
    std::vector<char> Buffer(CopyBlockSize);
    qint64 Total = 0;
    bool Result = true;
    auto CopyBlock = [&]() -> qint64 {
        const qint64 Read = In.read(Buffer.data(), CopyBlockSize);
        if (Read <= 0)
            return Read;
        const qint64 Written = Out->write(Buffer.data(), Read);
        if (Written != Read)
            return -1;
        Total += Written;
        return Written;
    };
    qint64 Last = CopyBlock();
    while (Last > 0) {
        QCoreApplication::processEvents();
        Last = CopyBlock();
        if (Cancelled()) {
            Result = false;
            break;
        }
        if (Box && Box->Maximum() > 0) {
            Box->ShowTransfer(Total);
            Box->SetPosition(Total);
        }
    }
    if (Last < 0)
        Result = false; // a read or write error is no complete copy
    Out->close();
    if (Cancelled() || (!Result && Direct)) {
        QFile::remove(Target);
        if (!Direct)
            Tracked.Created = false;
    }
    return Result;
}

bool TQelAppUpdateNotifyBox::FetchSource(const QString& Source, const QString& Target)
{
    if (IsUrlSource(Source)) {
        TQelHttpCli* Client = IsHttpsSource(Source) ? SslHttpCli1 : HttpCli1;
        QFile Body(Target);
        if (!Body.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EQelAppUpdate(QStringLiteral("Cannot create file \"%1\". %2").arg(Target, Body.errorString()));
        Client->SetURL(Source);
        Client->SetRcvdStream(&Body);
        PrepareSmallRequest(Client, Limits);
        bool Fetched = true;
        try {
            Client->Get();
        } catch (const EHttpRequestError&) {
            // The failure line wraps: a long reason must not push its own start out of view.
            ReadmeMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            ReadmeMemo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            ReadmeMemo->clear();
            ReadmeMemo->appendPlainText(QStringLiteral("Failed: %1 %2").arg(Client->StatusCode()).arg(Client->ReasonPhrase()));
            Fetched = false;
        }
        Client->SetRcvdStream(nullptr);
        return Fetched;
    }
    if (IsUncSource(Source))
        return CopySourceFile(Source, Target);
    FServices.PromptsOrDefault().MessageDlg(InvalidSourceMessage(Source), TQelMsgDlgType::mtError,
                                            TQelMsgDlgButtons::mbOK);
    return false;
}

void TQelAppUpdateNotifyBox::LoadReadme(const QString& FileName)
{
    try {
        TQelTextLineReader Reader(FileName);
        QString Text;
        QString Line;
        bool First = true;
        while (Text.size() < MaxReadmeLength && Reader.ReadLine(Line)) {
            if (!First)
                Text += QLatin1Char('\n');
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

void TQelAppUpdateNotifyBox::ShowDownloadFailure(const QString& Reason)
{
    FServices.PromptsOrDefault().MessageDlg(QStringLiteral("The update could not be downloaded.\r") + Reason,
                                            TQelMsgDlgType::mtError, TQelMsgDlgButtons::mbOK);
}

void TQelAppUpdateNotifyBox::OpenWebPageButtonClick()
{
    FServices.PromptsOrDefault().OpenDocument(UpdatePageURL);
}

void TQelAppUpdateNotifyBox::reject()
{
    // Escape is the OK button; while a download runs the box stays, until a verified one
    // closes every window to start the update.
    if (!FDownloading || FClosingForUpdate)
        done(QDialog::Accepted);
}

void TQelAppUpdateNotifyBox::DownloadButtonClick()
{
    // One download at a time; the button stays off while one runs.
    if (FDownloading || QelAppUpdateDownloadBox)
        return;
    FDownloading = true;
    DownloadButton->setEnabled(false);
    try {
        RunDownload();
    } catch (const EQelAppUpdate& E) {
        FServices.PromptsOrDefault().MessageDlg(E.Message(), TQelMsgDlgType::mtError, TQelMsgDlgButtons::mbOK);
    } catch (const std::exception& E) {
        FServices.PromptsOrDefault().MessageDlg(QString::fromLocal8Bit(E.what()), TQelMsgDlgType::mtError,
                                                TQelMsgDlgButtons::mbOK);
    }
    FDownloading = false;
    // The box was closed when the command began; it leaves the screen now.
    QDialog::done(QDialog::Rejected);
}

void TQelAppUpdateNotifyBox::RunDownload()
{
    auto Box = std::make_unique<TQelAppUpdateDownloadBox>(FServices);
    Box->setFont(font());
    emit DownloadBoxCreated(Box.get());
    bool Success = true;
    QString Failure; // why the transfer failed, for the user

    // Target: the first existing preferred folder, or a private folder made inside it when
    // others could write there.
    TDownloadTarget Target;
    QString Folder = DownloadFolder();
    const QString Name = SourceFileName(DownloadFileURL);
    if ((IsUrlSource(DownloadFileURL) || IsUncSource(DownloadFileURL)) && !IsPrivateFolder(Folder)) {
        Target.PrivateFolder = MakePrivateFolder(Folder);
        Folder = Target.PrivateFolder;
    }
    Target.FileName = Folder + QLatin1Char('/') + Name;

    Box->FileLabel->setText(SourceFileName(DownloadFileURL));
    Box->SetPosition(0);

    TQelHttpCli* Client = nullptr;
    std::unique_ptr<QFile> Body;
    if (IsUrlSource(DownloadFileURL)) {
        const bool Tls = IsHttpsSource(DownloadFileURL);
        Client = Tls ? Box->SslHttpCli1 : Box->HttpCli1;
        const TQelHttpCli* Configured = Tls ? SslHttpCli1 : HttpCli1;
        Client->SetProxy(Configured->Proxy());
        Client->SetProxyPort(Configured->ProxyPort());
        Client->SetURL(DownloadFileURL);
        Body = Target.Create();
        Client->SetRcvdStream(Body.get());
        Box->SetMaximum(QuerySourceSize(Client));
        if (!Client->Proxy().isEmpty())
            Box->StatusLabel->setText(QStringLiteral("Downloading file using proxy server (") + Client->Proxy()
                                      + QLatin1Char(':') + Client->ProxyPort() + QLatin1Char(')'));
        else
            Box->StatusLabel->setText(QStringLiteral("Downloading file"));
    } else if (IsUncSource(DownloadFileURL)) {
        const QFileInfo Source(UncLocalPath(DownloadFileURL));
        if (Source.isFile())
            Box->SetMaximum(std::min<qint64>(Source.size(), std::numeric_limits<int>::max()));
        Box->StatusLabel->setText(QStringLiteral("Downloading file"));
    } else {
        Box->SetMaximum(0);
        FServices.PromptsOrDefault().MessageDlg(InvalidSourceMessage(DownloadFileURL), TQelMsgDlgType::mtError,
                                                TQelMsgDlgButtons::mbOK);
    }

    Box->TransferLabel->setText(FormatFileSize(0) + QLatin1String(" of ") + FormatFileSize(Box->Maximum())
                                + QLatin1String(" (0%)"));
    Box->CancelButton->setEnabled(true);

    if (Box->Maximum() <= 0) {
        if (Client)
            Client->SetRcvdStream(nullptr);
        Body.reset(); // closes it; Target removes the file
        // An invalid source has said so already.
        if (Client)
            ShowDownloadFailure(FSizeQueryFailure.isEmpty() ? QStringLiteral("The server reports an empty file.")
                                                            : FSizeQueryFailure);
        return;
    }

    Box->StartTransfer();
    Box->show();

    if (Client) {
        PrepareDownload(Client, Limits);
        try {
            Client->Get();
            Body->flush();
            const qint64 Size = Body->size();
            Box->ShowTransfer(Size);
            Box->SetPosition(Size);
        } catch (const EHttpRequestError&) {
            Box->StatusLabel->setText(QStringLiteral("Failed: %1 %2").arg(Client->StatusCode()).arg(Client->ReasonPhrase()));
            Failure = RequestFailureText(Client);
            Success = false;
        }
        Client->SetRcvdStream(nullptr);
        Body->close();
    } else {
        Box->ShowTransfer(Box->Position());
        Success = CopySourceFileWithProgress(DownloadFileURL, Target, false);
        if (!Success)
            Failure = QStringLiteral("\"%1\" could not be read.").arg(DownloadFileURL);
    }

    bool Cancelled = false;
    if (Box->CancelButton->isEnabled())
        Box->CancelButton->setEnabled(false);
    else
        Cancelled = true;
    if (Cancelled)
        Success = false;
    Box->Timer1->stop();
    Box->SetPosition(Box->Maximum());
    emit Box->TransferEnded();
    // A cancelled download has had its message; a failed one says why while its box is up.
    if (!Cancelled && !Failure.isEmpty())
        ShowDownloadFailure(Failure);

    if (Success) {
        QString Computed;
        QString Advertised;
        switch (HashType) {
        case htMD5:
            Computed = FileDigest(Target.FileName, QCryptographicHash::Md5);
            Advertised = MD5Hash;
            break;
        case htSHA1:
            Computed = FileDigest(Target.FileName, QCryptographicHash::Sha1);
            Advertised = SHA1Hash;
            break;
        case htSHA256:
            Computed = FileDigest(Target.FileName, QCryptographicHash::Sha256);
            Advertised = SHA256Hash;
            break;
        case htNone:
            break;
        }
        // An empty advertised digest never passes: nothing unverified is started.
        if (Advertised.isEmpty() || AsciiLower(Computed) != AsciiLower(Advertised)) {
            FServices.PromptsOrDefault().MessageDlg(QStringLiteral("The downloaded file is corrupted."),
                                                    TQelMsgDlgType::mtError, TQelMsgDlgButtons::mbOK);
            Success = false;
        }
    }

    if (Success) {
        Target.Keep = true;
        FClosingForUpdate = true;
        try {
            FServices.PromptsOrDefault().MessageDlg(QStringLiteral("The application will close to start the update."),
                                                    TQelMsgDlgType::mtInformation, TQelMsgDlgButtons::mbOK);
            Box->close();
            TQelUpdateLauncher& Launcher = FServices.LauncherOrDefault();
            Launcher.CloseMainWindow();
            QCoreApplication::processEvents();
            Launcher.Terminate();
            Launcher.StartSetup(Target.FileName);
        } catch (...) {
            // Ending the program and starting the setup are best effort, and the host's launcher
            // may throw anything: nothing may escape this slot.
        }
    }
}
