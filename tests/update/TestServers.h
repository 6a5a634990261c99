// Loopback servers for the update tests: an HTTP/HTTPS origin with scripted answers and a
// forwarding proxy (absolute-URI requests and CONNECT tunnels). They live on the test's
// thread and are served while the client under test runs its local event loop.
#pragma once

#include "QtPrinters.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

// Size bytes that look random and differ by Seed: a file or answer body to download.
inline QByteArray Pattern(qsizetype Size, int Seed)
{
    QByteArray Data(Size, '\0');
    quint32 X = 2166136261u ^ quint32(Seed);
    for (qsizetype I = 0; I < Size; ++I) {
        X = X * 16777619u + 12345u;
        Data[I] = char(X >> 24);
    }
    return Data;
}

// Runs Act once, as soon as Condition holds, from the event loop that runs meanwhile.
class TWhen : public QObject {
public:
    TWhen(std::function<bool()> Condition, std::function<void()> Act)
    {
        FTimer.setInterval(2);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this, Condition, Act] {
            if (!Condition()) return;
            FTimer.stop();
            Act();
        });
        FTimer.start();
    }

private:
    QTimer FTimer;
};

class QTcpServer;
class QTcpSocket;

// One scripted answer.
struct TTestAnswer {
    int Status = 200;
    QByteArray Reason = "OK";
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers;
    bool SendLength = true;
    bool NeverAnswer = false; // accept the request and say nothing
    qint64 PauseAfter = -1;   // body bytes sent before a pause
    int PauseMs = -1;         // length of that pause; -1 holds the rest back for good
    QByteArray Raw;           // when set, sent as the whole answer instead of the above
    int TrickleMs = -1;       // when set, the body goes out one byte every TrickleMs
};

// A 200 answer with this body.
inline TTestAnswer Body(const QByteArray& Data)
{
    TTestAnswer A;
    A.Body = Data;
    return A;
}

// A failure status with a small body, "status page".
inline TTestAnswer Status(int Code, const QByteArray& Reason)
{
    TTestAnswer A;
    A.Status = Code;
    A.Reason = Reason;
    A.Body = "status page";
    return A;
}

class TTestHttpServer : public QObject {
    Q_OBJECT

public:
    // Tls: serve HTTPS with the given PEM certificate (chain) and key.
    explicit TTestHttpServer(const QString& CertificateFile = QString(), const QString& KeyFile = QString());
    ~TTestHttpServer() override;

    quint16 Port() const;
    QString Url(const QString& Path) const; // "http[s]://127.0.0.1:<port><Path>"

    void Answer(const QString& Path, const TTestAnswer& Get);
    void Answer(const QString& Path, const TTestAnswer& Get, const TTestAnswer& Head);
    // Path/N redirects to Path/N-1 ... Path/0, which answers Final.
    void RedirectChain(const QString& Path, int Count, const TTestAnswer& Final);

    QList<QByteArray> RequestHeads; // every request's head, as received
    int Hits(const QString& Path) const { return FHits.value(Path); }
    // Answers to Path whose client went away before all of it was sent.
    int CutOff(const QString& Path) const { return FCutOff.value(Path); }

private:
    void Serve(QTcpSocket* Socket);
    void Respond(QTcpSocket* Socket, const QByteArray& Head);

    bool FTls;
    std::unique_ptr<QTcpServer> FServer;
    QHash<QString, QPair<TTestAnswer, TTestAnswer>> FAnswers;
    QHash<QString, int> FHits;
    QHash<QString, int> FCutOff;
};

class TTestProxy : public QObject {
    Q_OBJECT

public:
    TTestProxy();
    ~TTestProxy() override;
    quint16 Port() const;
    QList<QByteArray> RequestLines; // first line of every request the proxy saw

private:
    void Serve(QTcpSocket* Client);
    std::unique_ptr<QTcpServer> FServer;
};

// A certificate authority made for the test run, and server certificates signed by it.
struct TTestCertificates {
    QString Folder;
    QString CaFile;                        // the authority the tests trust
    QString ServerCert, ServerKey;         // for 127.0.0.1, signed by the authority
    QString WrongHostCert, WrongHostKey;   // signed by the authority, for another host
    QString SelfSignedCert, SelfSignedKey; // for 127.0.0.1, signed by nobody we trust

    // Empty Error on success.
    QString Make(const QString& InFolder);
};
