// OpenPGP signatures checked by GnuPG through GPGME, against the user's keyring and read-only:
// offline (no key server, no key fetched on its own), no key imported, no trust changed.
#pragma once

#include "Signature.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace signing {

struct TGnupgSetup {
    QString Program; // the gpg to run; empty: GPGME's own choice
    QString Home;    // the keyring's folder; empty: $GNUPGHOME, else ~/.gnupg (gpg's own choice)
};

// What a signature covers: bytes in memory, or a file read as it streams (Fd >= 0).
struct TSignedData {
    QByteArrayView Bytes;
    int Fd = -1;
};

// Checks a detached signature (binary or armoured) of Data. Pinned: fingerprints (as
// NormalFingerprint gives them) whose good signatures count as trusted whatever the keyring says.
// A failure of GPGME or gpg gives one report with status Error.
std::vector<TSignatureReport> VerifyOpenPgpDetached(const TGnupgSetup& Setup, QByteArrayView Signature,
                                                    const TSignedData& Data, const QStringList& Pinned);

// Checks a clear-signed block; Plain receives the text gpg found signed (empty when gpg failed).
std::vector<TSignatureReport> VerifyOpenPgpClearSigned(const TGnupgSetup& Setup, QByteArrayView Block,
                                                       const QStringList& Pinned, QByteArray& Plain);

} // namespace signing
