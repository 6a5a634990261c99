// The Download command as logic, free of widgets: where the setup file goes, the size query and
// the transfer, which advertised digest it is checked against, the verdict, and the order in which
// a verified download ends the program and starts the setup. The download box shows what it reports.
#pragma once

#include "QelAppUpdateLogic.h"
#include "QelPrompts.h"

#include <QCryptographicHash>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class TQelHttpCli;

// Ends the program and starts a verified setup file, in that order: the download calls
// CloseMainWindow, runs the pending messages, calls Terminate and then StartSetup.
class TQelUpdateLauncher {
public:
    virtual ~TQelUpdateLauncher() = default;
    virtual void CloseMainWindow() = 0;
    virtual void Terminate() = 0;
    virtual void StartSetup(const QString& FileName) = 0;
};

namespace QelAppUpdate {

// The digests a product's entry advertises.
struct TAdvertisedDigests {
    QString MD5;
    QString SHA1;
    QString SHA256;
};

// Which advertised digest a download is checked against. Without a kind, or with nothing
// advertised for it, there is none, and nothing downloaded can pass.
enum class TDigestVerdict { Chosen, NoKind, NotAdvertised };
struct TDigestChoice {
    TDigestVerdict Verdict = TDigestVerdict::NoKind;
    QCryptographicHash::Algorithm Algorithm = QCryptographicHash::Sha256;
    QString Advertised;
};
TDigestChoice ChooseDigest(THashType Kind, const TAdvertisedDigests& Digests);

// Lower-case hexadecimal digest of a whole file; empty when it cannot be read or when Cancelled
// (asked between blocks, while the pending events run) says so.
QString FileDigest(const QString& FileName, QCryptographicHash::Algorithm Algorithm,
                   const std::function<bool()>& Cancelled = {});

// A computed digest against the chosen one, ASCII letter case aside; false without a choice.
bool MatchesDigest(const QString& Computed, const TDigestChoice& Choice);

// A termination signal: every running check and download ends without a word and starts
// nothing, no request starts any more, and the application's event loop is asked to end.
void EndForTermination();
// True once EndForTermination ran. Tests clear it with SetUpdatesAbandoned(false).
bool UpdatesAbandoned();
void SetUpdatesAbandoned(bool Value);

// What the download box shows of a running download.
class IUpdateDownloadView {
public:
    virtual ~IUpdateDownloadView() = default;
    virtual void ShowFile(const QString& Name) = 0;
    virtual void ShowStatus(const QString& Text) = 0;
    // The box comes up with Cancel usable.
    virtual void ShowBox() = 0;
    // The expected size; the transfer line reads "0 of <size> (0%)".
    virtual void ShowMaximum(qint64 Bytes) = 0;
    // The transfer starts now (its clock too).
    virtual void ShowTransferStarted() = 0;
    virtual void ShowReceived(qint64 Bytes) = 0;
    // The transfer is over, whatever its outcome; the clock stops and the bar is full.
    virtual void ShowTransferEnded() = 0;
    // Cancel is no longer offered.
    virtual void ShowCancelDone() = 0;
    // A verified download is ending the program: the box goes.
    virtual void CloseForUpdate() = 0;
};

enum class TDownloadOutcome { Verified, Corrupted, Failed, Cancelled, Abandoned, InvalidSource };

// One run of the Download command.
class TUpdateDownload {
public:
    struct TInput {
        QString Source; // URL or UNC
        THashType Kind = htNone;
        TAdvertisedDigests Digests;
        TUpdateLimits Limits;
        // The clients for plain and TLS addresses, with their proxy set.
        TQelHttpCli* Http = nullptr;
        TQelHttpCli* Https = nullptr;
    };

    TUpdateDownload(const TInput& Input, IUpdateDownloadView& View, IQelPrompts& Prompts, TQelUpdateLauncher& Launcher);
    ~TUpdateDownload();

    // Runs the command to its end. A target that cannot be created raises EQelAppUpdate.
    TDownloadOutcome Run();

    // The user's Cancel: asks, and when confirmed ends the running step and says that the
    // update was not completed. Nothing while no step can be cancelled.
    void RequestCancel();
    bool Cancellable() const { return FCancellable && !FCancelled; }
    // Where the setup file is (or was) put.
    QString TargetFileName() const { return FTargetFileName; }

private:
    struct TTarget;
    TDownloadOutcome RunSteps();
    bool Stopped() const { return FCancelled || UpdatesAbandoned(); }
    TDownloadOutcome Stop();
    TDownloadOutcome Fail(const QString& Reason);
    QString SourceFileName();
    qint64 QuerySize(TQelHttpCli& Client, QString& Failure);
    bool Fetch(TQelHttpCli& Client, QFile& Body, QString& Failure);
    bool CopyFromShare(QString& Failure);
    TDownloadOutcome Verify();
    TDownloadOutcome Launch();

    TInput FInput;
    IUpdateDownloadView& FView;
    IQelPrompts& FPrompts;
    TQelUpdateLauncher& FLauncher;
    std::unique_ptr<TTarget> FTarget; // while Run runs
    QString FTargetFileName;
    TQelHttpCli* FClient = nullptr; // the one running, for Cancel
    bool FCancellable = false;
    bool FCancelled = false;
};

} // namespace QelAppUpdate
