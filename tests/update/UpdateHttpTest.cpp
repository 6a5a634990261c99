// The update boxes' HTTP clients against loopback servers: request details, failures,
// redirections, time-out, proxy, and TLS verification against a test authority.
#include "QelHttpCli.h"
#include "TestServers.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs a GET and gives the body, or "Failed: <status> <reason>".
QString Fetch(TQelHttpCli& Client, const QString& Url)
{
    // The body lands in this buffer, which lives only for this call, so each fetch starts from an
    // empty body even when one client is reused.
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    Client.SetURL(Url);
    Client.SetRcvdStream(&Buffer);
    try {
        Client.Get();
    } catch (const EHttpRequestError&) {
        // Only EHttpRequestError is turned into text, and the client's StatusCode and ReasonPhrase
        // still describe the failed request here. A failure below HTTP, such as a refused
        // connection, a time-out or a bad answer, shows status 0, which the tests match through
        // the prefix "Failed: 0 ".
        return QStringLiteral("Failed: %1 %2").arg(Client.StatusCode()).arg(Client.ReasonPhrase());
    }
    // fromLatin1 maps each byte to one character, so the text matches the sent bytes one to one.
    return QString::fromLatin1(Buffer.data());
}

// Gives the value of the first header line in a raw request head whose name equals Name in any
// letter case, trimmed of blanks. Splitting on LF leaves each line's CR, which trimmed() drops.
// Lines without a colon, like the request line, are skipped, and an absent header gives an empty
// array, so a test cannot tell it from a header sent empty.
QByteArray HeaderValue(const QByteArray& Head, const QByteArray& Name)
{
    for (const QByteArray& Line : Head.split('\n')) {
        const qsizetype Colon = Line.indexOf(':');
        if (Colon > 0 && Line.left(Colon).trimmed().toLower() == Name.toLower()) return Line.mid(Colon + 1).trimmed();
    }
    return QByteArray();
}

// Each test gets its own loopback Server, while the certificates are made once for the suite in a
// temporary folder. Before each test the suite's authority is added as an extra trusted CA. That
// setting is static on TQelHttpCli, so TearDown clears it to keep it from reaching other tests.
class UpdateHttpClient : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CertFolder = new QTemporaryDir;
        Certificates = new TTestCertificates;
        // A failure is kept as text rather than asserted, so SetUp can fail each test with the
        // message.
        CertError = Certificates->Make(CertFolder->path());
    }
    static void TearDownTestSuite()
    {
        delete Certificates;
        delete CertFolder;
    }
    void SetUp() override
    {
        // The assertion ends the test before any certificate member is used when making them
        // failed.
        ASSERT_TRUE(CertError.isEmpty()) << CertError.toStdString();
        TQelHttpCli::SetExtraTrustedCaFile(Certificates->CaFile);
    }
    void TearDown() override { TQelHttpCli::SetExtraTrustedCaFile(QString()); }

    static inline QTemporaryDir* CertFolder = nullptr;
    static inline TTestCertificates* Certificates = nullptr;
    static inline QString CertError;
    TTestHttpServer Server;
};

} // namespace

