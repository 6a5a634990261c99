/*
 * Implements the loopback test servers and the certificate maker. Each server listens on a free
 * loopback port, and for every connection OnHead gathers bytes until the blank line that ends a
 * request head, then hands the head to the server's handler. TTestHttpServer records the head and
 * a hit for its path, picks the scripted answer (GET or HEAD variant, else 404) and writes it
 * whole, trickled or paused, counting clients that leave early. TTestProxy either opens a CONNECT
 * tunnel out of two pipes or rewrites an absolute-URI request into origin form.
 * TTestCertificates::Make runs openssl in one folder to build an authority, two certificates
 * signed by it and a self-signed one.
 */
#include "TestServers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Collects a request head on a socket and hands it over once complete.
template <typename F> void OnHead(QTcpSocket* Socket, F Handler)
{
    // Buffer and Connection are shared pointers so they outlive this call and are kept alive by
    // the lambda's copy inside the signal connection; Connection lets the lambda remove itself.
    auto Buffer = std::make_shared<QByteArray>();
    auto Connection = std::make_shared<QMetaObject::Connection>();
    auto Read = [Socket, Buffer, Connection, Handler] {
        Buffer->append(Socket->readAll());
        // For "GET /a HTTP/1.1\r\nHost: x\r\n\r\nXY", the head runs up to and including the blank
        // line (End + 4) and "XY" is handed over as the rest.
        const qsizetype End = Buffer->indexOf("\r\n\r\n");
        if (End < 0) return;
        // Disconnecting before Handler runs means the head is handed over only once, and later
        // bytes (tunnelled data in the proxy) no longer reach this parser.
        QObject::disconnect(*Connection);
        Handler(Buffer->left(End + 4), Buffer->mid(End + 4));
    };
    *Connection = QObject::connect(Socket, &QTcpSocket::readyRead, Socket, Read);
    QObject::connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
    // Bytes already buffered before the connection was made would not raise readyRead again, so
    // they are read here.
    if (Socket->bytesAvailable() > 0) Read();
}

void Pipe(QTcpSocket* From, QTcpSocket* To)
{
    // One direction only; To as context drops the connection once To is destroyed.
    QObject::connect(From, &QTcpSocket::readyRead, To, [From, To] { To->write(From->readAll()); });
    // When one side closes, the other is closed after its pending writes go out.
    QObject::connect(From, &QTcpSocket::disconnected, To, [To] { To->disconnectFromHost(); });
}

} // namespace

TTestHttpServer::TTestHttpServer(const QString& CertificateFile, const QString& KeyFile)
    : FTls(!CertificateFile.isEmpty())
{
    if (FTls) {
        auto* Server = new QSslServer;
        QSslConfiguration Config = QSslConfiguration::defaultConfiguration();
        Config.setLocalCertificateChain(QSslCertificate::fromPath(CertificateFile));
        QFile Key(KeyFile);
        Key.open(QIODevice::ReadOnly);
        // Read as an EC key with no passphrase, matching the unencrypted P-256 keys Make writes.
        Config.setPrivateKey(QSslKey(Key.readAll(), QSsl::Ec));
        // The server does not ask clients for a certificate.
        Config.setPeerVerifyMode(QSslSocket::VerifyNone);
        Server->setSslConfiguration(Config);
        Server->setHandshakeTimeout(10000);
        FServer.reset(Server);
    } else {
        FServer = std::make_unique<QTcpServer>();
    }
    // One signal may stand for several queued connections, so all of them are drained.
    QObject::connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* Socket = FServer->nextPendingConnection())
            Serve(Socket);
    });
    // Port 0 lets the system pick a free port; Port() reads it back.
    FServer->listen(QHostAddress::LocalHost, 0);
}

TTestHttpServer::~TTestHttpServer() = default;

quint16 TTestHttpServer::Port() const
{
    return FServer->serverPort();
}

QString TTestHttpServer::Url(const QString& Path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(FTls ? "https" : "http").arg(Port()).arg(Path);
}

void TTestHttpServer::Answer(const QString& Path, const TTestAnswer& Get)
{
    // GET and HEAD get the same answer; a later call for the same path replaces the earlier one.
    FAnswers.insert(Path, {Get, Get});
}

void TTestHttpServer::Answer(const QString& Path, const TTestAnswer& Get, const TTestAnswer& Head)
{
    FAnswers.insert(Path, {Get, Head});
}

// RedirectChain("/r", 2, A) makes /r/0 answer A, /r/1 redirect to /r/0 and /r/2 to /r/1, so a
// client starting at /r/2 follows two redirects; Count 0 sets only /r/0.
void TTestHttpServer::RedirectChain(const QString& Path, int Count, const TTestAnswer& Final)
{
    Answer(Path + QLatin1String("/0"), Final);
    for (int I = 1; I <= Count; ++I) {
        TTestAnswer Redirect;
        Redirect.Status = 302;
        Redirect.Reason = "Found";
        Redirect.Headers.append({"Location", QStringLiteral("%1/%2").arg(Path).arg(I - 1).toLatin1()});
        Answer(QStringLiteral("%1/%2").arg(Path).arg(I), Redirect);
    }
}

