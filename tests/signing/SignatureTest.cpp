// Signature checks of lists and files with keys made here: OpenPGP in every form through gpg, signify
// and minisign in-process, and the installed signify and minisign as oracles of their formats.
#include "SignatureCheck.h"
#include "SigningKeys.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <utility>
#include <vector>

using namespace signing;
using signtest::TEdKey;
using signtest::TGpgHome;

namespace {

// Tests signature checking of checksum lists and data files with keys generated inside the test:
// OpenPGP detached, armoured and clear-signed forms through gpg, signify and minisign checked
// in-process, and the installed signify and minisign tools as independent producers of their
// formats. kList is the two-entry list every test signs; its lines are what a successful check
// must hand back. The OpenPGP fixture shares one set of gpg homes, built once per suite by
// TSuiteKeys, and each test writes a fresh list into its own temporary folder. The Ed25519 fixture
// makes a new key pair per test and loads its public key into the setup passed to VerifyList and
// VerifyDataFile.
const QByteArray kList = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03  hello.txt\n"
                         "a948904f2f0f479b8f8197694b30184b0d2ed1c1cd2a1ec0fb85d299a192a447  other.txt\n";

// Expected entries of a given text, split the same way the checker splits the verified bytes, so
// results can be compared line for line.
std::vector<QByteArray> Lines(const QByteArray& Text)
{
    return SplitLines(Text);
}

// The keys, made once for the suite: mine (certified: gpg trusts the keys it made ultimately),
// a stranger's key imported but not certified, one never imported, an expired and a revoked one.
struct TKeys : signtest::TStandardKeys {
    QString Expired, Revoked;
    QByteArray RevokedSignature; // of kList, made before the key was revoked

    // Built once by TSuiteKeys::Make; the base class has already created the Good, Stranger and
    // Unknown keys in their homes before this body runs.
    TKeys()
    {
        // Made with a one-day lifetime and a fixed creation time long past, so the key has expired
        // before any test runs.
        Expired = Mine.MakeKey(QStringLiteral("Expired Signer <expired@example.org>"), QStringLiteral("1d"),
                               QStringLiteral("20200101T000000"));
        Revoked = Mine.MakeKey(QStringLiteral("Revoked Signer <revoked@example.org>"));
        // The scratch folder and the list in it are removed when the constructor returns; only the
        // signature bytes are kept.
        QTemporaryDir scratch;
        const QString list = scratch.filePath(QStringLiteral("SHA256SUMS"));
        signtest::WriteFile(list, kList);
        // The signature must be made before Revoke, because gpg no longer signs with a revoked
        // key.
        Mine.Sign(Revoked, list, list + ".sig", TGpgHome::Binary);
        RevokedSignature = signtest::ReadFile(list + ".sig");
        Mine.Revoke(Revoked);
    }
};

class OpenPgpSignatures : public ::testing::Test {
protected:
    // Make runs the TKeys constructor once for the whole suite; Keys stays null when gpg cannot be
    // run, which SetUp turns into a skip.
    static void SetUpTestSuite() { signtest::TSuiteKeys<TKeys>::Make(); }
    static void TearDownTestSuite() { signtest::TSuiteKeys<TKeys>::Drop(); }
    void SetUp() override
    {
        // keys was copied from TSuiteKeys::Keys when the fixture was constructed, which gtest does
        // after SetUpTestSuite.
        if (!keys) GTEST_SKIP() << "gpg is not installed";
        ASSERT_FALSE(keys->Good.isEmpty());
        list = folder.filePath(QStringLiteral("SHA256SUMS"));
        ASSERT_TRUE(signtest::WriteFile(list, kList));
    }
    // Points the checker at the home holding the certified keys; fingerprints in Pinned are
    // trusted even when the key is not certified there.
    TSigningSetup Setup(QStringList Pinned = {}) const
    {
        TSigningSetup setup;
        setup.Gnupg.Home = keys->Mine.Path();
        setup.Pinned = Pinned;
        return setup;
    }