TEST_F(UpdateHttpClient, RequestsAsTheUpdateBoxesSendThem)
{
    Server.Answer("/file.txt", Body("hello"));
    TQelHttpCli Plain(false);
    EXPECT_EQ(Fetch(Plain, Server.Url("/file.txt")), "hello");
    EXPECT_EQ(Plain.StatusCode(), 200);
    EXPECT_EQ(Plain.RcvdCount(), 5);
    ASSERT_EQ(Server.RequestHeads.size(), 1);
    const QByteArray Head = Server.RequestHeads[0];
    // No proxy is set, so the request line carries the path alone.
    EXPECT_TRUE(Head.startsWith("GET /file.txt HTTP/1.0\r\n")) << Head.constData();
    EXPECT_EQ(HeaderValue(Head, "User-Agent"), "Mozilla/4.0 (compatible; ICS)");
    EXPECT_EQ(HeaderValue(Head, "Accept"), "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    EXPECT_EQ(HeaderValue(Head, "Pragma"), "no-cache");
    EXPECT_EQ(HeaderValue(Head, "Cache-Control"), "no-cache");
    EXPECT_EQ(HeaderValue(Head, "Authorization"), "");

    // The TLS server presents the certificate of the suite's authority, which SetUp made trusted,
    // so the handshake passes.
    TTestHttpServer Tls(Certificates->ServerCert, Certificates->ServerKey);
    Tls.Answer("/file.txt", Body("secret"));
    TQelHttpCli Secure(true);
    EXPECT_EQ(Fetch(Secure, Tls.Url("/file.txt")), "secret");
    ASSERT_EQ(Tls.RequestHeads.size(), 1);
    EXPECT_TRUE(Tls.RequestHeads[0].startsWith("GET /file.txt HTTP/1.0\r\n"));
    EXPECT_EQ(HeaderValue(Tls.RequestHeads[0], "User-Agent"), "Mozilla/4.0");
    EXPECT_EQ(HeaderValue(Tls.RequestHeads[0], "Accept"), "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    EXPECT_EQ(HeaderValue(Tls.RequestHeads[0], "Pragma"), "");
}

TEST_F(UpdateHttpClient, StatusesThatFailAndThatDoNot)
{
    // Each row names a status the server answers with and whether the client turns it into a
    // failure. 404, 500 and 400 fail, while 401, 407 and 203 deliver the server's "status page"
    // body as a success.
    struct Row {
        int Code;
        const char* Reason;
        bool Fails;
    };
    const Row Rows[] = {{404, "Not Found", true},
                        {500, "Internal Server Error", true},
                        {400, "Bad Request", true},
                        {401, "Unauthorized", false},
                        {407, "Proxy Authentication Required", false},
                        {203, "Non-Authoritative Information", false}};
    // One client serves all rows, so each result must come from its own request and not from the
    // previous status.
    TQelHttpCli Client(false);
    for (const Row& R : Rows) {
        const QString Path = QStringLiteral("/status/%1").arg(R.Code);
        Server.Answer(Path, Status(R.Code, R.Reason));
        const QString Result = Fetch(Client, Server.Url(Path));
        if (R.Fails)
            EXPECT_EQ(Result, QStringLiteral("Failed: %1 %2").arg(R.Code).arg(R.Reason));
        else
            EXPECT_EQ(Result, "status page") << R.Code;
    }
    // Nobody listening: a failed connection, no status.
    QString Url;
    {
        // The server is destroyed at the block's end, so its URL names a loopback port with nobody
        // listening and the connection fails with status 0.
        TTestHttpServer Gone;
        Url = Gone.Url("/x");
    }
    EXPECT_TRUE(Fetch(Client, Url).startsWith("Failed: 0 "));
}

TEST_F(UpdateHttpClient, MalformedAnswersFailCleanly)
{
    // Each raw answer is sent unchanged: no status line, a body shorter than its length, a
    // negative length, a 300000-byte header, and redirections to file and ftp URLs. Every one must
    // end as a failure with status 0, not as a body.
    const QByteArray Answers[] = {
        "HELLO\r\n\r\n",
        "HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\nshort body",
        "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nbody",
        "HTTP/1.0 200 OK\r\nX-Huge: " + QByteArray(300000, 'h') + "\r\n\r\nbody",
        "HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\n\r\n",
        "HTTP/1.0 302 Found\r\nLocation: ftp://127.0.0.1/x\r\n\r\n",
    };
    TQelHttpCli Client(false);
    int I = 0;
    for (const QByteArray& Raw : Answers) {
        TTestAnswer A;
        A.Raw = Raw;
        // A new path per answer keeps each registration apart on the shared server.
        const QString Path = QStringLiteral("/bad/%1").arg(I++);
        Server.Answer(Path, A);
        EXPECT_TRUE(Fetch(Client, Server.Url(Path)).startsWith("Failed: 0 ")) << Raw.left(60).constData();
    }
}

TEST_F(UpdateHttpClient, FollowsFiveRedirectionsButNotSix)
{
    // The chains are entered at /five/5 and /six/6. Since /six/0 gets no request, the client
    // stopped before reaching that chain's end rather than fetching it and failing afterwards.
    Server.RedirectChain("/five", 5, Body("arrived"));
    Server.RedirectChain("/six", 6, Body("arrived"));
    TQelHttpCli Client(false);
    EXPECT_EQ(Fetch(Client, Server.Url("/five/5")), "arrived");
    EXPECT_EQ(Fetch(Client, Server.Url("/six/6")), "Failed: 0 Too many redirections");
    EXPECT_EQ(Server.Hits("/six/0"), 0);
}

TEST_F(UpdateHttpClient, TimesOutOnASilentServer)
{
    TTestAnswer Silent;
    Silent.NeverAnswer = true;
    Server.Answer("/silent", Silent);
    TQelHttpCli Client(false);
    // The default no-progress time-out is 30; lowering it to 1 makes the silent server fail the
    // request quickly with the reason "Timeout".
    EXPECT_EQ(Client.Timeout(), 30);
    Client.SetTimeout(1);
    EXPECT_EQ(Fetch(Client, Server.Url("/silent")), "Failed: 0 Timeout");
}

TEST_F(UpdateHttpClient, TricklingAnswersEndByTheWholeRequestLimitOrTheSpeedFloor)
{
    // Each answer keeps making progress, so the no-progress time-out alone would wait for it.
    TTestAnswer Trickle = Body(QByteArray(2000, 't'));
    Trickle.TrickleMs = 20; // 50 bytes per second: 40 s for the whole body
    Server.Answer("/trickle", Trickle);
    Server.Answer("/fast", Body(QByteArray(300000, 'f')));

    TQelHttpCli Defaults(false);
    EXPECT_EQ(Defaults.MaxDuration(), 0);
    EXPECT_EQ(Defaults.MinSpeed(), 1);

    struct Row {
        const char* Path;
        int MaxDuration;
        int MinSpeed;
        QString Result; // "*" matches the start
        qint64 AtLeastMs;
        bool CutOff; // the client left before the answer's end
    };
    // In row one, the 2-second whole-request limit ends the trickle after at least 1800 ms with
    // "Timeout". In row two, at 50 bytes per second the 1024 bytes/s floor ends it after at least
    // 900 ms. In row three, 300000 bytes arrive within both limits and nothing is cut.
    const Row Rows[] = {
        {"/trickle", 2, 1, "Failed: 0 Timeout", 1800, true},
        {"/trickle", 0, 1024, "Failed: 0 Transfer too slow (less than 1024 bytes/s for 1 s)", 900, true},
        // The floor leaves a fast transfer alone, and a limit is no limit to a quick one.
        {"/fast", 2, 1024, "*ffff", 0, false},
    };
    for (const Row& R : Rows) {
        // A new client per row keeps one row's limits from reaching the next.
        TQelHttpCli Client(false);
        // The no-progress time-out is set to 1 in every row, so the trickle is ended by the other
        // limits, since its bytes keep arriving every 20 ms.
        Client.SetTimeout(1);
        Client.SetMaxDuration(R.MaxDuration);
        Client.SetMinSpeed(R.MinSpeed);
        // The server counts client disconnects per path across rows, so each row compares with the
        // count taken before it.
        const int CutBefore = Server.CutOff(R.Path);
        QElapsedTimer Clock;
        Clock.start();
        const QString Result = Fetch(Client, Server.Url(R.Path));
        const qint64 Ms = Clock.elapsed();
        if (R.Result.startsWith('*'))
            EXPECT_TRUE(Result.startsWith(R.Result.mid(1))) << Result.left(40).toStdString();
        else
            EXPECT_EQ(Result, R.Result);
        // Only a lower bound is checked, so a limit must not end the transfer early; the margins
        // under 2000 and 1000 ms leave room for timer slack.
        EXPECT_GE(Ms, R.AtLeastMs) << R.Path << " " << R.MaxDuration << " " << R.MinSpeed;
        if (R.CutOff)
            EXPECT_TRUE(QTest::qWaitFor([&] { return Server.CutOff(R.Path) == CutBefore + 1; })) << R.Path;
        else
            EXPECT_EQ(Server.CutOff(R.Path), CutBefore) << R.Path;
    }
}

TEST_F(UpdateHttpClient, HeadGivesTheLengthOrNone)
{
    Server.Answer("/sized", Body(QByteArray(12345, 'x')));
    TTestAnswer Unsized = Body(QByteArray(100, 'x'));
    // SendLength false answers with no Content-Length header, which is why HEAD reports -1 for
    // this path.
    Unsized.SendLength = false;
    Server.Answer("/unsized", Unsized);
    TQelHttpCli Client(false);
    Client.SetURL(Server.Url("/sized"));
    Client.Head();
    EXPECT_EQ(Client.ContentLength(), 12345);
    // The last recorded head shows that Head sends the HEAD method for the path.
    EXPECT_TRUE(Server.RequestHeads.last().startsWith("HEAD /sized HTTP/1.0"));
    Client.SetURL(Server.Url("/unsized"));
    Client.Head();
    EXPECT_EQ(Client.ContentLength(), -1);
    // A body without a length is read to the end of the connection.
    EXPECT_EQ(Fetch(Client, Server.Url("/unsized")), QString(100, 'x'));
}

TEST_F(UpdateHttpClient, TlsVerifiesChainAndHostName)
{
    // Three servers answer the same body: one with the authority's certificate, and two set up
    // with the WrongHost and SelfSigned pairs.
    TTestHttpServer Good(Certificates->ServerCert, Certificates->ServerKey);
    TTestHttpServer WrongHost(Certificates->WrongHostCert, Certificates->WrongHostKey);
    TTestHttpServer Untrusted(Certificates->SelfSignedCert, Certificates->SelfSignedKey);
    for (TTestHttpServer* S : {&Good, &WrongHost, &Untrusted})
        S->Answer("/f", Body("tls body"));
    TQelHttpCli Client(true);
    EXPECT_EQ(Fetch(Client, Good.Url("/f")), "tls body");
    EXPECT_TRUE(Fetch(Client, WrongHost.Url("/f")).startsWith("Failed: 0 "));
    EXPECT_TRUE(Fetch(Client, Untrusted.Url("/f")).startsWith("Failed: 0 "));
    // No request heads reach the two rejected servers, so the client refuses during the handshake,
    // before sending the request.
    EXPECT_EQ(WrongHost.RequestHeads.size(), 0);
    EXPECT_EQ(Untrusted.RequestHeads.size(), 0);
    // Without the test authority the system's roots alone do not know the good server either.
    TQelHttpCli::SetExtraTrustedCaFile(QString());
    EXPECT_TRUE(Fetch(Client, Good.Url("/f")).startsWith("Failed: 0 "));
    // The plain client verifies too when a redirection takes it to https.
    TQelHttpCli::SetExtraTrustedCaFile(Certificates->CaFile);
    TTestAnswer ToTls = Status(302, "Found");
    // The Location header gives an absolute https URL on the self-signed server.
    ToTls.Headers.append({"Location", Untrusted.Url("/f").toLatin1()});
    Server.Answer("/to-tls", ToTls);
    TQelHttpCli Plain(false);
    EXPECT_TRUE(Fetch(Plain, Server.Url("/to-tls")).startsWith("Failed: 0 "));
}

TEST_F(UpdateHttpClient, ProxyForwardsPlainAndTunnelsTls)
{
    TTestProxy Proxy;
    Server.Answer("/via", Body("through the proxy"));
    TTestHttpServer Tls(Certificates->ServerCert, Certificates->ServerKey);
    Tls.Answer("/via", Body("tunnelled"));

    TQelHttpCli Plain(false);
    // The plain client is pointed at the test proxy by host and port, the port passed as a decimal
    // string.
    Plain.SetProxy("127.0.0.1");
    Plain.SetProxyPort(QString::number(Proxy.Port()));
    EXPECT_EQ(Fetch(Plain, Server.Url("/via")), "through the proxy");
    TQelHttpCli Secure(true);
    Secure.SetProxy("127.0.0.1");
    Secure.SetProxyPort(QString::number(Proxy.Port()));
    EXPECT_EQ(Fetch(Secure, Tls.Url("/via")), "tunnelled");

    ASSERT_EQ(Proxy.RequestLines.size(), 2);
    // Through a proxy, the plain request line carries the absolute URL, and the TLS client opens a
    // tunnel with CONNECT to host and port before its handshake. The proxy therefore sees only
    // these two lines.
    EXPECT_EQ(Proxy.RequestLines[0], QStringLiteral("GET %1 HTTP/1.0").arg(Server.Url("/via")).toLatin1());
    EXPECT_TRUE(Proxy.RequestLines[1].startsWith(QStringLiteral("CONNECT 127.0.0.1:%1 ").arg(Tls.Port()).toLatin1()));
}

TEST_F(UpdateHttpClient, EmptyProxyMeansDirectEvenWithAnEnvironmentProxy)
{
    TTestProxy Proxy;
    Server.Answer("/direct", Body("direct"));
    // qgetenv gives a null array when the variable is unset, which the restore below tells apart
    // from a set but empty value.
    const QByteArray Saved = qgetenv("http_proxy");
    // The environment names the test proxy, but the client has no proxy set, so it must connect
    // directly and the proxy records nothing.
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(Proxy.Port()).toLatin1());
    TQelHttpCli Client(false);
    EXPECT_EQ(Fetch(Client, Server.Url("/direct")), "direct");
    EXPECT_TRUE(Proxy.RequestLines.isEmpty());
    if (Saved.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", Saved);
}

TEST_F(UpdateHttpClient, AbortEndsARunningTransfer)
{
    TTestAnswer Stalling = Body(QByteArray(100000, 'z'));
    // The server sends the first 1000 bytes and then pauses, so the first data block cannot hold
    // the whole body.
    Stalling.PauseAfter = 1000;
    Server.Answer("/stall", Stalling);
    TQelHttpCli Client(false);
    int Blocks = 0;
    // Abort is called from inside the data callback on the first block. The request then fails
    // with "Request aborted" and no byte after the pause is counted, leaving RcvdCount at exactly
    // 1000.
    Client.OnDocData = [&] {
        ++Blocks;
        Client.Abort();
    };
    EXPECT_EQ(Fetch(Client, Server.Url("/stall")), "Failed: 0 Request aborted");
    EXPECT_GE(Blocks, 1);
    EXPECT_EQ(Client.RcvdCount(), 1000);
}
