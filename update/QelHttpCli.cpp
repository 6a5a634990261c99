// The blocking HTTP/HTTPS client on libcurl, run on a worker thread.
#include "QelHttpCli.h"

#include <QEventLoop>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int VerifyDepth = 9;
constexpr long MaxRedirections = 5;

std::atomic<int> GDefaultTimeout{30};
std::atomic<bool> GAllAborted{false};

QMutex GExtraCaMutex;
QString GExtraCaFile;

void GlobalInit()
{
    static std::once_flag Once;
    std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// Everything a worker thread touches. Settings are copied in before the thread starts and
// results read after it has been joined; only the counters and the abort flag are shared live.
struct TQelHttpCli::TTransfer {
    std::string Url;
    std::string Proxy;
    long ProxyPort = 0;
    std::string Agent;
    std::string Accept;
    bool NoCache = false;
    bool HeadOnly = false;
    long Timeout = 30;
    long MaxDuration = 0;
    long MinSpeed = 1;
    qint64 MaxBodySize = 0;
    std::string ExtraCaFile;
    QIODevice* Stream = nullptr;

    std::atomic<bool> AbortRequested{false};
    std::atomic<qint64> Received{0};
    std::atomic<bool> DocDataPending{false};
    std::function<void()> PostDocData;

    CURLcode Result = CURLE_OK;
    bool WriteFailed = false;
    bool TooLarge = false;
    long Status = 0;
    std::string Reason;
    curl_off_t ContentLength = -1;
    curl_off_t TotalMicroseconds = 0;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

using TTransfer = TQelHttpCli::TTransfer;

size_t WriteBody(char* Data, size_t Size, size_t Count, void* User)
{
    auto* T = static_cast<TTransfer*>(User);
    size_t Length = Size * Count;
    // The part that fits is kept, so a caller may use a cut answer; the rest ends the transfer.
    const bool Over = T->MaxBodySize > 0 && T->Received + qint64(Length) > T->MaxBodySize;
    if (Over) {
        T->TooLarge = true;
        Length = size_t(T->MaxBodySize - T->Received);
    }
    if (T->Stream && Length > 0) {
        if (T->Stream->write(Data, qint64(Length)) != qint64(Length)) {
            T->WriteFailed = true;
            return 0; // ends the transfer with a write error
        }
    }
    T->Received += qint64(Length);
    // One pending notification at a time: the handler reads the latest count anyway.
    if (!T->DocDataPending.exchange(true)) T->PostDocData();
    return Over ? 0 : Length;
}

// Keeps the status line of the last answer (after redirections and proxy tunnels).
size_t ReadHeader(char* Data, size_t Size, size_t Count, void* User)
{
    auto* T = static_cast<TTransfer*>(User);
    const size_t Length = Size * Count;
    std::string Line(Data, Length);
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == '\n'))
        Line.pop_back();
    if (Line.rfind("HTTP/", 0) == 0) {
        const auto FirstBlank = Line.find(' ');
        if (FirstBlank != std::string::npos) {
            const auto SecondBlank = Line.find(' ', FirstBlank + 1);
            const std::string Code = Line.substr(
                FirstBlank + 1, SecondBlank == std::string::npos ? std::string::npos : SecondBlank - FirstBlank - 1);
            T->Status = std::strtol(Code.c_str(), nullptr, 10);
            T->Reason = SecondBlank == std::string::npos ? std::string() : Line.substr(SecondBlank + 1, 512);
        }
    }
    return Length;
}

int Progress(void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<TTransfer*>(User)->AbortRequested || GAllAborted ? 1 : 0;
}