void TTestHttpServer::Serve(QTcpSocket* Socket)
{
    OnHead(Socket, [this, Socket](const QByteArray& Head, const QByteArray&) { Respond(Socket, Head); });
}

void TTestHttpServer::Respond(QTcpSocket* Socket, const QByteArray& Head)
{
    RequestHeads.append(Head);
    const QList<QByteArray> Words = Head.left(Head.indexOf("\r\n")).split(' ');
    const QByteArray Method = Words.value(0);
    QString Path = QString::fromLatin1(Words.value(1));
    // A request that came through the proxy carries an absolute URI; it is reduced to its path so
    // answers and hits match by path.
    if (Path.startsWith(QLatin1String("http"))) Path = QUrl(Path).path();
    FHits[Path] += 1;

    TTestAnswer Answer;
    if (FAnswers.contains(Path)) {
        // HEAD takes the second answer; every other method takes the first.
        Answer = Method == "HEAD" ? FAnswers[Path].second : FAnswers[Path].first;
    } else {
        Answer.Status = 404;
        Answer.Reason = "Not Found";
        Answer.Body = "no such file";
    }
    // The socket stays open with no reply; OnHead's deleteLater still removes it once the client
    // leaves.
    if (Answer.NeverAnswer) return;
    // A raw answer skips status line, headers and cut-off tracking, though the hit was already
    // counted.
    if (!Answer.Raw.isEmpty()) {
        Socket->write(Answer.Raw);
        Socket->disconnectFromHost();
        return;
    }

    // A client that leaves while part of the answer is still unsent (in the socket's buffer or not
    // yet handed to it: a trickled or paused body) has cut it off; counted once per connection.
    auto Held = std::make_shared<qsizetype>(0);
    auto Counted = std::make_shared<bool>(false);
    QObject::connect(Socket, &QAbstractSocket::errorOccurred, this, [this, Socket, Path, Held, Counted] {
        // Held counts body bytes not yet handed to the socket, bytesToWrite those handed over but
        // unsent; an error with both at zero is not a cut-off, and Counted stops a second error on
        // the same connection from counting again.
        if (*Counted || (Socket->bytesToWrite() == 0 && *Held == 0)) return;
        *Counted = true;
        FCutOff[Path] += 1;
    });

    // HTTP/1.0 with Connection: close ends the body by closing, so answers without Content-Length
    // still end.
    QByteArray Out = "HTTP/1.0 " + QByteArray::number(Answer.Status) + ' ' + Answer.Reason + "\r\n";
    for (const auto& [Name, Value] : Answer.Headers)
        Out += Name + ": " + Value + "\r\n";
    // For HEAD the length is that of the full body, though the body itself is dropped below.
    if (Answer.SendLength) Out += "Content-Length: " + QByteArray::number(Answer.Body.size()) + "\r\n";
    Out += "Connection: close\r\n\r\n";
    const QByteArray Body = Method == "HEAD" ? QByteArray() : Answer.Body;
    // Trickling wins over a pause; an empty body goes straight to the plain path.
    if (Answer.TrickleMs >= 0 && !Body.isEmpty()) {
        Socket->write(Out);
        // The timer's parent is the socket, so both go together.
        auto* Ticker = new QTimer(Socket); // ends with the connection
        auto Sent = std::make_shared<qsizetype>(0);
        *Held = Body.size();
        QObject::connect(Ticker, &QTimer::timeout, Socket, [Socket, Ticker, Sent, Held, Body] {
            Socket->write(Body.mid(*Sent, 1));
            *Held = Body.size() - ++*Sent;
            if (*Sent == Body.size()) {
                Ticker->stop();
                Socket->disconnectFromHost();
            }
        });
        Ticker->start(Answer.TrickleMs);
        return;
    }
    // A PauseAfter at or past the body size sends the whole body at once below.
    if (Answer.PauseAfter >= 0 && Answer.PauseAfter < Body.size()) {
        Socket->write(Out + Body.left(Answer.PauseAfter));
        // With PauseMs -1 the rest is never sent and Held stays zero, so a cut-off then counts
        // only while written bytes are still unsent.
        if (Answer.PauseMs >= 0) {
            const QByteArray Rest = Body.mid(Answer.PauseAfter);
            *Held = Rest.size();
            // The socket is the context, so the callback is dropped if the connection goes first.
            QTimer::singleShot(Answer.PauseMs, Socket, [Socket, Rest, Held] {
                *Held = 0;
                Socket->write(Rest);
                Socket->disconnectFromHost();
            });
        }
        return;
    }
    Socket->write(Out + Body);
    Socket->disconnectFromHost();
}

TTestProxy::TTestProxy()
    : FServer(std::make_unique<QTcpServer>())
{
    QObject::connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* Socket = FServer->nextPendingConnection())
            Serve(Socket);
    });
    FServer->listen(QHostAddress::LocalHost, 0);
}

TTestProxy::~TTestProxy() = default;

quint16 TTestProxy::Port() const
{
    return FServer->serverPort();
}

