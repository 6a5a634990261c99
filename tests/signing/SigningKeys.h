// Throw-away signing keys for the tests: OpenPGP keys made by gpg in a temporary GNUPGHOME (its
// agent stopped at the end), and Ed25519 keys made in-process, written in signify's and minisign's
// formats.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <memory>

namespace signtest {

inline bool HaveProgram(const char* Name)
{
    return !QStandardPaths::findExecutable(QLatin1String(Name)).isEmpty();
}

// Runs Program with Arguments (and Input on its standard input); its exit code, or -1 when it did
// not run to its end.
inline int Run(const QString& Program, const QStringList& Arguments, const QProcessEnvironment& Environment,
               QByteArray* Output = nullptr, const QByteArray& Input = {})
{
    QProcess process;
    process.setProcessEnvironment(Environment);
    process.start(Program, Arguments);
    if (!process.waitForStarted(10000)) return -1;
    process.write(Input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) return -1;
    if (Output) *Output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

inline bool WriteFile(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(Bytes) == Bytes.size();
}

inline QByteArray ReadFile(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A keyring of its own: gpg runs on it in batch mode with an empty passphrase.
class TGpgHome {
public:
    TGpgHome()
    {
        QFile::setPermissions(fFolder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        fEnvironment = QProcessEnvironment::systemEnvironment();
        fEnvironment.insert(QStringLiteral("GNUPGHOME"), fFolder.path());
    }
    ~TGpgHome() { Run(QStringLiteral("gpgconf"), {QStringLiteral("--kill"), QStringLiteral("all")}, fEnvironment); }
    TGpgHome(const TGpgHome&) = delete;
    TGpgHome& operator=(const TGpgHome&) = delete;

    QString Path() const { return fFolder.path(); }

    int Gpg(QStringList Arguments, QByteArray* Output = nullptr, const QByteArray& Input = {}) const
    {
        Arguments =
            QStringList{QStringLiteral("--batch"),  QStringLiteral("--yes"),        QStringLiteral("--pinentry-mode"),
                        QStringLiteral("loopback"), QStringLiteral("--passphrase"), QString()} +
            Arguments;
        return Run(QStringLiteral("gpg"), Arguments, fEnvironment, Output, Input);
    }

    // Makes a signing key and answers its fingerprint; FakedTime ("20200101T000000") makes it then.
    QString MakeKey(const QString& UserId, const QString& Expire = QStringLiteral("never"),
                    const QString& FakedTime = {}) const
    {
        QStringList arguments;
        if (!FakedTime.isEmpty()) arguments << QStringLiteral("--faked-system-time") << FakedTime + QLatin1Char('!');
        arguments << QStringLiteral("--quick-gen-key") << UserId << QStringLiteral("ed25519") << QStringLiteral("sign")
                  << Expire;
        if (Gpg(arguments) != 0) return {};
        QByteArray listing;
        Gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys"), UserId}, &listing);
        for (const QByteArray& line : listing.split('\n'))
            if (line.startsWith("fpr:")) return QString::fromLatin1(line.split(':').value(9));
        return {};
    }

    QByteArray Export(const QString& Fingerprint) const
    {
        QByteArray key;
        Gpg({QStringLiteral("--export"), Fingerprint}, &key);
        return key;
    }
    bool Import(const QByteArray& Key) const { return Gpg({QStringLiteral("--import")}, nullptr, Key) == 0; }

    enum TForm { Binary, Armoured, ClearSigned };
    // Signs File into Output by the key Fingerprint.
    bool Sign(const QString& Fingerprint, const QString& File, const QString& Output, TForm Form,
              const QString& FakedTime = {}) const
    {
        QStringList arguments{QStringLiteral("--local-user"), Fingerprint, QStringLiteral("--output"), Output};
        if (!FakedTime.isEmpty()) arguments << QStringLiteral("--faked-system-time") << FakedTime + QLatin1Char('!');
        if (Form == Armoured) arguments << QStringLiteral("--armor");
        arguments << (Form == ClearSigned ? QStringLiteral("--clearsign") : QStringLiteral("--detach-sign")) << File;
        return Gpg(arguments) == 0;
    }

    // Revokes the key with the certificate gpg wrote when it made it.
    bool Revoke(const QString& Fingerprint) const
    {
        QByteArray certificate = ReadFile(Path() + QStringLiteral("/openpgp-revocs.d/") + Fingerprint + ".rev");
        certificate.replace("\n:-----BEGIN", "\n-----BEGIN");
        return !certificate.isEmpty() && Import(certificate);
    }

private:
    QTemporaryDir fFolder;
    QProcessEnvironment fEnvironment;
};

// The keys most tests need: mine (gpg trusts the keys it made itself ultimately), a stranger's
// imported but not certified, and an outsider's never imported.
struct TStandardKeys {
    TGpgHome Mine, Theirs, Outside;
    QString Good, Stranger, Unknown;

    TStandardKeys()
    {
        Good = Mine.MakeKey(QStringLiteral("Good Signer <good@example.org>"));
        Stranger = Theirs.MakeKey(QStringLiteral("Stranger <stranger@example.org>"));
        Mine.Import(Theirs.Export(Stranger));
        Unknown = Outside.MakeKey(QStringLiteral("Outsider <outsider@example.org>"));
    }
};

// Keys made once for a suite: its SetUpTestSuite calls Make, its TearDownTestSuite Drop. Nothing
// when gpg is not installed (the tests then skip).
template <class TKeys> struct TSuiteKeys {
    static inline TKeys* Keys = nullptr;
    static void Make()
    {
        if (HaveProgram("gpg")) Keys = new TKeys;
    }
    static void Drop()
    {
        delete Keys;
        Keys = nullptr;
    }
};

// An Ed25519 key made in-process, with signify's and minisign's files for it.
class TEdKey {
public:
    TEdKey()
        : fKey(nullptr, EVP_PKEY_free)
    {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY* key = nullptr;
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &key);
        EVP_PKEY_CTX_free(context);
        fKey.reset(key);
        fPublic.resize(32);
        std::size_t size = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(fPublic.data()), &size);
        fNumber = fPublic.left(8); // any 8 bytes will do; these differ from key to key
    }

    QByteArray Sign(QByteArrayView Message) const
    {
        QByteArray signature(64, '\0');
        std::size_t size = 64;
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, fKey.get());
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(Message.data()), std::size_t(Message.size()));
        EVP_MD_CTX_free(context);
        return signature;
    }

