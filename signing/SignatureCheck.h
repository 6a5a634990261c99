// Where signatures are looked for beside a checksum list or a data file, and the check of each:
// OpenPGP through GnuPG, signify and minisign with the keys the user chose. A list that carries
// its signature (clear-signed, signify's embedded form) gives only its signed part to be checked.
#pragma once

#include "OpenPgp.h"
#include "Signature.h"
#include "SignatureForms.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace signing {

// A signed list or a file signed by signify or minisign's legacy form is read into memory to be
// checked (Ed25519 signs a message whole, and a list is checked from the very bytes its signature
// was checked against); beyond this size it is refused.
inline constexpr qint64 MaxSignedBytes = qint64(512) << 20;

// What a check trusts besides the keyring.
struct TSigningSetup {
    TGnupgSetup Gnupg;
    QStringList Pinned;                  // OpenPGP fingerprints, as NormalFingerprint gives them
    std::vector<TEd25519PublicKey> Keys; // signify and minisign keys the user gave or keeps
};

// The folder of the user's trusted signify and minisign keys: $XDG_CONFIG_HOME/tessaly/trusted-keys,
// else ~/.config/tessaly/trusted-keys.
QString TrustedKeysFolder();
// A public key file; nothing when it cannot be read or is no key (Error says why).
std::optional<TEd25519PublicKey> LoadPublicKey(const QString& File, QString& Error);
// Every key file in Folder (none when it is not there); files that are no key are passed over.
std::vector<TEd25519PublicKey> LoadKeyFolder(const QString& Folder);

// The signature files looked for beside a list: L.gpg, L.asc, L.sig, L.sign, L.minisig.
QStringList ListSignatureNames(const QString& ListFile);
// ... and beside a data file: F.sig, F.asc, F.gpg, F.minisig.
QStringList FileSignatureNames(const QString& DataFile);

struct TSignedList {
    TVerification Verification;
    // The lines to check when the list was read here: its signed part, or all of it when the
    // signature is beside it. Nothing when no signature was found: the list is read as usual.
    std::optional<std::vector<QByteArray>> Lines;
};

// Checks the signatures of ListFile: the one named by Signature when given, else those beside it
// and the one it carries. Standard input is not looked at.
TSignedList VerifyList(const QString& ListFile, const QString& Signature, const TSigningSetup& Setup);

// Checks the signatures beside a data file (or the one named by Signature), streaming the file
// where the format allows.
TVerification VerifyDataFile(const QString& DataFile, const QString& Signature, const TSigningSetup& Setup);

// Checks one signature (SignatureBytes, read from SignatureFile) against Data.
std::vector<TSignatureReport> VerifySignature(const QString& SignatureFile, QByteArrayView SignatureBytes,
                                              const TSignedData& Data, const TSigningSetup& Setup);

} // namespace signing
