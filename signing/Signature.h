// What a signature check found: one report per signature, and the words and JSON both programs
// show for it. Plain data: the checks themselves are in SignatureCheck.h.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace signing {

enum class TSignatureStatus { Good, Bad, UnknownKey, Expired, Revoked, None, Error };
enum class TSignatureFormat { Unknown, OpenPgp, Signify, Minisign };

struct TSignatureReport {
    TSignatureStatus Status = TSignatureStatus::None;
    TSignatureFormat Format = TSignatureFormat::Unknown;
    QString SignatureFile; // where the signature was read from
    QString Signer;        // OpenPGP: the key's user ID; signify and minisign: the key file's name
    // OpenPGP: the primary key's fingerprint (40 hex digits for a v4 key), or the issuer's from the
    // signature when the key is not in the keyring; signify and minisign: the key ID (16 hex
    // digits, as minisign shows it). Upper case, no blanks.
    QString Fingerprint;
    QDateTime Created; // invalid when the format does not say
    bool Trusted = false;
    QString TrustNote; // why a good signature's key is not trusted
    QString Comment;   // minisign: the trusted comment, covered by the signature
    QString Error;     // Error: what went wrong
};

struct TVerification {
    std::vector<TSignatureReport> Signatures; // every signature found, in the order looked at
    QStringList LookedFor;                    // where signatures were looked for (said when none was found)
    QStringList Warnings;                     // e.g. lines outside the signed part, never checked
    qint64 UnsignedLines = 0;                 // lines of a signed list outside its signed part

    // The report that stands for all: a BAD one first (a bad signature beside a good one still
    // means something was changed), then good and trusted, good, and the rest in order.
    // Null when no signature was found.
    const TSignatureReport* Decisive() const;
    TSignatureStatus Status() const;
    // The signed content is what its signer signed and the signer is trusted.
    bool Authentic() const;
    // The signature does not fit the content: it was changed after it was signed.
    bool NotAuthentic() const { return Status() == TSignatureStatus::Bad; }
    // What --require-signature asks: a good signature by a trusted signer.
    bool Passes() const { return Authentic(); }
};

// "good", "bad", "unknown-key", "expired", "revoked", "none", "error".
QString StatusName(TSignatureStatus Status);
// "openpgp", "signify", "minisign"; empty when unknown.
QString FormatName(TSignatureFormat Format);
// ISO 8601 in UTC ("2026-12-17T08:00:00Z"); empty when invalid.
QString DateText(const QDateTime& Date);

// "good, by USER-ID, key FPR, made DATE (trusted)", "BAD, ...", "unknown key FPR", ...: what follows
// "LIST: signature: ".
QString ReportText(const TSignatureReport& Report);
// The same for a whole verification: the decisive report, or "none found (looked for ...)".
QString VerificationText(const TVerification& Verification);
// status, format, signer, fingerprint, trusted, created (and comment, error, file when known).
QJsonObject ReportJson(const TSignatureReport& Report);
QJsonObject VerificationJson(const TVerification& Verification);

// A fingerprint as the user may type it ("0x", blanks, lower case) in the form reports use;
// empty when it is not 16, 32 or 40 (or 64) hex digits.
QString NormalFingerprint(const QString& Text);

} // namespace signing
