// tessaly-cli check and compute with signed lists and files: the signature line, the verdicts of a
// list that is not authentic, --require-signature, --signer, --key, the Trusted signers setting, json
// and the exit status. Keys are made here (see SigningKeys.h).
#include "CliRunner.h"
#include "SigningKeys.h"

#include "QelRegistryEnhanced.h"
#include "RegistryStore.h"
#include "StoredSettings.h"
#include "TrustedSigners.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using signtest::TEdKey;
using signtest::TGpgHome;

namespace {

QByteArray Sha256(const QByteArray& Content)
{
    // Lower-case hex, as toHex writes it, in the form a sha256sum list line uses.
    return QCryptographicHash::hash(Content, QCryptographicHash::Sha256).toHex();
}

using TKeys = signtest::TStandardKeys;

class CliSignatures : public ::testing::Test {
protected:
    // The keys are made once for the whole suite and dropped after its last test.
    static void SetUpTestSuite() { signtest::TSuiteKeys<TKeys>::Make(); }
    static void TearDownTestSuite() { signtest::TSuiteKeys<TKeys>::Drop(); }
    void SetUp() override
    {
        // keys is null when the suite could not make keys without gpg, so every test is skipped.
        if (!keys) GTEST_SKIP() << "gpg is not installed";
        ASSERT_TRUE(signtest::WriteFile(Path("hello.txt"), "hello\n"));
        ASSERT_TRUE(signtest::WriteFile(Path("evil.iso"), "evil\n"));
        // The list names only hello.txt. evil.iso stays unlisted until a test appends its line.
        list = Path("SHA256SUMS");
        ASSERT_TRUE(signtest::WriteFile(list, Sha256("hello\n") + "  hello.txt\n"));
    }

    QString Path(const char* Name) const { return dir.filePath(QLatin1String(Name)); }

    // Runs the program in the test folder. GNUPGHOME points at the Mine keyring, and the config
    // and registry folders point into the temporary config, so no user setting or trusted key
    // reaches the run.
    TResult Cli(const QStringList& Args) const
    {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GNUPGHOME"), keys->Mine.Path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("TESSALY_REGISTRY_DIR"), config.filePath(QStringLiteral("registry")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TESSALY_CLI), Args);
        return Finish(process);
    }
    TResult Check(const QStringList& Args) const { return Cli(QStringList{QStringLiteral("check")} + Args); }

    // Ends at "made " because the signing time that follows differs on each run.
    QString GoodLine(const QString& Subject) const
    {
        return Subject + QStringLiteral(": signature: good, by Good Signer <good@example.org>, key ") + keys->Good +
               QStringLiteral(", made ");
    }

    // Read from the suite's static pointer when each test's fixture is built, after SetUpTestSuite
    // has run.
    TKeys* keys = signtest::TSuiteKeys<TKeys>::Keys;
    QTemporaryDir dir, config;
    QString list;
};

TEST_F(CliSignatures, OpenPgpListsInEveryForm)
{
    const QByteArray evilLine = Sha256("evil\n") + "  evil.iso\n";
    struct {
        const char* Name;
        TGpgHome::TForm Form;
        const char* Signature; // beside the list; empty: the list is clear-signed
        QByteArray Appended;   // after signing
        QStringList Args;
        int Exit;
        const char* Err; // in standard error
        const char* Out; // standard output, whole
    } cases[] = {
        {"binary", TGpgHome::Binary, ".gpg", "", {"--require-signature"}, 0, "(trusted)", "hello.txt: OK\n"},
        {"armoured", TGpgHome::Armoured, ".asc", "", {"--require-signature"}, 0, "(trusted)", "hello.txt: OK\n"},
        {"clear-signed", TGpgHome::ClearSigned, "", "", {"--require-signature"}, 0, "(trusted)", "hello.txt: OK\n"},
        // A list changed after signing: each entry still says what its file is, never plainly OK.
        {"changed after signing",
         TGpgHome::Binary,
         ".gpg",
         evilLine,
         {},
         1,
         "signature: BAD",
         "hello.txt: OK (list not authentic)\nevil.iso: OK (list not authentic)\n"},
        {"an entry added after the clear-signed block",
         TGpgHome::ClearSigned,
         "",
         evilLine,
         {},
         1,
         "outside the signed part, not checked",
         "hello.txt: OK\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case signs a fresh copy in its own subfolder. The list and both kinds of detached
        // signature are removed first, so a file left by an earlier case is never found.
        const QString signedList = Path("signed/SHA256SUMS");
        QDir(dir.path()).mkpath(QStringLiteral("signed"));
        QFile::remove(signedList);
        for (const char* suffix : {".gpg", ".asc"})
            QFile::remove(signedList + QLatin1String(suffix));
        // The entries' file names resolve beside the list, so the data files are copied into the
        // same folder.
        QFile::copy(Path("hello.txt"), Path("signed/hello.txt"));
        QFile::copy(Path("evil.iso"), Path("signed/evil.iso"));
        // An empty suffix marks the clear-signed case, where the signature is written into the
        // list itself.
        const bool clear = *c.Signature == 0;
        ASSERT_TRUE(
            keys->Mine.Sign(keys->Good, list, clear ? signedList : signedList + QLatin1String(c.Signature), c.Form));
        // A detached signature needs the unsigned list beside it under the list's own name.
        if (!clear) ASSERT_TRUE(QFile::copy(list, signedList));
        // Appended after signing, so the signed bytes and the checked bytes differ.
        QByteArray content = signtest::ReadFile(signedList) + c.Appended;
        ASSERT_TRUE(signtest::WriteFile(signedList, content));

        const TResult result = Check(c.Args + QStringList{signedList});
        EXPECT_EQ(result.exitCode, c.Exit) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QLatin1String(c.Err))) << result.err.toStdString();
        EXPECT_EQ(result.out, QLatin1String(c.Out));
        // The signature's line comes before the list's summary.
        EXPECT_LT(result.err.indexOf(QStringLiteral(": signature: ")), result.err.indexOf(QStringLiteral("file")));
        if (c.Exit == 0) EXPECT_TRUE(result.err.contains(GoodLine(signedList))) << result.err.toStdString();
    }
}

