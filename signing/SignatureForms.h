// Readers of the signature formats that come beside downloads: OpenPGP's clear-signed text, signify's
// and minisign's signature and public key files. Each is bounded: a signature or key file is small,
// and anything longer than its form allows is refused, not read on.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace signing {

// A signature or key file is never longer than this (an armoured OpenPGP signature with several
// signatures is a few KiB).
inline constexpr qsizetype MaxSignatureFileBytes = 256 * 1024;

enum class TSignatureKind { Unknown, OpenPgpBinary, OpenPgpArmoured, ClearSigned, Signify, Minisign };

// What a signature file holds, by its first bytes: "untrusted comment:" (signify, or minisign when a
// "trusted comment:" line follows its signature line), "-----BEGIN PGP SIGNED MESSAGE-----",
// "-----BEGIN PGP SIGNATURE-----", or an OpenPGP packet.
TSignatureKind SniffSignature(QByteArrayView Bytes);

struct TLineSpan {
    qint64 First = 0; // 1-based line numbers in the file
    qint64 Last = 0;
};

// An Ed25519 public key as signify and minisign keep it: "untrusted comment: ..." and base64 of
// "Ed", the 8-byte key number and the 32-byte key.
struct TEd25519PublicKey {
    QByteArray KeyNumber; // 8 bytes
    QByteArray Key;       // 32 bytes
    QString Comment;      // the untrusted comment
    QString Name;         // the key file's name, for the reports
};
std::optional<TEd25519PublicKey> ParsePublicKey(QByteArrayView Text, QString& Error);

// A signify signature: the comment line, base64 of "Ed", the key number and the 64-byte signature,
// and in the embedded form (signify -e) the signed message after it.
struct TSignifySignature {
    QByteArray KeyNumber;
    QByteArray Signature;
    QString Comment;
    qsizetype MessageStart = 0; // where the embedded message starts in the bytes read
};
std::optional<TSignifySignature> ParseSignify(QByteArrayView Bytes, QString& Error);

// Where signify's embedded form starts in Bytes: the first "untrusted comment:" line, at the start or
// after other lines, that a signify signature line follows; -1 when there is none.
qsizetype FindSignifyHeader(QByteArrayView Bytes);

// The lines of Bytes that are not blank, as spans of 1-based line numbers.
std::vector<TLineSpan> TextSpans(QByteArrayView Bytes);

// A minisign signature: "Ed" (the file signed as it is) or "ED" (its BLAKE2b-512 signed), the key
// ID and the signature, then "trusted comment: ..." and the global signature over the signature
// and that comment.
struct TMinisignSignature {
    bool Prehashed = false;
    QByteArray KeyNumber;
    QByteArray Signature;
    QByteArray TrustedComment; // as written, without "trusted comment: "
    QByteArray GlobalSignature;
};
std::optional<TMinisignSignature> ParseMinisign(QByteArrayView Bytes, QString& Error);

// A key number as minisign shows it: the 8 bytes read as a little-endian number, 16 hex digits.
QString KeyIdText(const QByteArray& KeyNumber);

// A clear-signed text split where OpenPGP's cleartext framework splits it: the block from
// "-----BEGIN PGP SIGNED MESSAGE-----" to "-----END PGP SIGNATURE-----" (what gpg is handed), the
// signed text with its dash escapes undone, and the lines outside the block (which nothing signs).
struct TClearSigned {
    QByteArray Block;
    QByteArray Text;
    std::vector<TLineSpan> Outside; // lines that are not blank
};
// Nothing when Bytes holds no complete block (Error says what is missing). Only the first block
// counts: a second one is outside.
std::optional<TClearSigned> SplitClearSigned(QByteArrayView Bytes, QString& Error);

// Whether Bytes (the head of a file) holds a clear-signed block's first line anywhere in it.
bool HasClearSignedHeader(QByteArrayView Bytes);

// The lines of a list in memory as the list reader gives them: a UTF-8 mark skipped, UTF-16 turned
// into UTF-8, lines at LF with the CR of a CR LF dropped.
std::vector<QByteArray> SplitLines(QByteArrayView Bytes);

} // namespace signing