void TTestProxy::Serve(QTcpSocket* Client)
{
    OnHead(Client, [this, Client](const QByteArray& Head, const QByteArray& Rest) {
        const QByteArray Line = Head.left(Head.indexOf("\r\n"));
        RequestLines.append(Line);
        const QList<QByteArray> Words = Line.split(' ');
        auto* Upstream = new QTcpSocket(Client);
        // "CONNECT host:port": a tunnel is opened once the upstream side connects.
        if (Words.value(0) == "CONNECT") {
            const QList<QByteArray> HostPort = Words.value(1).split(':');
            QObject::connect(Upstream, &QTcpSocket::connected, Client, [Client, Upstream, Rest] {
                Client->write("HTTP/1.0 200 Connection established\r\n\r\n");
                Pipe(Client, Upstream);
                Pipe(Upstream, Client);
                // Bytes the client sent right after the CONNECT head were taken by OnHead, so they
                // are passed on here.
                if (!Rest.isEmpty()) Upstream->write(Rest);
            });
            Upstream->connectToHost(QString::fromLatin1(HostPort.value(0)), HostPort.value(1).toUShort());
            return;
        }
        // An absolute-URI request: pass it on as an origin-form request.
        const QUrl Target(QString::fromLatin1(Words.value(1)));
        QByteArray Forward = Words.value(0) + ' ' + Target.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.0\r\n";
        // Header lines are trimmed of their carriage return and re-terminated; empty lines and
        // Proxy-Connection are dropped, and one blank line is added after.
        for (const QByteArray& Header : Head.split('\n').mid(1)) {
            const QByteArray Trimmed = Header.trimmed();
            if (!Trimmed.isEmpty() && !Trimmed.toLower().startsWith("proxy-connection")) Forward += Trimmed + "\r\n";
        }
        Forward += "\r\n";
        QObject::connect(Upstream, &QTcpSocket::connected, Client, [Client, Upstream, Forward] {
            Pipe(Upstream, Client);
            Upstream->write(Forward);
        });
        // A URL without a port goes to port 80.
        Upstream->connectToHost(Target.host(), quint16(Target.port(80)));
    });
}

namespace {

bool RunOpenSsl(const QString& Folder, const QStringList& Arguments, QString& Error)
{
    QProcess Process;
    Process.setWorkingDirectory(Folder);
    Process.start(QStringLiteral("openssl"), Arguments);
    // A timeout, a crash and a nonzero exit all fail, with openssl's standard error in the
    // message.
    if (!Process.waitForFinished(60000) || Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0) {
        Error = QStringLiteral("openssl %1: %2")
                    .arg(Arguments.join(' '), QString::fromLocal8Bit(Process.readAllStandardError()));
        return false;
    }
    return true;
}

} // namespace

QString TTestCertificates::Make(const QString& InFolder)
{
    Folder = InFolder;
    // P-256 keys written without encryption (-nodes), so the servers load them without a
    // passphrase.
    const QStringList NewKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QString Error;
    auto File = [this](const QString& Name) { return Folder + '/' + Name; };
    CaFile = File("ca.pem");
    if (!RunOpenSsl(Folder,
                    QStringList{"req", "-x509"} + NewKey +
                        QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "3", "-subj", "/CN=Test Authority",
                                    "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                    "keyUsage=critical,keyCertSign,cRLSign"},
                    Error))
        return Error;

    // Writes the extension file, makes a key and request, then has the authority sign it; Error is
    // shared through the reference capture.
    auto Signed = [&](const QString& Name, const QString& AltName) {
        QFile Ext(File(Name + ".ext"));
        Ext.open(QIODevice::WriteOnly);
        Ext.write(QStringLiteral("subjectAltName=%1\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                                 "extendedKeyUsage=serverAuth\n")
                      .arg(AltName)
                      .toLatin1());
        Ext.close();
        // -CAcreateserial makes the serial file in Folder on the first signing; the second signing
        // reuses it.
        return RunOpenSsl(Folder,
                          QStringList{"req"} + NewKey +
                              QStringList{"-keyout", Name + ".key", "-out", Name + ".csr", "-subj", "/CN=" + Name},
                          Error) &&
               RunOpenSsl(Folder,
                          {"x509", "-req", "-in", Name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                           "-out", Name + ".pem", "-days", "2", "-extfile", Name + ".ext"},
                          Error);
    };
    // The first failure stops the chain and its Error is returned.
    if (!Signed("server", "IP:127.0.0.1") || !Signed("wronghost", "DNS:wrong.example")) return Error;
    ServerCert = File("server.pem");
    ServerKey = File("server.key");
    WrongHostCert = File("wronghost.pem");
    WrongHostKey = File("wronghost.key");

    if (!RunOpenSsl(Folder,
                    QStringList{"req", "-x509"} + NewKey +
                        QStringList{"-keyout", "self.key", "-out", "self.pem", "-days", "2", "-subj", "/CN=127.0.0.1",
                                    "-addext", "subjectAltName=IP:127.0.0.1"},
                    Error))
        return Error;
    SelfSignedCert = File("self.pem");
    SelfSignedKey = File("self.key");
    return QString();
}
