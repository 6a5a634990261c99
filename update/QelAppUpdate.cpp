// The update check: fetching the descriptor, comparing versions and telling the user.
#include "QelAppUpdate.h"

#include "QelAppUpdateCheckBox.h"
#include "QelHttpCli.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QWidget>

#include <memory>

#ifndef TESSALY_UPDATE_FILE_URL
#define TESSALY_UPDATE_FILE_URL ""
#endif
#ifndef TESSALY_UPDATE_PAGE_URL
#define TESSALY_UPDATE_PAGE_URL ""
#endif
#ifndef TESSALY_UPDATE_PUBLIC_KEY
#define TESSALY_UPDATE_PUBLIC_KEY ""
#endif

using namespace QelAppUpdate;

namespace {

QColor InfoTextColour()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::ToolTipText);
    return QColor(Qt::black);
}

TQelAppUpdateFont MakeFont(const QString& Family)
{
    TQelAppUpdateFont Result;
    Result.Font = QFont(Family);
    Result.Font.setPointSize(9);
    Result.Color = InfoTextColour();
    return Result;
}

// A fresh, empty file in the user's temporary folder, named "AU" and a random part; it is
// deleted when the fetch that uses it is over, whatever the outcome.
class TFetchFile {
public:
    TFetchFile()
        : FFile(QDir::tempPath() + QLatin1String("/AUXXXXXX"))
    {
        if (!FFile.open())
            throw EQelAppUpdate(QStringLiteral("Cannot create a temporary file in \"%1\". %2")
                                    .arg(QDir::tempPath(), FFile.errorString()));
        FFile.close();
    }
    QString FileName() const { return FFile.fileName(); }

private:
    QTemporaryFile FFile;
};

// A fetched file's bytes for the signature check; the fetch has bounded its size.
QByteArray ReadBounded(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) return QByteArray();
    return File.read(MaxSignedFileSize);
}

// Why the signature of a descriptor could not be had, as the refusal names it.
QString SignatureFailureText(const QString& Source, const TQelAppUpdateNotifyBox::TFetchFailure& Failure,
                             const TUpdateLimits& Limits)
{
    switch (Failure.Kind) {
    case TQelHttpFailure::Status:
        if (Failure.Status == 404 || Failure.Status == 410)
            return QStringLiteral("Its signature (%1) was not found: the server answered %2 %3.")
                .arg(Source)
                .arg(Failure.Status)
                .arg(Failure.Reason);
        return QStringLiteral("Its signature (%1) could not be fetched: the server answered %2 %3.")
            .arg(Source)
            .arg(Failure.Status)
            .arg(Failure.Reason);
    case TQelHttpFailure::Timeout:
        return QStringLiteral("Its signature (%1) did not arrive within the time limit of %2 seconds.")
            .arg(Source)
            .arg(Limits.RequestSeconds);
    case TQelHttpFailure::Redirects:
        return QStringLiteral(
                   "Its signature (%1) could not be fetched: the server redirected the request too many times.")
            .arg(Source);
    case TQelHttpFailure::TooLarge:
        return QStringLiteral("Its signature (%1) is larger than 1 MiB.").arg(Source);
    default:
        if (Failure.Reason.isEmpty()) return QStringLiteral("Its signature (%1) was not found.").arg(Source);
        return QStringLiteral("Its signature (%1) could not be fetched: %2.").arg(Source, Failure.Reason);
    }
}

// The window the update boxes stand over: the one of the component's owner, if any.
QWidget* OwnerWindow(const QObject* Component)
{
    auto* Widget = qobject_cast<QWidget*>(Component->parent());
    return Widget ? Widget->window() : nullptr;
}

} // namespace

TQelAppUpdate::TQelAppUpdate(const TQelAppUpdateServices& Services, QObject* AOwner)
    : QObject(AOwner)
    , FServices(Services)
    , FFont(MakeFont(QStringLiteral("Segoe UI")))
    , FFontReadme(MakeFont(QStringLiteral("Calibri")))
{
    if (QCoreApplication::instance())
        ApplicationName = ApplicationNameFrom(QCoreApplication::applicationFilePath(), QCoreApplication::arguments());
}

TQelAppUpdate::~TQelAppUpdate() = default;

void TQelAppUpdate::SetFont(const TQelAppUpdateFont& Value)
{
    if (&Value != &FFont) FFont = Value;
}

void TQelAppUpdate::SetFontReadme(const TQelAppUpdateFont& Value)
{
    if (&Value != &FFontReadme) FFontReadme = Value;
}

QString TQelAppUpdate::DefaultUpdateFileURL()
{
    return QStringLiteral(TESSALY_UPDATE_FILE_URL);
}

QString TQelAppUpdate::DefaultUpdatePageURL()
{
    return QStringLiteral(TESSALY_UPDATE_PAGE_URL);
}

QString TQelAppUpdate::DefaultPublicKey()
{
    return QStringLiteral(TESSALY_UPDATE_PUBLIC_KEY);
}

void TQelAppUpdate::ConfigureForMainWindow()
{
    FFileSizeUnit = TQelAppUpdateFileSizeUnit::KiloBytes;
    FHashType = htSHA256;
    FProxyPort = QStringLiteral("80");
    FUpdateFileURL = DefaultUpdateFileURL();
    FUpdatePageURL = DefaultUpdatePageURL();
    FPublicKey = DefaultPublicKey();
    FFont.Font.setPixelSize(15);
    FFontReadme.Font.setPixelSize(15);
}