    QByteArray PublicKeyFile() const
    {
        return "untrusted comment: test public key\n" + (QByteArray("Ed") + fNumber + fPublic).toBase64() + '\n';
    }
    // signify's signature of Message; Embedded puts the message after it (signify -e).
    QByteArray Signify(QByteArrayView Message, bool Embedded = false) const
    {
        QByteArray file = "untrusted comment: verify with test.pub\n" +
                          (QByteArray("Ed") + fNumber + Sign(Message)).toBase64() + '\n';
        if (Embedded) file += Message.toByteArray();
        return file;
    }
    QByteArray Minisign(QByteArrayView Message, bool Prehashed, const QByteArray& TrustedComment) const
    {
        QByteArray signed_ = Message.toByteArray();
        if (Prehashed) {
            signed_.resize(64);
            unsigned int size = 64;
            EVP_Digest(Message.data(), std::size_t(Message.size()), reinterpret_cast<unsigned char*>(signed_.data()),
                       &size, EVP_blake2b512(), nullptr);
        }
        const QByteArray signature = Sign(signed_);
        return "untrusted comment: signature from test key\n" +
               (QByteArray(Prehashed ? "ED" : "Ed") + fNumber + signature).toBase64() +
               "\ntrusted comment: " + TrustedComment + '\n' + Sign(signature + TrustedComment).toBase64() + '\n';
    }
    // As minisign shows a key ID.
    QString KeyId() const
    {
        QByteArray reversed;
        for (auto it = fNumber.crbegin(); it != fNumber.crend(); ++it)
            reversed += *it;
        return QString::fromLatin1(reversed.toHex()).toUpper();
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> fKey;
    QByteArray fPublic, fNumber;
};

} // namespace signtest