// Chain depth and the test-only extra authority; curl has loaded the system's roots already.
CURLcode PrepareSslContext(CURL*, void* SslContext, void* User)
{
    auto* T = static_cast<TTransfer*>(User);
    auto* Context = static_cast<SSL_CTX*>(SslContext);
    SSL_CTX_set_verify_depth(Context, VerifyDepth);
    if (!T->ExtraCaFile.empty()) {
        if (X509_STORE_load_file(SSL_CTX_get_cert_store(Context), T->ExtraCaFile.c_str()) != 1)
            return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

void RunTransfer(TTransfer& T)
{
    CURL* Curl = curl_easy_init();
    if (!Curl) {
        T.Result = CURLE_FAILED_INIT;
        return;
    }
    curl_slist* Headers = nullptr;
    Headers = curl_slist_append(Headers, ("Accept: " + T.Accept).c_str());
    if (T.NoCache) {
        Headers = curl_slist_append(Headers, "Pragma: no-cache");
        Headers = curl_slist_append(Headers, "Cache-Control: no-cache");
    }

    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, T.ErrorBuffer);
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Curl, CURLOPT_URL, T.Url.c_str());
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(Curl, CURLOPT_USERAGENT, T.Agent.c_str());
    curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Headers);
    curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(Curl, CURLOPT_MAXREDIRS, MaxRedirections);
    curl_easy_setopt(Curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    curl_easy_setopt(Curl, CURLOPT_NETRC, long(CURL_NETRC_IGNORED));
    // A request fails after Timeout seconds without progress (or below MinSpeed), whatever
    // stage it is in, and after MaxDuration seconds in all when that is set: a server that
    // trickles bytes keeps making progress and would otherwise hold the request for ever.
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT, T.Timeout);
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_LIMIT, T.MinSpeed);
    curl_easy_setopt(Curl, CURLOPT_LOW_SPEED_TIME, T.Timeout);
    curl_easy_setopt(Curl, CURLOPT_TIMEOUT, T.MaxDuration);
    // An empty proxy means a direct connection, not the one of the environment; a set
    // proxy serves every host, whatever no_proxy says.
    curl_easy_setopt(Curl, CURLOPT_PROXY, T.Proxy.c_str());
    if (!T.Proxy.empty()) {
        curl_easy_setopt(Curl, CURLOPT_PROXYPORT, T.ProxyPort);
        curl_easy_setopt(Curl, CURLOPT_NOPROXY, "");
    }
    // Verified TLS 1.2 or newer on both clients: the plain one may be redirected to https.
    curl_easy_setopt(Curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(Curl, CURLOPT_SSL_CTX_FUNCTION, PrepareSslContext);
    curl_easy_setopt(Curl, CURLOPT_SSL_CTX_DATA, &T);
    if (T.HeadOnly) curl_easy_setopt(Curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &T);
    curl_easy_setopt(Curl, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(Curl, CURLOPT_HEADERDATA, &T);
    curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, &T);

    T.Result = curl_easy_perform(Curl);
    curl_off_t Length = -1;
    if (curl_easy_getinfo(Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Length) == CURLE_OK) T.ContentLength = Length;
    curl_easy_getinfo(Curl, CURLINFO_TOTAL_TIME_T, &T.TotalMicroseconds);
    curl_slist_free_all(Headers);
    curl_easy_cleanup(Curl);
}

QString TransferFailureText(const TTransfer& T)
{
    switch (T.Result) {
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Request aborted");
    case CURLE_OPERATION_TIMEDOUT:
        // Data that kept coming, too slowly, before the whole-request limit was reached.
        if (T.MinSpeed > 1 && T.Received > 0 &&
            (T.MaxDuration <= 0 || T.TotalMicroseconds < curl_off_t(T.MaxDuration) * 1000000 - 500000))
            return QStringLiteral("Transfer too slow (less than %1 bytes/s for %2 s)").arg(T.MinSpeed).arg(T.Timeout);
        return QStringLiteral("Timeout");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("Too many redirections");
    case CURLE_WRITE_ERROR:
        if (T.TooLarge) return QStringLiteral("Answer larger than %1 bytes").arg(T.MaxBodySize);
        if (T.WriteFailed) return QStringLiteral("Cannot write the received data");
        break;
    default:
        break;
    }
    if (T.ErrorBuffer[0] != '\0') return QString::fromUtf8(T.ErrorBuffer).trimmed();
    return QString::fromUtf8(curl_easy_strerror(T.Result));
}

TQelHttpFailure FailureKind(const TTransfer& T)
{
    switch (T.Result) {
    case CURLE_ABORTED_BY_CALLBACK:
        return TQelHttpFailure::Aborted;
    case CURLE_OPERATION_TIMEDOUT:
        return TQelHttpFailure::Timeout;
    case CURLE_TOO_MANY_REDIRECTS:
        return TQelHttpFailure::Redirects;
    case CURLE_WRITE_ERROR:
        return T.TooLarge ? TQelHttpFailure::TooLarge : TQelHttpFailure::Other;
    default:
        return TQelHttpFailure::Other;
    }
}

} // namespace