TEST_F(CliSignatures, TrustAndRequiredSignatures)
{
    // Signed by the Stranger key from the other keyring. The expectations show the run's keyring
    // checks the signature as good but does not trust that key.
    ASSERT_TRUE(keys->Theirs.Sign(keys->Stranger, list, list + ".asc", TGpgHome::Armoured));
    const QStringList require{QStringLiteral("--require-signature"), list};

    // Without --require-signature, an untrusted but good signature still exits 0.
    TResult result = Check({list});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains(QStringLiteral("SHA256SUMS: signature: good, by Stranger <stranger@example.org>, "
                                                   "key ") +
                                    keys->Stranger))
        << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("(not trusted: "))) << result.err.toStdString();

    result = Check(require);
    EXPECT_EQ(result.exitCode, 1);

    // Pinned on the command line, or in the Trusted signers setting.
    result = Check(QStringList{QStringLiteral("--signer"), keys->Stranger.toLower()} + require);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("(trusted)")));
    {
        TRegistryStores stores(config.filePath(QStringLiteral("registry")));
        TQelRegistryEnhanced store(stores);
        TStoredSettings::OpenProgramKey(store);
        trustedsigners::Add(store, keys->Stranger);
    }
    result = Check(require);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();

    // A key the keyring does not hold is named, so the user can fetch it.
    ASSERT_TRUE(keys->Outside.Sign(keys->Unknown, list, list + ".asc", TGpgHome::Armoured));
    result = Check(require);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("SHA256SUMS: signature: unknown key ") + keys->Unknown))
        << result.err.toStdString();

    // With the signature gone, --require-signature fails and lists the paths it looked for, .gpg
    // first.
    QFile::remove(list + ".asc");
    result = Check(require);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("SHA256SUMS: signature: none found (looked for ") + list +
                                    QStringLiteral(".gpg, ")))
        << result.err.toStdString();
    // Without a signature and without asking for one, nothing changes.
    result = Check({list});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(result.err.contains(QStringLiteral("signature")));

    // An unusable --signer value is a usage failure, exit 2, not a verification failure.
    result = Check({QStringLiteral("--signer"), QStringLiteral("ABCD"), list});
    EXPECT_EQ(result.exitCode, 2);
}

