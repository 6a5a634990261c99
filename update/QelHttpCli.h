// TQelHttpCli: the blocking HTTP/HTTPS client of the update boxes. A request runs on a
// worker thread through libcurl while the calling (user-interface) thread keeps its event
// loop running, so windows repaint, timers tick and a Cancel button can abort the transfer.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include "TessalyError.h"

class QIODevice;

// A request that failed: connection or transfer failure, abort, time-out, or an answer
// with a status of 400 or more other than 401 and 407. StatusCode and ReasonPhrase of the
// client describe it.
class EHttpRequestError : public ETessalyError {
public:
    using ETessalyError::ETessalyError;
};

// How a failed request failed, for texts that name the cause.
enum class TQelHttpFailure { None, Status, Timeout, Redirects, TooLarge, Aborted, Other };

class TQelHttpCli : public QObject {
    Q_OBJECT

public:
    // Tls: the TLS form of the client (the plain one with a different agent and no no-cache headers).
    explicit TQelHttpCli(bool Tls, QObject* AOwner = nullptr);
    ~TQelHttpCli() override;

    bool IsTls() const { return FTls; }

    QString URL() const { return FURL; }
    void SetURL(const QString& Value) { FURL = Value; }
    // Proxy host; empty means a direct connection (the environment's proxy is not used either).
    QString Proxy() const { return FProxy; }
    void SetProxy(const QString& Value) { FProxy = Value; }
    QString ProxyPort() const { return FProxyPort; }
    void SetProxyPort(const QString& Value) { FProxyPort = Value; }
    // Receives the body; not owned. Without one the body is counted and dropped.
    QIODevice* RcvdStream() const { return FRcvdStream; }
    void SetRcvdStream(QIODevice* Value) { FRcvdStream = Value; }

    QString Agent() const { return FAgent; }
    QString Accept() const { return FAccept; }
    bool NoCache() const { return FNoCache; }
    // Seconds without any progress (connecting, handshaking or receiving) after which a request
    // fails; also the span over which MinSpeed is judged.
    int Timeout() const { return FTimeout; }
    void SetTimeout(int Seconds) { FTimeout = Seconds; }
    // Seconds a whole request may take, however it progresses; 0 (the default) sets no limit.
    int MaxDuration() const { return FMaxDuration; }
    void SetMaxDuration(int Seconds) { FMaxDuration = Seconds; }
    // Bytes per second a transfer must keep up over Timeout seconds; 1 (the default) only
    // asks for some progress.
    int MinSpeed() const { return FMinSpeed; }
    void SetMinSpeed(int BytesPerSecond) { FMinSpeed = BytesPerSecond; }
    // Most body bytes a Get takes; a longer answer fails as it arrives, with exactly this many
    // bytes written to the stream. 0 (the default) sets no limit.
    qint64 MaxBodySize() const { return FMaxBodySize; }
    void SetMaxBodySize(qint64 Bytes) { FMaxBodySize = Bytes; }

    // Blocking requests; raise EHttpRequestError on failure.
    void Get();
    void Head();
    // Ends a running request; the blocked Get or Head then fails. Safe to call at any time.
    void Abort();
    void Close();

    int StatusCode() const { return FStatusCode; }
    // What made the last request fail; None after one that succeeded.
    TQelHttpFailure Failure() const { return FFailure; }
    QString ReasonPhrase() const { return FReasonPhrase; }
    // Content length of the last answer; -1 when the server sent none.
    qint64 ContentLength() const { return FContentLength; }
    // Body bytes received so far by the running (or last) request.
    qint64 RcvdCount() const;

    // Raised on the calling thread for received blocks of body while Get runs.
    std::function<void()> OnDocData;

    // Time-out given to clients created from now on; 30 seconds unless changed.
    static void SetDefaultTimeout(int Seconds);
    // For tests only: a PEM file of an extra certificate authority that TLS connections trust
    // besides the system's roots. Empty (the default) trusts the system's roots alone.
    static void SetExtraTrustedCaFile(const QString& FileName);
    // While set, every running request of every client ends as aborted and none starts: the
    // program is ending. Only tests clear it again.
    static void SetAllAborted(bool Value);
    static bool AllAborted();

    struct TTransfer;

private:
    void Perform(bool HeadOnly);

    bool FTls;
    QString FURL;
    QString FProxy;
    QString FProxyPort = QStringLiteral("80");
    QIODevice* FRcvdStream = nullptr;
    QString FAgent;
    QString FAccept;
    bool FNoCache;
    int FTimeout;
    int FMaxDuration = 0;
    int FMinSpeed = 1;
    qint64 FMaxBodySize = 0;
    TQelHttpFailure FFailure = TQelHttpFailure::None;
    int FStatusCode = 0;
    QString FReasonPhrase;
    qint64 FContentLength = -1;
    qint64 FLastRcvdCount = 0;
    std::shared_ptr<TTransfer> FTransfer; // the running request, if any
};