    // Non-owning pointer into the suite's key set; Drop in TearDownTestSuite releases it.
    TKeys* keys = signtest::TSuiteKeys<TKeys>::Keys;
    QTemporaryDir folder;
    QString list;
};

// One row of the detached-signature table: Key chooses which home signs, Form and Suffix give the
// gpg output form and the extension the checker must find beside the list, ChangeList alters the
// list after signing, Pin passes the signer's fingerprint as pinned, and the last three fields are
// the expected report.
struct TDetachedCase {
    const char* Name;
    enum { Good, Stranger, Unknown, Expired, Revoked } Key;
    TGpgHome::TForm Form;
    const char* Suffix;
    bool ChangeList;
    bool Pin;
    TSignatureStatus Status;
    bool Trusted;
    const char* Signer;
};

// Every combination runs in its own folder, so a signature file left by one case is never found
// beside another case's list.
TEST_F(OpenPgpSignatures, DetachedSignaturesOfAList)
{
    const TDetachedCase cases[] = {
        {"binary", TDetachedCase::Good, TGpgHome::Binary, ".gpg", false, false, TSignatureStatus::Good, true,
         "Good Signer <good@example.org>"},
        {"armoured", TDetachedCase::Good, TGpgHome::Armoured, ".asc", false, false, TSignatureStatus::Good, true,
         "Good Signer <good@example.org>"},
        {"binary as .sig", TDetachedCase::Good, TGpgHome::Binary, ".sig", false, false, TSignatureStatus::Good, true,
         "Good Signer <good@example.org>"},
        {"armoured as .sign", TDetachedCase::Good, TGpgHome::Armoured, ".sign", false, false, TSignatureStatus::Good,
         true, "Good Signer <good@example.org>"},
        {"one byte changed", TDetachedCase::Good, TGpgHome::Binary, ".gpg", true, false, TSignatureStatus::Bad, false,
         "Good Signer <good@example.org>"},
        {"key not certified", TDetachedCase::Stranger, TGpgHome::Armoured, ".asc", false, false, TSignatureStatus::Good,
         false, "Stranger <stranger@example.org>"},
        {"key not certified, pinned", TDetachedCase::Stranger, TGpgHome::Armoured, ".asc", false, true,
         TSignatureStatus::Good, true, "Stranger <stranger@example.org>"},
        {"another key, changed", TDetachedCase::Stranger, TGpgHome::Binary, ".gpg", true, true, TSignatureStatus::Bad,
         false, "Stranger <stranger@example.org>"},
        {"key not in the keyring", TDetachedCase::Unknown, TGpgHome::Binary, ".gpg", false, false,
         TSignatureStatus::UnknownKey, false, ""},
        {"expired key", TDetachedCase::Expired, TGpgHome::Binary, ".gpg", false, false, TSignatureStatus::Expired,
         false, "Expired Signer <expired@example.org>"},
        {"revoked key", TDetachedCase::Revoked, TGpgHome::Binary, ".gpg", false, false, TSignatureStatus::Revoked,
         false, "Revoked Signer <revoked@example.org>"},
    };
    for (const TDetachedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SHA256SUMS"));
        ASSERT_TRUE(signtest::WriteFile(path, kList));
        const QString signature = path + QLatin1String(c.Suffix);
        QString fingerprint;
        // Each key lives in a different gpg home; only the home in Setup is used to check, so a
        // key signed from Outside is never in the checking keyring.
        switch (c.Key) {
        case TDetachedCase::Good:
            fingerprint = keys->Good;
            ASSERT_TRUE(keys->Mine.Sign(fingerprint, path, signature, c.Form));
            break;
        case TDetachedCase::Stranger:
            fingerprint = keys->Stranger;
            ASSERT_TRUE(keys->Theirs.Sign(fingerprint, path, signature, c.Form));
            break;
        case TDetachedCase::Unknown:
            fingerprint = keys->Unknown;
            ASSERT_TRUE(keys->Outside.Sign(fingerprint, path, signature, c.Form));
            break;
        case TDetachedCase::Expired:
            fingerprint = keys->Expired;
            // The signing time lies within the expired key's one-day life, so the signature itself
            // is valid and only the key's expiry decides the status.
            ASSERT_TRUE(keys->Mine.Sign(fingerprint, path, signature, c.Form, QStringLiteral("20200101T120000")));
            break;
        case TDetachedCase::Revoked:
            fingerprint = keys->Revoked;
            // A revoked key cannot sign, so the signature kept from TKeys is copied in.
            ASSERT_TRUE(signtest::WriteFile(signature, keys->RevokedSignature));
            break;
        }
        QByteArray content = kList;
        // Index 10 is a hex digit of the first hash, so the list still parses as a list and only
        // its bytes differ from what was signed: 'd' becomes 'a'.
        if (c.ChangeList) content[10] = content[10] == 'a' ? 'b' : 'a';
        ASSERT_TRUE(signtest::WriteFile(path, content));

        // The pinned list holds just this case's fingerprint, which is what turns the uncertified
        // stranger's good signature into a trusted one.
        const TSignedList result = VerifyList(path, {}, Setup(c.Pin ? QStringList{fingerprint} : QStringList{}));
        ASSERT_EQ(result.Verification.Signatures.size(), 1u);
        const TSignatureReport& report = result.Verification.Signatures.front();
        EXPECT_EQ(report.Status, c.Status) << report.Error.toStdString();
        EXPECT_EQ(report.Format, TSignatureFormat::OpenPgp);
        EXPECT_EQ(report.Trusted, c.Trusted);
        EXPECT_EQ(report.Signer, QLatin1String(c.Signer));
        // The key to fetch is named even when it is not in the keyring.
        EXPECT_EQ(report.Fingerprint, fingerprint);
        // An OpenPGP v4 fingerprint is 40 hex digits; the report gives the full fingerprint, not a
        // short key id.
        EXPECT_EQ(report.Fingerprint.size(), 40);
        EXPECT_EQ(report.SignatureFile, signature);
        // gpg tells no date of a signature that does not fit.
        EXPECT_EQ(report.Created.isValid(), c.Status != TSignatureStatus::Bad);
        // A bad signature alone makes the list not authentic; every other status, unknown or
        // expired keys included, leaves it merely not proven.
        EXPECT_EQ(result.Verification.NotAuthentic(), c.Status == TSignatureStatus::Bad);
        EXPECT_EQ(result.Verification.Authentic(), c.Status == TSignatureStatus::Good && c.Trusted);
        // The entries checked are the bytes that were verified.
        ASSERT_TRUE(result.Lines);
        // content, not kList: on a changed list the lines given back are the changed bytes that
        // were checked.
        EXPECT_EQ(*result.Lines, Lines(content));
    }
}

// A clear-signed file may carry text before or after its signed block; only the signed block's
// lines may come back as entries, and each stray range is named in a warning.
TEST_F(OpenPgpSignatures, ClearSignedListGivesOnlyItsSignedLines)
{
    const QString signedList = folder.filePath(QStringLiteral("CHECKSUM"));
    ASSERT_TRUE(keys->Mine.Sign(keys->Good, list, signedList, TGpgHome::ClearSigned));
    const QByteArray clear = signtest::ReadFile(signedList);
    // A well-formed entry that is never signed; none of the cases may let it reach the returned
    // lines.
    const QByteArray added = "0000000000000000000000000000000000000000000000000000000000000000  evil.iso\n";

    struct {
        const char* Name;
        QByteArray Content;
        TSignatureStatus Status;
        QStringList Warnings;
    } cases[] = {
        {"as signed", clear, TSignatureStatus::Good, {}},
        {"lines after the block",
         clear + added + added,
         TSignatureStatus::Good,
         {QStringLiteral("lines %1-%2 outside the signed part, not checked")
              .arg(clear.count('\n') + 1)
              .arg(clear.count('\n') + 2)}},
        {"a line before the block",
         added + clear,
         TSignatureStatus::Good,
         {QStringLiteral("line 1 outside the signed part, not checked")}},
        {"a signed line changed", QByteArray(clear).replace("hello.txt", "hellO.txt"), TSignatureStatus::Bad, {}},
    };
    // Each case overwrites the same CHECKSUM file, so no case depends on the one before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(signtest::WriteFile(signedList, c.Content));
        const TSignedList result = VerifyList(signedList, {}, Setup());
        EXPECT_EQ(result.Verification.Status(), c.Status);
        EXPECT_EQ(result.Verification.Warnings, c.Warnings);
        ASSERT_TRUE(result.Lines);
        const std::vector<QByteArray> lines = *result.Lines;
        // Holds for the bad case too: lines outside the signed block are never entries, whatever
        // the status.
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const QByteArray& l) { return l.contains("evil"); }));
        if (c.Status == TSignatureStatus::Good) EXPECT_EQ(lines, Lines(kList));
    }
}