TEST_F(CliSignatures, JsonCarriesTheSignatureAndEachEntrysAuthenticity)
{
    ASSERT_TRUE(keys->Mine.Sign(keys->Good, list, list + ".gpg", TGpgHome::Binary));
    // Runs the unchanged case first. The second pass changes the list, which turns the signature
    // bad for that run.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        // One appended newline is enough to change the signed bytes.
        if (changed) ASSERT_TRUE(signtest::WriteFile(list, signtest::ReadFile(list) + "\n"));
        const TResult result = Check({QStringLiteral("--format=json"), list});
        EXPECT_EQ(result.exitCode, changed ? 1 : 0);
        const QJsonArray array = QJsonDocument::fromJson(result.out.toUtf8()).array();
        ASSERT_EQ(array.size(), 2) << result.out.toStdString();
        // The first element carries the signature and the second the list's single entry.
        const QJsonObject signature = array[0].toObject()["signature"].toObject();
        EXPECT_EQ(signature["status"].toString(), changed ? "bad" : "good");
        EXPECT_EQ(signature["format"].toString(), "openpgp");
        EXPECT_EQ(signature["fingerprint"].toString(), keys->Good);
        EXPECT_EQ(signature["trusted"].toBool(), !changed);
        if (!changed) {
            EXPECT_EQ(signature["signer"].toString(), "Good Signer <good@example.org>");
            EXPECT_FALSE(signature["created"].toString().isEmpty());
        }
        // The entry's verdict stays OK even when the list is not authentic; only its authentic
        // flag changes.
        EXPECT_EQ(array[1].toObject()["verdict"].toString(), "OK");
        EXPECT_EQ(array[1].toObject()["authentic"].toBool(), !changed);
    }
}

TEST_F(CliSignatures, SignifyAndMinisignWithTheirKeys)
{
    const TEdKey key;
    const QByteArray content = signtest::ReadFile(list);
    const QString keyFile = Path("project.pub");
    ASSERT_TRUE(signtest::WriteFile(keyFile, key.PublicKeyFile()));
    const QStringList withKey{QStringLiteral("--key"), keyFile, QStringLiteral("--require-signature")};

    // signify's embedded form: the list after the signature lines.
    const QString sha256Sig = Path("SHA256.sig");
    // With true, the list follows the signature lines in one file, the form the program reads as
    // signify's embedded one.
    ASSERT_TRUE(signtest::WriteFile(sha256Sig, key.Signify(content, true)));
    TResult result = Check(withKey + QStringList{sha256Sig});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "hello.txt: OK\n");
    EXPECT_TRUE(result.err.contains(QStringLiteral("SHA256.sig: signature: good, by project.pub, key ") + key.KeyId() +
                                    QStringLiteral(" (trusted)")))
        << result.err.toStdString();

    // A detached minisign signature beside the list. Its trusted comment's timestamp is what the
    // output shows, in UTC, as the time the signature was made.
    ASSERT_TRUE(signtest::WriteFile(list + ".minisig", key.Minisign(content, true, "timestamp:1700000000")));
    result = Check(withKey + QStringList{list});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("made 2023-11-14T22:13:20Z (trusted)"))) << result.err.toStdString();

    // Without the key: unknown; with it kept in the trusted-keys folder: trusted.
    result = Check({QStringLiteral("--require-signature"), list});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("unknown key ") + key.KeyId())) << result.err.toStdString();
    // A public key kept in this folder under the config home is trusted without --key.
    QDir(config.path()).mkpath(QStringLiteral("tessaly/trusted-keys"));
    ASSERT_TRUE(
        signtest::WriteFile(config.filePath(QStringLiteral("tessaly/trusted-keys/project.pub")), key.PublicKeyFile()));
    result = Check({QStringLiteral("--require-signature"), list});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();

    // A file that is no public key is refused with exit 2.
    result = Check({QStringLiteral("--key"), Path("hello.txt"), list});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains(QStringLiteral("not a signify or minisign public key")));
}

TEST_F(CliSignatures, ComputeReportsAFileSignedDirectly)
{
    const QString image = Path("image.iso");
    ASSERT_TRUE(signtest::WriteFile(image, QByteArray(100000, 'i')));
    // A detached signature of the data file itself, beside it, which compute reports.
    ASSERT_TRUE(keys->Mine.Sign(keys->Good, image, image + ".sig", TGpgHome::Binary));
    const QStringList compute{QStringLiteral("compute"), QStringLiteral("--types=SHA256"), image};
    TResult result = Cli(compute);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(GoodLine(image))) << result.err.toStdString();

    const TResult json = Cli(QStringList{QStringLiteral("compute"), QStringLiteral("--format=json"),
                                         QStringLiteral("--types=SHA256"), image});
    const QJsonArray array = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(array.size(), 2) << json.out.toStdString();
    EXPECT_EQ(array[1].toObject()["signature"].toObject()["status"].toString(), "good");

    // Same size, different bytes: the signature no longer matches, so compute exits 1 and reports
    // BAD.
    ASSERT_TRUE(signtest::WriteFile(image, QByteArray(100000, 'j')));
    result = Cli(compute);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("image.iso: signature: BAD"))) << result.err.toStdString();
}

} // namespace
