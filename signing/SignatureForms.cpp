// Reading clear-signed text and signify's and minisign's files, each within the bounds of its form.
#include "SignatureForms.h"

#include "ByteOrderMark.h"

#include <QStringDecoder>

namespace signing {

namespace {

constexpr QByteArrayView BeginSigned = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr QByteArrayView BeginSignature = "-----BEGIN PGP SIGNATURE-----";
constexpr QByteArrayView EndSignature = "-----END PGP SIGNATURE-----";
// Both tools begin their files with this prefix; minisign is told from signify only by a line
// starting with the trusted prefix that comes third.
constexpr QByteArrayView Untrusted = "untrusted comment: ";
constexpr QByteArrayView Trusted = "trusted comment: ";

// A comment line of either tool is short; base64 of a key or signature line is shorter still.
constexpr qsizetype MaxCommentLine = 1024;
// The longest line read here is base64 of 74 bytes, which is 100 characters. A 42-byte key is 56
// characters and a 64-byte global signature is 88, so any longer line is refused before it is
// decoded.
constexpr qsizetype MaxBase64Line = 128;

// Walks lines: each without its LF and the CR before it, with where the next one starts.
class TLines {
public:
    // Only views Bytes, so the bytes must outlive the walker. The line and its start are views and
    // offsets into those same bytes.
    explicit TLines(QByteArrayView Bytes)
        : fBytes(Bytes)
    {
    }
    bool Next(QByteArrayView& Line)
    {
        // Empty input gives no line, and a final LF gives no empty line after it. For example,
        // "a\n" gives just "a" (fPos becomes 2, the size), while "a\nb" gives "a" and then "b".
        if (fPos >= fBytes.size()) return false;
        const qsizetype lf = fBytes.indexOf('\n', fPos);
        const qsizetype end = lf < 0 ? fBytes.size() : lf;
        Line = fBytes.sliced(fPos, end - fPos);
        // Only one CR is taken off, so "x\r\r\n" gives "x\r". TrimmedEnd removes any that remain
        // where blanks matter.
        if (Line.endsWith('\r')) Line.chop(1);
        // The start is kept so that SplitClearSigned can slice its block from the header line's
        // first byte.
        fStart = fPos;
        fPos = lf < 0 ? fBytes.size() : lf + 1;
        // Numbers are 1-based: after the first successful Next, Number() is 1.
        ++fNumber;
        return true;
    }
    qsizetype Start() const { return fStart; } // of the line Next gave last
    qsizetype Pos() const { return fPos; }     // after it
    qint64 Number() const { return fNumber; }

private:
    QByteArrayView fBytes;
    qsizetype fPos = 0;
    qsizetype fStart = 0;
    qint64 fNumber = 0;
};

// Strips only from the end, so a line with leading spaces or tabs before text is not blank.
QByteArrayView TrimmedEnd(QByteArrayView Line)
{
    while (!Line.isEmpty() && (Line.back() == ' ' || Line.back() == '\t' || Line.back() == '\r'))
        Line.chop(1);
    return Line;
}

bool IsBlank(QByteArrayView Line)
{
    return TrimmedEnd(Line).isEmpty();
}

// Strict base64 of exactly Size bytes.
std::optional<QByteArray> Base64Of(QByteArrayView Line, qsizetype Size)
{
    Line = TrimmedEnd(Line);
    // Trailing spaces, tabs and CRs are allowed after the base64; an empty or over-long line fails
    // before decoding.
    if (Line.isEmpty() || Line.size() > MaxBase64Line) return std::nullopt;
    // Any character outside the base64 alphabet fails the decode instead of being skipped. The
    // exact size check then rejects well-formed base64 of the wrong length, e.g. 41 or 43 bytes
    // where a key needs 42.
    const auto decoded = QByteArray::fromBase64Encoding(Line.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != Size) return std::nullopt;
    return decoded.decoded;
}

// A file longer than any of its form is refused before it is read.
bool TooLong(QByteArrayView Bytes, const char* What, QString& Error)
{
    // A file of exactly MaxSignatureFileBytes is still accepted; Error is set only on refusal.
    if (Bytes.size() <= MaxSignatureFileBytes) return false;
    Error = QStringLiteral("too long for %1").arg(QLatin1String(What));
    return true;
}

// The comment after Prefix on a line of at most MaxCommentLine bytes.
std::optional<QByteArrayView> CommentAfter(QByteArrayView Line, QByteArrayView Prefix)
{
    // The length limit counts the prefix too; the comment returned is a view into Line.
    if (!Line.startsWith(Prefix) || Line.size() > MaxCommentLine) return std::nullopt;
    return Line.sliced(Prefix.size());
}

} // namespace

TSignatureKind SniffSignature(QByteArrayView Bytes)
{
    // Up to three lines are read, and only the third (i == 2) is tested. A file with fewer than
    // three lines, or whose third line lacks the prefix, is taken as signify.
    if (Bytes.startsWith(Untrusted)) {
        TLines lines(Bytes);
        QByteArrayView line;
        for (int i = 0; i < 3 && lines.Next(line); ++i)
            if (i == 2 && line.startsWith(Trusted)) return TSignatureKind::Minisign;
        return TSignatureKind::Signify;
    }
    // Tested before blanks are skipped: a first byte with its top bit set is taken as a binary
    // packet, as every OpenPGP packet tag has that bit set.
    if (!Bytes.isEmpty() && (static_cast<unsigned char>(Bytes.front()) & 0x80)) return TSignatureKind::OpenPgpBinary;
    // Armour may follow blank lines.
    qsizetype start = 0;
    // Only LF, CR and space are skipped; a tab or a byte-order mark before the armour gives
    // Unknown.
    while (start < Bytes.size() && (Bytes[start] == '\n' || Bytes[start] == '\r' || Bytes[start] == ' '))
        ++start;
    const QByteArrayView text = Bytes.sliced(start);
    if (text.startsWith(BeginSigned)) return TSignatureKind::ClearSigned;
    if (text.startsWith(BeginSignature)) return TSignatureKind::OpenPgpArmoured;
    return TSignatureKind::Unknown;
}

std::optional<TEd25519PublicKey> ParsePublicKey(QByteArrayView Text, QString& Error)
{
    if (TooLong(Text, "a public key", Error)) return std::nullopt;
    TLines lines(Text);
    QByteArrayView line;
    TEd25519PublicKey key;
    if (!lines.Next(line)) {
        Error = QStringLiteral("empty");
        return std::nullopt;
    }
    // The comment line is optional: minisign's -P takes the key line alone.
    if (const auto comment = CommentAfter(line, Untrusted)) {
        key.Comment = QString::fromUtf8(*comment);
        // A comment line with nothing after it leaves an empty line, so Base64Of fails and the
        // "not a key" error is given.
        if (!lines.Next(line)) line = {};
    }
    // 42 bytes are "Ed" (2), the key number (8) and the key (32); the offsets below follow that
    // layout.
    const auto raw = Base64Of(line, 42);
    if (!raw || !raw->startsWith("Ed")) {
        Error = QStringLiteral("not a signify or minisign public key");
        return std::nullopt;
    }
    key.KeyNumber = raw->mid(2, 8);
    key.Key = raw->mid(10, 32);
    return key;
}

// Unlike ParsePublicKey and ParseMinisign, there is no length check here: in the embedded form the
// bytes after the signature line are the message.
std::optional<TSignifySignature> ParseSignify(QByteArrayView Bytes, QString& Error)
{
    TLines lines(Bytes);
    QByteArrayView line;
    TSignifySignature signature;
    const auto comment = lines.Next(line) ? CommentAfter(line, Untrusted) : std::nullopt;
    if (!comment) {
        Error = QStringLiteral("no \"untrusted comment:\" line");
        return std::nullopt;
    }
    signature.Comment = QString::fromUtf8(*comment);
    // 74 bytes are "Ed" (2), the key number (8) and the signature (64).
    const auto raw = lines.Next(line) ? Base64Of(line, 74) : std::nullopt;
    if (!raw || !raw->startsWith("Ed")) {
        Error = QStringLiteral("no signify signature line");
        return std::nullopt;
    }
    signature.KeyNumber = raw->mid(2, 8);
    signature.Signature = raw->mid(10, 64);
    // Pos() is the offset just past the signature line's LF, where an embedded message begins. For
    // a detached file this is at or near the end.
    signature.MessageStart = lines.Pos();
    return signature;
}

qsizetype FindSignifyHeader(QByteArrayView Bytes)
{
    QString error;
    // Each occurrence is tried in turn; searching from at + 1 moves past the current match even
    // when it fails.
    for (qsizetype at = Bytes.indexOf(Untrusted); at >= 0; at = Bytes.indexOf(Untrusted, at + 1)) {
        // A match in the middle of a line is not a header.
        if (at > 0 && Bytes[at - 1] != '\n') continue;
        const QByteArrayView rest = Bytes.sliced(at);
        // The sniff turns away a minisign file whose third line is a trusted comment. The parse
        // requires a valid signature line after the comment; its error text is discarded.
        if (SniffSignature(rest) == TSignatureKind::Signify && ParseSignify(rest, error)) return at;
    }
    return -1;
}

std::vector<TLineSpan> TextSpans(QByteArrayView Bytes)
{
    std::vector<TLineSpan> spans;
    TLines lines(Bytes);
    QByteArrayView line;
    while (lines.Next(line)) {
        if (IsBlank(line)) continue;
        if (!spans.empty() && spans.back().Last == lines.Number() - 1)
            spans.back().Last = lines.Number();
        else
            spans.push_back({lines.Number(), lines.Number()});
    }
    return spans;
}

std::optional<TMinisignSignature> ParseMinisign(QByteArrayView Bytes, QString& Error)
{
    if (TooLong(Bytes, "a minisign signature", Error)) return std::nullopt;
    TLines lines(Bytes);
    QByteArrayView line;
    TMinisignSignature signature;
    // The untrusted comment is only checked for, not kept.
    if (!lines.Next(line) || !CommentAfter(line, Untrusted)) {
        Error = QStringLiteral("no \"untrusted comment:\" line");
        return std::nullopt;
    }
    const auto raw = lines.Next(line) ? Base64Of(line, 74) : std::nullopt;
    if (!raw || !(raw->startsWith("Ed") || raw->startsWith("ED"))) {
        Error = QStringLiteral("no minisign signature line");
        return std::nullopt;
    }
    // "ED" marks the prehashed form; any other two-byte prefix was already refused.
    signature.Prehashed = raw->startsWith("ED");
    signature.KeyNumber = raw->mid(2, 8);
    signature.Signature = raw->mid(10, 64);
    // The trusted comment is signed byte for byte: only the line end is taken off.
    QByteArrayView comment;
    // Not trimmed: trailing spaces are part of the signed comment, and TLines has already removed
    // the line end.
    if (!lines.Next(comment) || !comment.startsWith(Trusted) || comment.size() > MaxCommentLine) {
        Error = QStringLiteral("no \"trusted comment:\" line");
        return std::nullopt;
    }
    signature.TrustedComment = comment.sliced(Trusted.size()).toByteArray();
    // The global signature is 64 bytes with no prefix.
    const auto global = lines.Next(line) ? Base64Of(line, 64) : std::nullopt;
    if (!global) {
        Error = QStringLiteral("no global signature after the trusted comment");
        return std::nullopt;
    }
    signature.GlobalSignature = *global;
    return signature;
}

// Reversing the bytes prints the little-endian number most significant first. For example, bytes
// 01 02 03 04 05 06 07 08 give "0807060504030201".
QString KeyIdText(const QByteArray& KeyNumber)
{
    QByteArray reversed;
    for (auto it = KeyNumber.crbegin(); it != KeyNumber.crend(); ++it)
        reversed += *it;
    return QString::fromLatin1(reversed.toHex()).toUpper();
}

bool HasClearSignedHeader(QByteArrayView Bytes)
{
    // Like FindSignifyHeader, a match counts only at the very start or right after an LF.
    for (qsizetype at = Bytes.indexOf(BeginSigned); at >= 0; at = Bytes.indexOf(BeginSigned, at + 1))
        if (at == 0 || Bytes[at - 1] == '\n') return true;
    return false;
}

std::optional<TClearSigned> SplitClearSigned(QByteArrayView Bytes, QString& Error)
{
    // The states advance Before, Headers (at BEGIN SIGNED), Text (at the first blank line),
    // Signature (at BEGIN SIGNATURE) and After (at END SIGNATURE). Only reaching After succeeds.
    enum { Before, Headers, Text, Signature, After } state = Before;
    TClearSigned result;
    qsizetype blockStart = 0;
    bool firstText = true;
    TLines lines(Bytes);
    QByteArrayView line;
    // Merges the number into the last span when it directly follows it, as TextSpans does.
    const auto outside = [&](qint64 number) {
        if (!result.Outside.empty() && result.Outside.back().Last == number - 1)
            result.Outside.back().Last = number;
        else
            result.Outside.push_back({number, number});
    };
    while (lines.Next(line)) {
        const QByteArrayView trimmed = TrimmedEnd(line);
        switch (state) {
        case Before:
            // Compared after trailing blanks are trimmed, so "-----BEGIN PGP SIGNED MESSAGE----- "
            // still opens the block.
            if (trimmed == BeginSigned) {
                state = Headers;
                // The block begins at the header line's first byte, so lines before it are left
                // out of what gpg receives.
                blockStart = lines.Start();
            } else if (!IsBlank(line)) {
                outside(lines.Number());
            }
            break;
        case Headers:
            // "Hash: SHA256" and the like up to the blank line that starts the text.
            if (IsBlank(line)) state = Text;
            break;
        case Text:
            if (trimmed == BeginSignature) {
                state = Signature;
                break;
            }
            // Lines are joined by LF with no final LF. A CR LF text comes out with LF alone, as
            // TLines drops the CR.
            if (!firstText) result.Text += '\n';
            firstText = false;
            // Undoes dash escaping: "- -----X" becomes "-----X". A line starting "-" without a
            // following space is kept as it is.
            result.Text += line.startsWith("- ") ? line.sliced(2) : line;
            break;
        case Signature:
            if (trimmed == EndSignature) {
                state = After;
                // Pos() is past the END line's LF, so the block includes that line ending.
                result.Block = Bytes.sliced(blockStart, lines.Pos() - blockStart).toByteArray();
            }
            break;
        case After:
            // Once in After, any further non-blank line, including a second BEGIN line, is
            // recorded as outside.
            if (!IsBlank(line)) outside(lines.Number());
            break;
        }
    }
    // Ending in Headers or Text both give "has no signature".
    if (state != After) {
        Error = state == Before      ? QStringLiteral("no clear-signed block")
                : state == Signature ? QStringLiteral("the signature block has no end (truncated armour)")
                                     : QStringLiteral("the clear-signed block has no signature");
        return std::nullopt;
    }
    return result;
}

std::vector<QByteArray> SplitLines(QByteArrayView Bytes)
{
    const TSniffedByteOrderMark bom = SniffByteOrderMark(std::string_view(Bytes.data(), std::size_t(Bytes.size())));
    QByteArray converted;
    if (bom.Mark == TByteOrderMark::Utf16LE || bom.Mark == TByteOrderMark::Utf16BE) {
        QStringDecoder decoder(bom.Mark == TByteOrderMark::Utf16LE ? QStringConverter::Utf16LE
                                                                   : QStringConverter::Utf16BE);
        // UTF-16 is decoded after its mark and re-encoded as UTF-8, so the line splitting below
        // works on LF bytes either way.
        converted = QString(decoder.decode(Bytes.sliced(qsizetype(bom.Size)))).toUtf8();
        // Bytes now views converted, which stays alive until the lines are copied out below.
        Bytes = converted;
    } else {
        // For any other result, only bom.Size bytes are skipped; no conversion is done.
        Bytes = Bytes.sliced(qsizetype(bom.Size));
    }
    std::vector<QByteArray> result;
    TLines lines(Bytes);
    QByteArrayView line;
    while (lines.Next(line))
        result.push_back(line.toByteArray());
    return result;
}

} // namespace signing