// Unreadable signature data or a missing gpg must give Error with a message, never Good and never
// an empty report list.
TEST_F(OpenPgpSignatures, BrokenSignaturesAreErrorsNeverGood)
{
    const QString asc = list + ".asc";
    ASSERT_TRUE(keys->Mine.Sign(keys->Good, list, asc, TGpgHome::Armoured));
    const QByteArray armour = signtest::ReadFile(asc);
    const QString clearList = folder.filePath(QStringLiteral("CHECKSUM"));
    ASSERT_TRUE(keys->Mine.Sign(keys->Good, list, clearList, TGpgHome::ClearSigned));
    const QByteArray clear = signtest::ReadFile(clearList);

    struct {
        const char* Name;
        QString File;
        QByteArray Content;
        QString GpgProgram;
    } cases[] = {
        {"truncated armour", asc, armour.left(armour.size() / 2), {}},
        {"garbage signature file", asc, QByteArray(300, 'x'), {}},
        {"binary garbage", list + ".sig", QByteArray(300, '\xA3'), {}},
        {"truncated clear-signed armour", clearList, clear.left(clear.indexOf("-----END")), {}},
        {"gpg not there", asc, armour, QStringLiteral("/nonexistent/gpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both detached names are cleared first, so a file left by the previous case is not found
        // beside the list as well.
        QFile::remove(asc);
        QFile::remove(list + ".sig");
        ASSERT_TRUE(signtest::WriteFile(c.File, c.Content));
        TSigningSetup setup = Setup();
        setup.Gnupg.Program = c.GpgProgram;
        // A clear-signed file is checked itself; a detached signature is found by checking the
        // list beside it.
        const TSignedList result = VerifyList(c.File == clearList ? clearList : list, {}, setup);
        ASSERT_FALSE(result.Verification.Signatures.empty());
        EXPECT_EQ(result.Verification.Status(), TSignatureStatus::Error);
        EXPECT_FALSE(result.Verification.Authentic());
        // Decisive() points at the report that sets the overall status, here the failing one.
        EXPECT_FALSE(result.Verification.Decisive()->Error.isEmpty());
        // A clear-signed list whose signed part cannot be told has nothing to check.
        if (c.File == clearList) EXPECT_TRUE(result.Lines && result.Lines->empty());
    }
}

// The same check applies to any file, not just lists; a 3 MiB file exercises reading past a small
// buffer, and rewriting its contents must turn the same signature bad.
TEST_F(OpenPgpSignatures, DataFileSignedDirectly)
{
    const QString image = folder.filePath(QStringLiteral("image.iso"));
    ASSERT_TRUE(signtest::WriteFile(image, QByteArray(3 << 20, 'i')));
    ASSERT_TRUE(keys->Mine.Sign(keys->Good, image, image + ".sig", TGpgHome::Binary));
    TVerification verification = VerifyDataFile(image, {}, Setup());
    EXPECT_TRUE(verification.Authentic());
    EXPECT_EQ(verification.Decisive()->Fingerprint, keys->Good);

    ASSERT_TRUE(signtest::WriteFile(image, QByteArray(3 << 20, 'j')));
    verification = VerifyDataFile(image, {}, Setup());
    EXPECT_EQ(verification.Status(), TSignatureStatus::Bad);
}

// Checking a signature whose key is missing must not import it or otherwise change the keyring
// files.
TEST_F(OpenPgpSignatures, TheKeyringIsLeftAsItWas)
{
    // Concatenates the name and bytes of every keybox and keyring file in name order, so any
    // added, removed or changed file changes the snapshot.
    const auto snapshot = [&] {
        QByteArray all;
        for (const QString& name :
             QDir(keys->Mine.Path())
                 .entryList({QStringLiteral("*.kbx"), QStringLiteral("*.gpg")}, QDir::Files, QDir::Name))
            all += name.toUtf8() + signtest::ReadFile(keys->Mine.Path() + QLatin1Char('/') + name);
        return all;
    };
    ASSERT_TRUE(keys->Outside.Sign(keys->Unknown, list, list + ".gpg", TGpgHome::Binary));
    VerifyList(list, {}, Setup()); // a first check may bring gpg's own records up to date
    const QByteArray before = snapshot();
    EXPECT_EQ(VerifyList(list, {}, Setup()).Verification.Status(), TSignatureStatus::UnknownKey);
    EXPECT_EQ(snapshot(), before);
}

// ---- signify and minisign ------------------------------------------------------------------------

class Ed25519Signatures : public ::testing::Test {
protected:
    // Each test gets a fresh pair: key is loaded from project.pub into setup, while other is never
    // loaded and stands for an unknown signer.
    void SetUp() override
    {
        list = folder.filePath(QStringLiteral("SHA256SUMS"));
        ASSERT_TRUE(signtest::WriteFile(list, kList));
        QString error;
        const QString keyFile = folder.filePath(QStringLiteral("project.pub"));
        ASSERT_TRUE(signtest::WriteFile(keyFile, key.PublicKeyFile()));
        const auto loaded = LoadPublicKey(keyFile, error);
        ASSERT_TRUE(loaded) << error.toStdString();
        // The key's Name is the file name it was loaded from, which is what reports show as the
        // signer.
        setup.Keys.push_back(*loaded);
    }

    QTemporaryDir folder;
    QString list;
    TEdKey key, other;
    TSigningSetup setup;
};

// Detached and embedded signify, and minisign in both its legacy and pre-hashed forms, each
// checked unchanged, with the list changed after signing, and signed by the unloaded key.
TEST_F(Ed25519Signatures, ListsAndTheirChanges)
{
    QByteArray changed = kList;
    // Turns the '1' at index 3 of the first hash into 'f', keeping the list well formed.
    changed[3] = 'f';
    struct {
        const char* Name;
        const char* Suffix; // empty: the list carries its signature
        QByteArray Signature;
        QByteArray Content; // the list as it is checked
        TSignatureFormat Format;
        TSignatureStatus Status;
    } cases[] = {
        {"signify detached", ".sig", key.Signify(kList), kList, TSignatureFormat::Signify, TSignatureStatus::Good},
        {"signify embedded", "", key.Signify(kList, true), kList, TSignatureFormat::Signify, TSignatureStatus::Good},
        {"signify detached, changed", ".sig", key.Signify(kList), changed, TSignatureFormat::Signify,
         TSignatureStatus::Bad},
        {"signify embedded, changed", "", key.Signify(kList, true), changed, TSignatureFormat::Signify,
         TSignatureStatus::Bad},
        {"signify by another key", ".sig", other.Signify(kList), kList, TSignatureFormat::Signify,
         TSignatureStatus::UnknownKey},
        {"minisign legacy", ".minisig", key.Minisign(kList, false, "timestamp:1700000000\tfile:SHA256SUMS"), kList,
         TSignatureFormat::Minisign, TSignatureStatus::Good},
        {"minisign pre-hashed", ".minisig", key.Minisign(kList, true, "timestamp:1700000000\tfile:SHA256SUMS"), kList,
         TSignatureFormat::Minisign, TSignatureStatus::Good},
        {"minisign pre-hashed, changed", ".minisig", key.Minisign(kList, true, "x"), changed,
         TSignatureFormat::Minisign, TSignatureStatus::Bad},
        {"minisign legacy, changed", ".minisig", key.Minisign(kList, false, "x"), changed, TSignatureFormat::Minisign,
         TSignatureStatus::Bad},
        {"minisign trusted comment changed", ".minisig",
         key.Minisign(kList, true, "timestamp:1700000000").replace("1700000000", "1800000000"), kList,
         TSignatureFormat::Minisign, TSignatureStatus::Bad},
        {"minisign by another key", ".minisig", other.Minisign(kList, true, "x"), kList, TSignatureFormat::Minisign,
         TSignatureStatus::UnknownKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SHA256SUMS"));
        // An empty Suffix marks the embedded form, where the list and its signature share one
        // file.
        const bool embedded = *c.Suffix == 0;
        if (embedded) {
            QByteArray file = c.Signature;
            // The embedded file holds kList after its signature lines, so swapping in c.Content
            // keeps the signature and alters only the signed text.
            file.replace(kList, c.Content);
            ASSERT_TRUE(signtest::WriteFile(path, file));
        } else {
            ASSERT_TRUE(signtest::WriteFile(path, c.Content));
            ASSERT_TRUE(signtest::WriteFile(path + QLatin1String(c.Suffix), c.Signature));
        }
        const TSignedList result = VerifyList(path, {}, setup);
        ASSERT_EQ(result.Verification.Signatures.size(), 1u);
        const TSignatureReport& report = result.Verification.Signatures.front();
        EXPECT_EQ(report.Status, c.Status) << report.Error.toStdString();
        EXPECT_EQ(report.Format, c.Format);
        // Only the cases signed by other report UnknownKey, and they name other's key id so the
        // missing key can be identified.
        const bool ours = c.Status != TSignatureStatus::UnknownKey;
        EXPECT_EQ(report.Fingerprint, ours ? key.KeyId() : other.KeyId());
        if (c.Status == TSignatureStatus::Good) {
            EXPECT_TRUE(report.Trusted);
            EXPECT_EQ(report.Signer, QStringLiteral("project.pub"));
        }
        if (c.Status == TSignatureStatus::Good && c.Format == TSignatureFormat::Minisign) {
            // The whole trusted comment is reported, tab included, and its timestamp field becomes
            // the creation time.
            EXPECT_EQ(report.Comment, QStringLiteral("timestamp:1700000000\tfile:SHA256SUMS"));
            EXPECT_EQ(report.Created, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        }
        // Only the signed part of an embedded list is checked: never its signature lines.
        ASSERT_TRUE(result.Lines);
        EXPECT_EQ(*result.Lines, Lines(c.Content));
    }
}

// Text placed before the signify header is counted and warned about but never returned as entries,
// including when the header sits past a long prefix.
TEST_F(Ed25519Signatures, LinesBeforeSignifysSignedPartAreNeverEntries)
{
    const QByteArray added = "0000000000000000000000000000000000000000000000000000000000000000  evil.iso\n";
    // Before the header in the first block, or far down a long list.
    for (const QByteArray& before : {added, QByteArray(200000, '#') + "\n" + added}) {
        SCOPED_TRACE(before.size());
        const QString path = folder.filePath(QStringLiteral("SHA256.sig"));
        ASSERT_TRUE(signtest::WriteFile(path, before + key.Signify(kList, true)));
        const TSignedList result = VerifyList(path, {}, setup);
        EXPECT_TRUE(result.Verification.Authentic());
        EXPECT_EQ(result.Verification.UnsignedLines, before.count('\n'));
        ASSERT_FALSE(result.Verification.Warnings.isEmpty());
        ASSERT_TRUE(result.Lines);
        EXPECT_EQ(*result.Lines, Lines(kList));
    }
}

// A 2 MiB file is signed in both minisign forms; the same file checked with an empty setup has no
// keys at all and must give UnknownKey.
TEST_F(Ed25519Signatures, DataFileWithMinisignBothForms)
{
    const QString image = folder.filePath(QStringLiteral("image.iso"));
    const QByteArray content(2 << 20, 'z');
    ASSERT_TRUE(signtest::WriteFile(image, content));
    for (const bool prehashed : {false, true}) {
        SCOPED_TRACE(prehashed);
        ASSERT_TRUE(signtest::WriteFile(image + ".minisig", key.Minisign(content, prehashed, "c")));
        EXPECT_TRUE(VerifyDataFile(image, {}, setup).Authentic());
        EXPECT_EQ(VerifyDataFile(image, {}, {}).Status(), TSignatureStatus::UnknownKey);
    }
}

// Only the .pub files in a folder are loaded, each named by its file name; a folder that does not
// exist yields no keys rather than a failure.
TEST_F(Ed25519Signatures, KeysKeptInTheFolder)
{
    QTemporaryDir keys;
    ASSERT_TRUE(signtest::WriteFile(keys.filePath(QStringLiteral("a.pub")), other.PublicKeyFile()));
    ASSERT_TRUE(signtest::WriteFile(keys.filePath(QStringLiteral("notes.txt")), "not a key\n"));
    ASSERT_TRUE(signtest::WriteFile(keys.filePath(QStringLiteral("b.pub")), key.PublicKeyFile()));
    const std::vector<TEd25519PublicKey> loaded = LoadKeyFolder(keys.path());
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].Name, QStringLiteral("a.pub"));
    EXPECT_EQ(loaded[1].Name, QStringLiteral("b.pub"));
    EXPECT_TRUE(LoadKeyFolder(keys.filePath(QStringLiteral("missing"))).empty());

    // The trusted-keys folder is derived from XDG_CONFIG_HOME plus a fixed subpath; the variable
    // stays set for the rest of the process.
    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(TrustedKeysFolder(), QStringLiteral("/somewhere/config/tessaly/trusted-keys"));
}

// The installed tools make signatures and keys; our check must agree with them.
TEST_F(Ed25519Signatures, SignaturesMadeByTheToolsThemselves)
{
    const auto environment = QProcessEnvironment::systemEnvironment();
    // signify -G -n makes a key pair without a passphrase; -S -e then writes an embedded signature
    // of the list to SHA256.sig.
    if (signtest::HaveProgram("signify-openbsd")) {
        const QString pub = folder.filePath(QStringLiteral("tool.pub")),
                      sec = folder.filePath(QStringLiteral("tool.sec"));
        ASSERT_EQ(signtest::Run(QStringLiteral("signify-openbsd"),
                                {QStringLiteral("-G"), QStringLiteral("-n"), QStringLiteral("-p"), pub,
                                 QStringLiteral("-s"), sec},
                                environment),
                  0);
        ASSERT_EQ(signtest::Run(QStringLiteral("signify-openbsd"),
                                {QStringLiteral("-S"), QStringLiteral("-e"), QStringLiteral("-s"), sec,
                                 QStringLiteral("-m"), list, QStringLiteral("-x"), folder.filePath("SHA256.sig")},
                                environment),
                  0);
        QString error;
        TSigningSetup tool;
        // The tool's public key file is loaded just as a user's would be, and the setup holds only
        // that key.
        tool.Keys.push_back(*LoadPublicKey(pub, error));
        const TSignedList result = VerifyList(folder.filePath("SHA256.sig"), {}, tool);
        EXPECT_TRUE(result.Verification.Authentic());
        ASSERT_TRUE(result.Lines);
        EXPECT_EQ(*result.Lines, Lines(kList));
    }
    // minisign -G -W makes a key pair without a password; -S writes list + ".minisig", the name
    // the checker looks for beside the list.
    if (signtest::HaveProgram("minisign")) {
        const QString pub = folder.filePath(QStringLiteral("mini.pub")),
                      sec = folder.filePath(QStringLiteral("mini.key"));
        ASSERT_EQ(signtest::Run(QStringLiteral("minisign"),
                                {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), pub,
                                 QStringLiteral("-s"), sec},
                                environment),
                  0);
        for (const bool legacy : {false, true}) {
            SCOPED_TRACE(legacy);
            QStringList arguments{QStringLiteral("-S"), QStringLiteral("-s"),         sec, QStringLiteral("-m"), list,
                                  QStringLiteral("-t"), QStringLiteral("release 1.0")};
            // -l asks minisign for its legacy form, which signs the data itself instead of its
            // hash; the second pass overwrites the first .minisig.
            if (legacy) arguments << QStringLiteral("-l");
            ASSERT_EQ(signtest::Run(QStringLiteral("minisign"), arguments, environment), 0);
            QString error;
            TSigningSetup tool;
            tool.Keys.push_back(*LoadPublicKey(pub, error));
            const TVerification verification = VerifyList(list, {}, tool).Verification;
            EXPECT_TRUE(verification.Authentic());
            // A trusted comment with no timestamp field is reported as given.
            EXPECT_EQ(verification.Decisive()->Comment, QStringLiteral("release 1.0"));
        }
    }
    // Placed last so that either tool alone still runs its part; the skip only marks the test when
    // neither was found.
    if (!signtest::HaveProgram("signify-openbsd") && !signtest::HaveProgram("minisign"))
        GTEST_SKIP() << "neither signify-openbsd nor minisign is installed";
}

// ---- the readers of the formats --------------------------------------------------------------------

TEST(SignatureForms, MalformedFilesAreRefused)
{
    const TEdKey key;
    const QByteArray good = key.Minisign("m", true, "c");
    QString error;
    // The untouched signature must parse first, so each refusal below is caused by its edit alone;
    // lines are the untrusted comment, signature, trusted comment and global signature.
    ASSERT_TRUE(ParseMinisign(good, error));
    const QList<QByteArray> lines = good.split('\n');
    const QByteArray refused[] = {
        "",
        "untrusted comment: x\n",
        lines[0] + "\n" + lines[1] + "\n",                                         // no trusted comment
        lines[0] + "\n" + lines[1] + "\ntrusted comment: c\n",                     // no global signature
        lines[0] + "\n" + lines[1].left(20) + "\ntrusted comment: c\n" + lines[3], // short signature line
        lines[0] + "\nXX" + lines[1].mid(2) + "\n" + lines[2] + "\n" + lines[3],   // not base64 of Ed/ED
        lines[0] + "\n" + lines[1] + "\ntrusted comment: " + QByteArray(5000, 'c') + "\n" + lines[3],
    };
    for (const QByteArray& bytes : refused) {
        SCOPED_TRACE(bytes.left(60).toStdString());
        EXPECT_FALSE(ParseMinisign(bytes, error));
        EXPECT_FALSE(error.isEmpty());
    }
    // A key line far too short is refused even with its comment line present.
    EXPECT_FALSE(ParsePublicKey("untrusted comment: x\nRWQ=\n", error));
    // The base64 key line alone, without its untrusted comment, is accepted.
    EXPECT_TRUE(ParsePublicKey(key.PublicKeyFile().split('\n')[1], error)); // the key line alone
    // A signify file whose signature line is not the expected length is refused.
    EXPECT_FALSE(ParseSignify("untrusted comment: x\n" + QByteArray(200, 'A') + "\n", error));
}

TEST(SignatureForms, ClearSignedSplitting)
{
    // Lines: 1 before, 2 header with a CRLF ending, 3 Hash, 4 blank, 5 dash-escaped, 6 plain, 7
    // signature header, 8 blank, 9 abc, 10 end, 11 blank, 12 after.
    const QByteArray text = "before\n"
                            "-----BEGIN PGP SIGNED MESSAGE-----\r\n"
                            "Hash: SHA256\n"
                            "\n"
                            "- -dash escaped\n"
                            "plain\n"
                            "-----BEGIN PGP SIGNATURE-----\n"
                            "\n"
                            "abc\n"
                            "-----END PGP SIGNATURE-----\n"
                            "\n"
                            "after\n";
    QString error;
    const auto split = SplitClearSigned(text, error);
    ASSERT_TRUE(split) << error.toStdString();
    // The "- " escape is removed and the newline before the signature header is not part of the
    // signed text.
    EXPECT_EQ(split->Text, QByteArray("-dash escaped\nplain"));
    EXPECT_TRUE(split->Block.startsWith("-----BEGIN PGP SIGNED MESSAGE-----"));
    EXPECT_TRUE(split->Block.endsWith("-----END PGP SIGNATURE-----\n"));
    ASSERT_EQ(split->Outside.size(), 2u);
    EXPECT_EQ(split->Outside[0].First, 1);
    EXPECT_EQ(split->Outside[1].First, 12);
    // Cut before the armour's body the block has no end line, and a text with no header has no
    // block; both are refused.
    EXPECT_FALSE(SplitClearSigned(text.left(text.indexOf("abc")), error));
    EXPECT_FALSE(SplitClearSigned("plain list\n", error));
}

TEST(SignatureReports, WordsAndJson)
{
    TSignatureReport good;
    good.Status = TSignatureStatus::Good;
    good.Format = TSignatureFormat::OpenPgp;
    good.Signer = QStringLiteral("Ubuntu CD Image Automatic Signing Key (2012) <cdimage@ubuntu.com>");
    good.Fingerprint = QStringLiteral("843938DF228D22F7B3742BC0D94AA3F0EFE21092");
    good.Created = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    good.Trusted = true;
    EXPECT_EQ(ReportText(good), QStringLiteral("good, by Ubuntu CD Image Automatic Signing Key (2012) "
                                               "<cdimage@ubuntu.com>, key 843938DF228D22F7B3742BC0D94AA3F0EFE21092, "
                                               "made 2023-11-14T22:13:20Z (trusted)"));
    // minisign's trusted comment is shown beyond the timestamp the date already gives.
    TSignatureReport minisigned = good;
    minisigned.Format = TSignatureFormat::Minisign;
    minisigned.Signer = QStringLiteral("project.pub");
    minisigned.Fingerprint = QStringLiteral("A76B8C3AF999AB45");
    // A comment of only a timestamp adds nothing, since the date shows it; the timestamp field is
    // dropped from longer comments and tabs become spaces; other comments are shown whole.
    for (const auto& [comment, shown] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("timestamp:1700000000"), QString()},
             {QStringLiteral("timestamp:1700000000\tfile:SHA256SUMS\thashed"),
              QStringLiteral(", trusted comment \"file:SHA256SUMS hashed\"")},
             {QStringLiteral("release 1.0"), QStringLiteral(", trusted comment \"release 1.0\"")}}) {
        minisigned.Comment = comment;
        EXPECT_EQ(ReportText(minisigned), QStringLiteral("good, by project.pub, key A76B8C3AF999AB45, made "
                                                         "2023-11-14T22:13:20Z") +
                                              shown + QStringLiteral(" (trusted)"))
            << comment.toStdString();
    }
    const QJsonObject json = ReportJson(good);
    EXPECT_EQ(json.value("status").toString(), QStringLiteral("good"));
    EXPECT_EQ(json.value("format").toString(), QStringLiteral("openpgp"));
    EXPECT_EQ(json.value("trusted").toBool(), true);
    EXPECT_EQ(json.value("created").toString(), QStringLiteral("2023-11-14T22:13:20Z"));

    // With no signature found the text names every file looked for, in order.
    TVerification none;
    none.LookedFor = QStringList{QStringLiteral("L.gpg"), QStringLiteral("L.asc")};
    EXPECT_EQ(VerificationText(none), QStringLiteral("none found (looked for L.gpg, L.asc)"));
    EXPECT_EQ(VerificationJson(none).value("status").toString(), QStringLiteral("none"));

    // A bad signature stands for all, beside a good one.
    TSignatureReport bad = good;
    bad.Status = TSignatureStatus::Bad;
    // Any bad signature makes the whole verification bad, even beside a good one.
    const TVerification both{{good, bad}, {}, {}};
    EXPECT_EQ(both.Status(), TSignatureStatus::Bad);

    // A leading 0x and the spaces of the grouped form are removed; anything shorter than a full
    // fingerprint gives an empty string.
    EXPECT_EQ(NormalFingerprint(QStringLiteral("0x8439 38DF 228D 22F7 B374  2BC0 D94A A3F0 EFE2 1092")),
              good.Fingerprint);
    EXPECT_TRUE(NormalFingerprint(QStringLiteral("8439 38DF")).isEmpty());
}

} // namespace