TQelHttpCli::TQelHttpCli(bool Tls, QObject* AOwner)
    : QObject(AOwner)
    , FTls(Tls)
    , FAgent(Tls ? QStringLiteral("Mozilla/4.0") : QStringLiteral("Mozilla/4.0 (compatible; ICS)"))
    , FAccept(QStringLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*"))
    , FNoCache(!Tls)
    , FTimeout(GDefaultTimeout)
{
    GlobalInit();
}

TQelHttpCli::~TQelHttpCli()
{
    Abort();
}

void TQelHttpCli::SetDefaultTimeout(int Seconds)
{
    GDefaultTimeout = Seconds;
}

void TQelHttpCli::SetAllAborted(bool Value)
{
    GAllAborted = Value;
}

bool TQelHttpCli::AllAborted()
{
    return GAllAborted;
}

void TQelHttpCli::SetExtraTrustedCaFile(const QString& FileName)
{
    QMutexLocker Lock(&GExtraCaMutex);
    GExtraCaFile = FileName;
}

qint64 TQelHttpCli::RcvdCount() const
{
    return FTransfer ? FTransfer->Received.load() : FLastRcvdCount;
}

void TQelHttpCli::Get()
{
    Perform(false);
}

void TQelHttpCli::Head()
{
    Perform(true);
}

void TQelHttpCli::Abort()
{
    if (FTransfer) FTransfer->AbortRequested = true;
}

void TQelHttpCli::Close()
{
    Abort();
}

void TQelHttpCli::Perform(bool HeadOnly)
{
    if (FTransfer) throw EHttpRequestError("A request is already running");

    FStatusCode = 0;
    FReasonPhrase.clear();
    FContentLength = -1;
    FLastRcvdCount = 0;
    FFailure = TQelHttpFailure::None;
    if (GAllAborted) {
        FFailure = TQelHttpFailure::Aborted;
        FReasonPhrase = QStringLiteral("Request aborted");
        throw EHttpRequestError(FReasonPhrase.toStdString());
    }

    auto T = std::make_shared<TTransfer>();
    T->Url = FURL.toStdString();
    T->Proxy = FProxy.toStdString();
    T->ProxyPort = FProxyPort.trimmed().toLong();
    T->Agent = FAgent.toStdString();
    T->Accept = FAccept.toStdString();
    T->NoCache = FNoCache;
    T->HeadOnly = HeadOnly;
    T->Timeout = FTimeout > 0 ? FTimeout : 1;
    T->MaxDuration = std::max(FMaxDuration, 0);
    T->MinSpeed = std::max(FMinSpeed, 1);
    T->MaxBodySize = HeadOnly ? 0 : std::max<qint64>(FMaxBodySize, 0);
    {
        QMutexLocker Lock(&GExtraCaMutex);
        T->ExtraCaFile = GExtraCaFile.toStdString();
    }
    T->Stream = HeadOnly ? nullptr : FRcvdStream;

    // Notifications from the worker go through a receiver that lives only as long as this
    // call, so none can arrive after the request has ended.
    QObject Receiver;
    QEventLoop Loop;
    bool Finished = false;
    QPointer<TQelHttpCli> Self(this);
    TTransfer* Raw = T.get();
    T->PostDocData = [&Receiver, Raw, Self] {
        QMetaObject::invokeMethod(
            &Receiver,
            [Raw, Self] {
                Raw->DocDataPending = false;
                if (Self && Self->OnDocData) Self->OnDocData();
            },
            Qt::QueuedConnection);
    };

    FTransfer = T;
    std::thread Worker([T, &Receiver, &Loop, &Finished] {
        RunTransfer(*T);
        QMetaObject::invokeMethod(
            &Receiver,
            [&Loop, &Finished] {
                Finished = true;
                Loop.quit();
            },
            Qt::QueuedConnection);
    });
    Loop.exec();
    if (!Finished) T->AbortRequested = true; // the application is quitting every event loop
    Worker.join();

    if (!Self) // destroyed by a handler while the request ran; nothing left to report to
        throw EHttpRequestError("Request aborted");
    FTransfer.reset();
    FLastRcvdCount = T->Received;
    FContentLength = T->ContentLength;
    FStatusCode = int(T->Status);
    FReasonPhrase = QString::fromLatin1(T->Reason.c_str());

    if (T->Result != CURLE_OK || !Finished) {
        if (!Finished) T->Result = CURLE_ABORTED_BY_CALLBACK;
        // The transfer itself failed: there is no answer whose status could describe it.
        FStatusCode = 0;
        FReasonPhrase = TransferFailureText(*T);
        FFailure = FailureKind(*T);
        throw EHttpRequestError(FReasonPhrase.toStdString());
    }
    if (FStatusCode >= 400 && FStatusCode != 401 && FStatusCode != 407) {
        FFailure = TQelHttpFailure::Status;
        throw EHttpRequestError(QStringLiteral("%1 %2").arg(FStatusCode).arg(FReasonPhrase).toStdString());
    }
}
