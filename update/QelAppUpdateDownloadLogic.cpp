// The Download command without widgets: target file, size query, transfer and launch.
#include "QelAppUpdateDownloadLogic.h"

#include "FileNames.h"
#include "QelHttpCli.h"

#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <vector>

namespace QelAppUpdate {

namespace {

constexpr qint64 AssumedSourceSize = 4194304;
constexpr qint64 CopyBlockSize = 16384;
constexpr qint64 DigestBlockSize = 1048576;

bool GAbandoned = false;

QString LocalAppDataFolder()
{
    const QString DataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!DataHome.isEmpty() && DataHome.startsWith(QLatin1Char('/'))) return DataHome;
    return qEnvironmentVariable("HOME") + QLatin1String("/.local/share");
}

// The first existing folder of the preferred ones; none of them is created.
QString DownloadFolder()
{
    const QString AppData = LocalAppDataFolder();
    for (const QString& Folder :
         {AppData + QLatin1String("/Downloaded Installations"), AppData + QLatin1String("/Temp")}) {
        if (filenames::Stat(Folder).IsFolder()) return Folder;
    }
    const QString Temp = qEnvironmentVariable("TMPDIR");
    return Temp.isEmpty() ? QStringLiteral("/tmp") : Temp;
}

// A real folder of ours that nobody else can write to: a file verified in it cannot be
// swapped before it is started.
bool IsPrivateFolder(const QString& Folder)
{
    const filenames::TStatus Status = filenames::Stat(Folder, false);
    return Status.IsFolder() && Status.Info.st_uid == geteuid() && (Status.Info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString MakePrivateFolder(const QString& Parent)
{
    QByteArray Template = filenames::Encode(Parent + QLatin1String("/tessaly-update-XXXXXX"));
    if (!mkdtemp(Template.data())) throw EQelAppUpdate(QStringLiteral("Cannot create folder \"%1\".").arg(Parent));
    return filenames::Decode(Template);
}

QString AsciiLower(QString Text)
{
    for (QChar& C : Text) {
        if (C >= QLatin1Char('A') && C <= QLatin1Char('Z')) C = QChar(C.unicode() + ('a' - 'A'));
    }
    return Text;
}

// Small requests (size) have a limit in all; a download has none, only a speed it must keep up.
void PrepareSmallRequest(TQelHttpCli& Client, const TUpdateLimits& Limits)
{
    Client.SetTimeout(Limits.StallSeconds);
    Client.SetMaxDuration(Limits.RequestSeconds);
    Client.SetMinSpeed(1);
}

void PrepareDownload(TQelHttpCli& Client, const TUpdateLimits& Limits)
{
    Client.SetTimeout(Limits.StallSeconds);
    Client.SetMaxDuration(0);
    Client.SetMinSpeed(Limits.MinDownloadSpeed);
}

// Why a request failed, as the user reads it: the server's answer, or what went wrong on the way.
QString RequestFailureText(const TQelHttpCli& Client)
{
    if (Client.StatusCode() > 0)
        return QStringLiteral("The server answered %1 %2.").arg(Client.StatusCode()).arg(Client.ReasonPhrase());
    return Client.ReasonPhrase();
}

} // namespace

TDigestChoice ChooseDigest(THashType Kind, const TAdvertisedDigests& Digests)
{
    TDigestChoice Choice;
    switch (Kind) {
    case htMD5:
        Choice.Algorithm = QCryptographicHash::Md5;
        Choice.Advertised = Digests.MD5;
        break;
    case htSHA1:
        Choice.Algorithm = QCryptographicHash::Sha1;
        Choice.Advertised = Digests.SHA1;
        break;
    case htSHA256:
        Choice.Algorithm = QCryptographicHash::Sha256;
        Choice.Advertised = Digests.SHA256;
        break;
    case htNone:
        return Choice;
    }
    Choice.Verdict = Choice.Advertised.isEmpty() ? TDigestVerdict::NotAdvertised : TDigestVerdict::Chosen;
    return Choice;
}

QString FileDigest(const QString& FileName, QCryptographicHash::Algorithm Algorithm,
                   const std::function<bool()>& Cancelled)
{
    if (!filenames::Stat(FileName).IsRegular()) return QString();
    const int Fd = filenames::Open(FileName, O_RDONLY);
    if (Fd < 0) return QString();
    QCryptographicHash Hash(Algorithm);
    std::vector<char> Buffer(DigestBlockSize);
    bool Complete = false;
    for (;;) {
        const ssize_t Read = ::read(Fd, Buffer.data(), Buffer.size());
        if (Read < 0 && errno == EINTR) continue;
        if (Read <= 0) {
            Complete = Read == 0;
            break;
        }
        Hash.addData(QByteArrayView(Buffer.data(), Read));
        // A large setup file takes a while: the box repaints and its Cancel is heard.
        if (Cancelled) {
            QCoreApplication::processEvents();
            if (Cancelled()) break;
        }
    }
    ::close(Fd);
    return Complete ? QString::fromLatin1(Hash.result().toHex()) : QString();
}

bool MatchesDigest(const QString& Computed, const TDigestChoice& Choice)
{
    // An empty advertised digest never passes: nothing unverified is started.
    return Choice.Verdict == TDigestVerdict::Chosen && !Computed.isEmpty() &&
           AsciiLower(Computed) == AsciiLower(Choice.Advertised);
}

void EndForTermination()
{
    SetUpdatesAbandoned(true);
    QCoreApplication::quit();
}

bool UpdatesAbandoned()
{
    return GAbandoned;
}

void SetUpdatesAbandoned(bool Value)
{
    GAbandoned = Value;
    TQelHttpCli::SetAllAborted(Value);
}

// What the download command has put on disk, removed on every way out except a started setup.
struct TUpdateDownload::TTarget {
    QString FileName;
    QString PrivateFolder;
    bool Created = false;
    bool Keep = false;

    ~TTarget()
    {
        if (Keep) return;
        if (Created) ::unlink(filenames::Encode(FileName).constData());
        if (!PrivateFolder.isEmpty()) ::rmdir(filenames::Encode(PrivateFolder).constData());
    }

    // The target, created anew for our use only.
    std::unique_ptr<QFile> Create()
    {
        if (filenames::Stat(FileName, false).IsRegular()) ::unlink(filenames::Encode(FileName).constData());
        const int Fd = filenames::Open(FileName, O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
        if (Fd < 0)
            throw EQelAppUpdate(
                QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, filenames::ErrorText(errno)));
        Created = true;
        auto File = std::make_unique<QFile>();
        File->open(Fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
        return File;
    }
};

TUpdateDownload::TUpdateDownload(const TInput& Input, IUpdateDownloadView& View, IQelPrompts& Prompts,
                                 TQelUpdateLauncher& Launcher)
    : FInput(Input)
    , FView(View)
    , FPrompts(Prompts)
    , FLauncher(Launcher)
{
}

TUpdateDownload::~TUpdateDownload() = default;

QString TUpdateDownload::SourceFileName()
{
    const QString& Source = FInput.Source;
    if (!IsUrlSource(Source) && !IsUncSource(Source)) {
        FPrompts.ShowError(InvalidSourceMessage(Source));
        return QString();
    }
    return SourceFileNameOf(Source);
}

TDownloadOutcome TUpdateDownload::Run()
{
    // What the run has put on disk goes when it ends, however it ends, unless a setup was started.
    struct TCleanUp {
        std::unique_ptr<TTarget>& Target;
        ~TCleanUp() { Target.reset(); }
    } CleanUp{FTarget};
    return RunSteps();
}

TDownloadOutcome TUpdateDownload::RunSteps()
{
    const QString& Source = FInput.Source;
    const bool Url = IsUrlSource(Source);
    const bool Unc = IsUncSource(Source);

    // Target: the first existing preferred folder, or a private folder made inside it when
    // others could write there.
    FTarget = std::make_unique<TTarget>();
    QString Folder = DownloadFolder();
    const QString Name = SourceFileName();
    if ((Url || Unc) && !IsPrivateFolder(Folder)) {
        FTarget->PrivateFolder = MakePrivateFolder(Folder);
        Folder = FTarget->PrivateFolder;
    }
    FTarget->FileName = Folder + QLatin1Char('/') + Name;
    FTargetFileName = FTarget->FileName;
    FView.ShowFile(SourceFileName());

    if (Url) {
        TQelHttpCli& Client = *(IsHttpsSource(Source) ? FInput.Https : FInput.Http);
        Client.SetURL(Source);
        std::unique_ptr<QFile> Body = FTarget->Create();
        // The size query may take as long as a small request may: the box is up and Cancel works.
        FView.ShowStatus(QStringLiteral("Getting file information"));
        FCancellable = true;
        FView.ShowBox();
        QString Failure;
        const qint64 Size = QuerySize(Client, Failure);
        if (Stopped()) return Stop();
        FView.ShowMaximum(Size);
        if (Size <= 0) return Fail(Failure.isEmpty() ? QStringLiteral("The server reports an empty file.") : Failure);
        if (!Client.Proxy().isEmpty())
            FView.ShowStatus(QStringLiteral("Downloading file using proxy server (") + Client.Proxy() +
                             QLatin1Char(':') + Client.ProxyPort() + QLatin1Char(')'));
        else
            FView.ShowStatus(QStringLiteral("Downloading file"));
        FView.ShowTransferStarted();
        const bool Fetched = Fetch(Client, *Body, Failure);
        Body->close();
        FView.ShowTransferEnded();
        if (Stopped()) return Stop();
        if (!Fetched) return Fail(Failure);
    } else if (Unc) {
        const filenames::TStatus Status = filenames::Stat(UncLocalPath(Source));
        if (Status.IsRegular()) {
            FView.ShowMaximum(Status.Info.st_size);
            if (Status.Info.st_size == 0) return TDownloadOutcome::Failed; // nothing to fetch, as the share says
        }
        FView.ShowStatus(QStringLiteral("Downloading file"));
        FCancellable = true;
        FView.ShowTransferStarted();
        FView.ShowBox();
        QString Failure;
        const bool Copied = CopyFromShare(Failure);
        FView.ShowTransferEnded();
        if (Stopped()) return Stop();
        if (!Copied) return Fail(Failure);
    } else {
        FView.ShowMaximum(0);
        FPrompts.ShowError(InvalidSourceMessage(Source));
        return TDownloadOutcome::InvalidSource;
    }
    return Verify();
}

void TUpdateDownload::RequestCancel()
{
    if (!Cancellable()) return;
    if (!FPrompts.AskQuestion(QStringLiteral("Do you want to cancel the download?")) || !Cancellable()) return;
    FCancelled = true;
    if (FClient) FClient->Abort();
    FView.ShowCancelDone();
    FPrompts.ShowError(QStringLiteral("The update was not completed."));
}

TDownloadOutcome TUpdateDownload::Stop()
{
    // A cancelled download has had its message; one ended by the program's end says nothing.
    FCancellable = false;
    FView.ShowCancelDone();
    return FCancelled ? TDownloadOutcome::Cancelled : TDownloadOutcome::Abandoned;
}

TDownloadOutcome TUpdateDownload::Fail(const QString& Reason)
{
    FCancellable = false;
    FView.ShowCancelDone();
    // One message with the reason, while the box is still up.
    FPrompts.ShowError(QStringLiteral("The update could not be downloaded.\r") + Reason);
    return TDownloadOutcome::Failed;
}

qint64 TUpdateDownload::QuerySize(TQelHttpCli& Client, QString& Failure)
{
    PrepareSmallRequest(Client, FInput.Limits);
    FClient = &Client;
    try {
        Client.Head();
    } catch (const EHttpRequestError&) {
        FClient = nullptr;
        Failure = RequestFailureText(Client);
        return 0;
    }
    FClient = nullptr;
    const qint64 Length = Client.ContentLength();
    if (Length < 0) return AssumedSourceSize;
    // The bar counts in signed 32 bits; a larger file shows as full early rather than wrap.
    return std::min<qint64>(Length, std::numeric_limits<int>::max());
}

bool TUpdateDownload::Fetch(TQelHttpCli& Client, QFile& Body, QString& Failure)
{
    PrepareDownload(Client, FInput.Limits);
    Client.SetRcvdStream(&Body);
    FClient = &Client;
    bool Fetched = true;
    try {
        Client.Get();
        Body.flush();
        FView.ShowReceived(Body.size());
    } catch (const EHttpRequestError&) {
        FView.ShowStatus(QStringLiteral("Failed: %1 %2").arg(Client.StatusCode()).arg(Client.ReasonPhrase()));
        Failure = RequestFailureText(Client);
        Fetched = false;
    }
    FClient = nullptr;
    Client.SetRcvdStream(nullptr);
    return Fetched;
}

bool TUpdateDownload::CopyFromShare(QString& Failure)
{
    Failure = QStringLiteral("\"%1\" could not be read.").arg(FInput.Source);
    const QString SourcePath = UncLocalPath(FInput.Source);
    if (filenames::Stat(SourcePath).IsFolder()) return false;
    const int In = filenames::Open(SourcePath, O_RDONLY);
    if (In < 0) return false;
    std::unique_ptr<QFile> Out;
    try {
        Out = FTarget->Create();
    } catch (...) {
        ::close(In);
        throw;
    }
    std::vector<char> Buffer(CopyBlockSize);
    qint64 Total = 0;
    bool Complete = false;
    FView.ShowReceived(0);
    while (!Stopped()) {
        const ssize_t Read = ::read(In, Buffer.data(), Buffer.size());
        if (Read < 0 && errno == EINTR) continue;
        if (Read <= 0) {
            Complete = Read == 0;
            break;
        }
        if (Out->write(Buffer.data(), Read) != Read) break; // a write error is no complete copy
        Total += Read;
        FView.ShowReceived(Total);
        QCoreApplication::processEvents();
    }
    ::close(In);
    Out->close();
    return Complete;
}

TDownloadOutcome TUpdateDownload::Verify()
{
    const TDigestChoice Choice = ChooseDigest(FInput.Kind, FInput.Digests);
    QString Computed;
    if (Choice.Verdict == TDigestVerdict::Chosen)
        Computed = FileDigest(FTarget->FileName, Choice.Algorithm, [this] { return Stopped(); });
    if (Stopped()) return Stop();
    FCancellable = false;
    FView.ShowCancelDone();
    if (!MatchesDigest(Computed, Choice)) {
        FPrompts.ShowError(QStringLiteral("The downloaded file is corrupted."));
        return TDownloadOutcome::Corrupted;
    }
    return Launch();
}

TDownloadOutcome TUpdateDownload::Launch()
{
    FTarget->Keep = true;
    try {
        FPrompts.ShowInformation(QStringLiteral("The application will close to start the update."));
        // A termination signal while the message is up, or while the windows close, ends the
        // program without the setup.
        if (UpdatesAbandoned()) {
            FTarget->Keep = false;
            return TDownloadOutcome::Abandoned;
        }
        FView.CloseForUpdate();
        FLauncher.CloseMainWindow();
        QCoreApplication::processEvents();
        if (UpdatesAbandoned()) {
            FTarget->Keep = false;
            return TDownloadOutcome::Abandoned;
        }
        FLauncher.Terminate();
        FLauncher.StartSetup(FTarget->FileName);
    } catch (...) {
        // Ending the program and starting the setup are best effort, and the host's launcher
        // may throw anything: nothing may escape the command.
    }
    return TDownloadOutcome::Verified;
}

} // namespace QelAppUpdate