bool TQelAppUpdate::Execute(bool NoMessageDlg)
{
    if (FNotifyBox) return false; // a check is already running

    // The boxes belong to the main window, so that they stay above it while it is raised.
    QWidget* Owner = OwnerWindow(this);
    auto Box = std::make_unique<TQelAppUpdateNotifyBox>(FServices, Owner);
    FNotifyBox = Box.get();
    Box->SetBoxFont(FFont);
    Box->SetReadmeFont(FFontReadme);
    for (TQelHttpCli* Client : {Box->HttpCli1, Box->SslHttpCli1}) {
        Client->SetProxy(FProxyAddress);
        Client->SetProxyPort(FProxyPort);
    }
    Box->FileSizeUnit = FFileSizeUnit;
    Box->HashType = FHashType;
    Box->Limits = FLimits;
    bool Fetched = true;

    // While the descriptor and the readme are fetched the user sees that a check runs and can
    // end it; Cancel aborts the running request and the check ends without a word.
    TQelAppUpdateCheckBox Checking(Owner);
    Checking.setFont(FFont.Font);
    TQelAppUpdateNotifyBox* Fetcher = Box.get();
    QObject::connect(&Checking, &TQelAppUpdateCheckBox::CancelRequested, Fetcher, [Fetcher] {
        Fetcher->HttpCli1->Abort();
        Fetcher->SslHttpCli1->Abort();
    });
    Checking.Start();

    if (!FUpdateFileURL.isEmpty()) {
        TFetchFile Descriptor;
        Fetched = Box->FetchSource(FUpdateFileURL, Descriptor.FileName());
        if (Checking.Cancelled() || UpdatesAbandoned()) return false;
        const bool TooLarge = !Fetched && Box->LastFetchFailure().Kind == TQelHttpFailure::TooLarge;
        // With the maker's key built in, the digest that guards the setup file is believed only
        // when the maker signed it: the server alone cannot then choose what runs.
        if ((Fetched || TooLarge) && !FPublicKey.isEmpty()) {
            TFetchFile Signature;
            const bool SignatureFetched =
                !TooLarge && Box->FetchSource(SignatureSource(FUpdateFileURL), Signature.FileName());
            if (Checking.Cancelled() || UpdatesAbandoned()) return false;
            QString Problem;
            if (TooLarge)
                Problem = QStringLiteral("It is larger than 1 MiB, more than a signed descriptor may be.");
            else if (!SignatureFetched)
                Problem = SignatureFailureText(SignatureSource(FUpdateFileURL), Box->LastFetchFailure(), FLimits);
            else if (!IsValidDescriptorSignature(ReadBounded(Descriptor.FileName()), ReadBounded(Signature.FileName()),
                                                 FPublicKey))
                Problem = QStringLiteral("Its signature does not match it.");
            if (!Problem.isEmpty()) {
                Checking.Finish();
                FServices.Prompts.MessageDlg(
                    QStringLiteral("The update information is not signed by the maker and is not used.\r") + Problem,
                    TQelMsgDlgType::mtError, TQelMsgDlgButtons::mbOK);
                return false;
            }
        }
        if (Fetched && QFileInfo(Descriptor.FileName()).isFile()) {
            const TUpdateEntry Entry = ReadUpdateEntry(Descriptor.FileName(), ApplicationName);
            Box->DownloadFileURL = Entry.DownloadFileURL;
            Box->ReadmeFileURL = Entry.ReadmeFileURL;
            Box->UpdatePageURL = Entry.UpdatePageURL;
            Box->MD5Hash = Entry.MD5Hash;
            Box->SHA1Hash = Entry.SHA1Hash;
            Box->SHA256Hash = Entry.SHA256Hash;
            Box->Version = Entry.Version;
        }
        if (Box->UpdatePageURL.isEmpty()) Box->UpdatePageURL = FUpdatePageURL;
    }

    if (!Box->ReadmeFileURL.isEmpty()) {
        TFetchFile Readme;
        Fetched = Box->FetchSource(Box->ReadmeFileURL, Readme.FileName());
        if (Checking.Cancelled() || UpdatesAbandoned()) return false;
        // A readme too long is shown up to where it was cut off.
        if (Fetched || Box->LastFetchFailure().Kind == TQelHttpFailure::TooLarge) Box->LoadReadme(Readme.FileName());
    }
    Checking.Finish();

    Box->DownloadButton->setEnabled(!Box->DownloadFileURL.isEmpty() && Box->HashType != htNone);

    if (UpdatesAbandoned()) return false;
    if (IsNewerVersion(FVersion, Box->Version)) {
        FServices.Prompts.RunModal(*Box);
        return true;
    }

    if (!NoMessageDlg) {
        IQelPrompts& Dialogs = FServices.Prompts;
        if (!Box->Version.isEmpty() || Box->UpdatePageURL.isEmpty()) {
            Dialogs.MessageDlg(QStringLiteral("There are no new versions available."), TQelMsgDlgType::mtInformation,
                               TQelMsgDlgButtons::mbOK);
        } else if (Dialogs.MessageDlg(QStringLiteral("There are no advertised versions available.\r"
                                                     "Do you want to open the update web page?"),
                                      TQelMsgDlgType::mtConfirmation,
                                      TQelMsgDlgButtons::mbYesNo) == TQelModalResult::mrYes) {
            FServices.Prompts.OpenDocument(Box->UpdatePageURL);
        }
    }
    return false;
}
