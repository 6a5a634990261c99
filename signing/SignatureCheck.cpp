// Looking for signatures, reading what they sign, and handing each to its format's check.
#include "SignatureCheck.h"

#include "Ed25519.h"
#include "FileNames.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace signing {

namespace {

// Closes a descriptor when it goes.
class TFd {
public:
    // A negative descriptor, as a failed open gives, is held but never closed.
    explicit TFd(int Fd)
        : fFd(Fd)
    {
    }
    ~TFd()
    {
        if (fFd >= 0) ::close(fFd);
    }
    // Not copyable, so each descriptor is closed exactly once.
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fFd; }

private:
    int fFd;
};

// Reads from Fd to its end; false when it is longer than Max or a read fails (Error says why).
bool ReadAll(int Fd, qint64 Max, QByteArray& Bytes, QString& Error)
{
    // On failure Bytes keeps what was read before the error or before the limit.
    Bytes.clear();
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(Fd, block, sizeof block);
        // A read cut short by a signal is simply retried.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            Error = filenames::ErrorText(errno);
            return false;
        }
        if (got == 0) return true;
        // The limit is checked before appending, so Bytes never exceeds Max and a file of exactly
        // Max bytes passes; for example, with Max 10, 8 bytes held and 3 more read, 11 > 10 fails.
        if (Bytes.size() + got > Max) {
            Error = QStringLiteral("longer than %1 bytes").arg(Max);
            return false;
        }
        Bytes.append(block, got);
    }
}

bool ReadFile(const QString& Path, qint64 Max, QByteArray& Bytes, QString& Error)
{
    // errno is read right after the failed open, before any other call can change it.
    const TFd file(filenames::Open(Path, O_RDONLY));
    if (file.Get() < 0) {
        Error = filenames::ErrorText(errno);
        return false;
    }
    return ReadAll(file.Get(), Max, Bytes, Error);
}

TSignatureReport Failure(TSignatureFormat Format, const QString& Text)
{
    TSignatureReport report;
    report.Status = TSignatureStatus::Error;
    report.Format = Format;
    report.Error = Text;
    return report;
}

const TEd25519PublicKey* KeyFor(const TSigningSetup& Setup, const QByteArray& KeyNumber)
{
    // The first key with that number wins, so an earlier entry in Setup.Keys shadows any later
    // duplicate.
    for (const TEd25519PublicKey& key : Setup.Keys)
        if (key.KeyNumber == KeyNumber) return &key;
    return nullptr;
}

// A report for a signify or minisign signature by KeyNumber: unknown key, or the key's particulars.
TSignatureReport Ed25519Report(TSignatureFormat Format, const QByteArray& KeyNumber, const TEd25519PublicKey* Key)
{
    TSignatureReport report;
    report.Format = Format;
    // The key ID is set even for an unknown key so the report can name it; Status stays None for a
    // known key until the caller sets Good or Bad.
    report.Fingerprint = KeyIdText(KeyNumber);
    if (!Key) {
        report.Status = TSignatureStatus::UnknownKey;
        return report;
    }
    report.Signer = Key->Name;
    // A key the user gave or keeps is one the user chose.
    report.Trusted = true;
    return report;
}

// The message of a signature that needs it whole: the bytes in memory, or the file read now.
bool WholeMessage(const TSignedData& Data, QByteArray& Owned, QByteArrayView& Message, QString& Error)
{
    // Bytes in memory are viewed without copying; a descriptor is read from its current position
    // to the end, at most MaxSignedBytes, into Owned, which must outlive Message.
    if (Data.Fd < 0) {
        Message = Data.Bytes;
        return true;
    }
    if (!ReadAll(Data.Fd, MaxSignedBytes, Owned, Error)) return false;
    Message = Owned;
    return true;
}

TSignatureReport VerifySignify(QByteArrayView SignatureBytes, const TSignedData& Data, const TSigningSetup& Setup)
{
    QString error;
    // A signature that does not parse gives a Signify Error report carrying the parser's message.
    const auto signature = ParseSignify(SignatureBytes, error);
    if (!signature) return Failure(TSignatureFormat::Signify, error);
    const TEd25519PublicKey* key = KeyFor(Setup, signature->KeyNumber);
    TSignatureReport report = Ed25519Report(TSignatureFormat::Signify, signature->KeyNumber, key);
    // With no matching key the data are never read and the report says UnknownKey.
    if (!key) return report;
    QByteArray owned;
    QByteArrayView message;
    if (!WholeMessage(Data, owned, message, error)) return Failure(TSignatureFormat::Signify, error);
    report.Status =
        Ed25519Verify(key->Key, message, signature->Signature) ? TSignatureStatus::Good : TSignatureStatus::Bad;
    return report;
}

TSignatureReport VerifyMinisign(QByteArrayView SignatureBytes, const TSignedData& Data, const TSigningSetup& Setup)
{
    QString error;
    const auto signature = ParseMinisign(SignatureBytes, error);
    if (!signature) return Failure(TSignatureFormat::Minisign, error);
    const TEd25519PublicKey* key = KeyFor(Setup, signature->KeyNumber);
    TSignatureReport report = Ed25519Report(TSignatureFormat::Minisign, signature->KeyNumber, key);
    if (!key) return report;
    bool good = false;
    // In the pre-hashed form a file is streamed through BLAKE2b-512 in 64 KiB blocks, with no size
    // limit and no whole-file buffer, and the key signs the 64-byte digest rather than the
    // message.
    if (signature->Prehashed) {
        TBlake2b512 hash;
        if (Data.Fd >= 0) {
            char block[65536];
            for (;;) {
                const ssize_t got = ::read(Data.Fd, block, sizeof block);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) return Failure(TSignatureFormat::Minisign, filenames::ErrorText(errno));
                if (got == 0) break;
                hash.Update(QByteArrayView(block, got));
            }
        } else {
            hash.Update(Data.Bytes);
        }
        good = Ed25519Verify(key->Key, hash.Final(), signature->Signature);
    } else {
        QByteArray owned;
        QByteArrayView message;
        if (!WholeMessage(Data, owned, message, error)) return Failure(TSignatureFormat::Minisign, error);
        good = Ed25519Verify(key->Key, message, signature->Signature);
    }
    // The trusted comment is believed only under its own signature, made over both.
    const bool commentGood =
        Ed25519Verify(key->Key, signature->Signature + signature->TrustedComment, signature->GlobalSignature);
    report.Status = good && commentGood ? TSignatureStatus::Good : TSignatureStatus::Bad;
    // Comment and date are taken only when the global signature holds, so an unverified comment
    // never reaches the report.
    if (commentGood) {
        report.Comment = QString::fromUtf8(signature->TrustedComment);
        // The token must stand alone between whitespace or the ends, with 1 to 12 digits; for
        // example "timestamp:1700000000 file:x" gives 1700000000 seconds since the epoch in UTC as
        // the date.
        static const QRegularExpression timestamp(QStringLiteral("(?:^|\\s)timestamp:(\\d{1,12})(?:\\s|$)"));
        if (const auto match = timestamp.match(report.Comment); match.hasMatch())
            report.Created = QDateTime::fromSecsSinceEpoch(match.captured(1).toLongLong(), Qt::UTC);
    }
    return report;
}

// Which embedded form a list has, from a scan of its bytes that keeps only a block in memory.
enum class TEmbedded { None, ClearSigned, Signify };

TEmbedded ScanList(int Fd)
{
    // The last 40 bytes of each window are carried into the next, so a marker split across two
    // reads is still found.
    constexpr qsizetype header = 40; // longer than any marker looked for
    QByteArray carry;
    char block[65536];
    bool first = true;
    for (;;) {
        const ssize_t got = ::read(Fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        // A read error ends the scan like the end of file, giving None unless a marker was already
        // found.
        if (got <= 0) break;
        QByteArray window = carry + QByteArray(block, got);
        if (first) {
            first = false;
            // In the first block a signify header at offset 0 wins; otherwise a clear-signed
            // header is preferred, and a signify header found later in the block comes next.
            const qsizetype signify = FindSignifyHeader(window);
            if (signify == 0) return TEmbedded::Signify;
            if (HasClearSignedHeader(window)) return TEmbedded::ClearSigned;
            if (signify > 0) return TEmbedded::Signify;
        } else {
            // The carried tail starts after a line end or mid-line: only a marker after a line end
            // counts. A signify header found here is confirmed once the list is read whole.
            if (window.contains("\n-----BEGIN PGP SIGNED MESSAGE-----")) return TEmbedded::ClearSigned;
            if (window.contains("\nuntrusted comment: ")) return TEmbedded::Signify;
        }
        // The carry is the tail of the whole window, so it can straddle the previous carry and the
        // new block.
        carry = window.right(header);
    }
    return TEmbedded::None;
}

QString LinesText(const TLineSpan& Span)
{
    return Span.First == Span.Last ? QStringLiteral("line %1").arg(Span.First)
                                   : QStringLiteral("lines %1-%2").arg(Span.First).arg(Span.Last);
}

// Lines beside the signed part: counted, and named in a warning each.
void NoteOutside(TVerification& Verification, const std::vector<TLineSpan>& Spans)
{
    for (const TLineSpan& span : Spans) {
        // Spans are inclusive, so 3 to 7 adds 5 lines.
        Verification.UnsignedLines += span.Last - span.First + 1;
        Verification.Warnings << QStringLiteral("%1 outside the signed part, not checked").arg(LinesText(span));
    }
}

// An unreadable signature file becomes one Error report of unknown format; every report, from any
// branch, is tagged with the signature file and appended in order.
void Verify(TVerification& Into, const QString& SignatureFile, const TSignedData& Data, const TSigningSetup& Setup)
{
    QByteArray bytes;
    QString error;
    std::vector<TSignatureReport> reports;
    if (!ReadFile(SignatureFile, MaxSignatureFileBytes, bytes, error))
        reports.push_back(
            Failure(TSignatureFormat::Unknown, QStringLiteral("cannot read %1: %2").arg(SignatureFile, error)));
    else
        reports = VerifySignature(SignatureFile, bytes, Data, Setup);
    for (TSignatureReport& report : reports) {
        report.SignatureFile = SignatureFile;
        Into.Signatures.push_back(std::move(report));
    }
}

QStringList Existing(const QStringList& Names)
{
    QStringList found;
    // Only regular files are kept, in the order the names were given; missing names, folders and
    // devices are dropped.
    for (const QString& name : Names)
        if (filenames::Stat(name).IsRegular()) found << name;
    return found;
}

QStringList Suffixed(const QString& File, std::initializer_list<const char*> Suffixes)
{
    QStringList names;
    for (const char* suffix : Suffixes)
        names << File + QLatin1String(suffix);
    return names;
}

} // namespace

std::vector<TSignatureReport> VerifySignature(const QString& SignatureFile, QByteArrayView SignatureBytes,
                                              const TSignedData& Data, const TSigningSetup& Setup)
{
    // The format is chosen from the signature's content, not from its file name.
    switch (SniffSignature(SignatureBytes)) {
    case TSignatureKind::OpenPgpBinary:
    case TSignatureKind::OpenPgpArmoured:
        // OpenPGP can give several reports, one per signature in the file; the other formats give
        // exactly one.
        return VerifyOpenPgpDetached(Setup.Gnupg, SignatureBytes, Data, Setup.Pinned);
    case TSignatureKind::Signify:
        return {VerifySignify(SignatureBytes, Data, Setup)};
    case TSignatureKind::Minisign:
        return {VerifyMinisign(SignatureBytes, Data, Setup)};
    // A clear-signed file signs its own text, so it cannot stand for a signature of Data.
    case TSignatureKind::ClearSigned:
        return {
            Failure(TSignatureFormat::OpenPgp,
                    QStringLiteral("%1 is a clear-signed text, not a signature of another file").arg(SignatureFile))};
    case TSignatureKind::Unknown:
        break;
    }
    return {
        Failure(TSignatureFormat::Unknown, QStringLiteral("%1 is not a signature Tessaly reads").arg(SignatureFile))};
}

QString TrustedKeysFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it is set and absolute; otherwise ~/.config is used.
    if (config.isEmpty() || !config.startsWith(QLatin1Char('/')))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/tessaly/trusted-keys");
}

std::optional<TEd25519PublicKey> LoadPublicKey(const QString& File, QString& Error)
{
    QByteArray bytes;
    if (!ReadFile(File, MaxSignatureFileBytes, bytes, Error)) return std::nullopt;
    auto key = ParsePublicKey(bytes, Error);
    // The key is named after the last part of its path; for example "/keys/project.pub" gives
    // "project.pub".
    if (key) key->Name = File.section(QLatin1Char('/'), -1);
    return key;
}

std::vector<TEd25519PublicKey> LoadKeyFolder(const QString& Folder)
{
    std::vector<filenames::TFolderEntry> entries;
    std::vector<TEd25519PublicKey> keys;
    // A folder that cannot be listed gives no keys.
    if (filenames::ListFolder(Folder, entries) != 0) return keys;
    // Sorting by name fixes the order, so KeyFor picks the alphabetically first of two keys with
    // the same number.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    for (const filenames::TFolderEntry& entry : entries) {
        const QString path = Folder + QLatin1Char('/') + entry.Name;
        if (!filenames::Stat(path).IsRegular()) continue;
        QString error;
        // A file that cannot be read or parsed is skipped without a report.
        if (auto key = LoadPublicKey(path, error)) keys.push_back(std::move(*key));
    }
    return keys;
}

QStringList ListSignatureNames(const QString& ListFile)
{
    // The suffix order is the order in which names are looked for and in which LookedFor lists
    // them.
    return Suffixed(ListFile, {".gpg", ".asc", ".sig", ".sign", ".minisig"});
}

QStringList FileSignatureNames(const QString& DataFile)
{
    return Suffixed(DataFile, {".sig", ".asc", ".gpg", ".minisig"});
}

TSignedList VerifyList(const QString& ListFile, const QString& Signature, const TSigningSetup& Setup)
{
    TSignedList result;
    // Standard input gets no scan and no signature check, so result.Lines is left as TSignedList
    // starts it; only a signature that was explicitly asked for adds an Error report.
    if (ListFile == QLatin1String("-") || ListFile == QLatin1String("/dev/stdin")) {
        // Read once as it streams, standard input cannot be both checked and verified.
        if (!Signature.isEmpty())
            result.Verification.Signatures.push_back(
                Failure(TSignatureFormat::Unknown, QStringLiteral("a list on standard input is not checked against a "
                                                                  "signature; give the list as a file")));
        return result;
    }
    // A name that is not a regular file returns before anything is looked for, so Verification
    // stays empty.
    if (!filenames::Stat(ListFile).IsRegular()) return result;
    TVerification& verification = result.Verification;
    // A signature that was explicitly given is used whether or not it exists; a missing one
    // becomes a "cannot read" report from Verify.
    verification.LookedFor = Signature.isEmpty() ? ListSignatureNames(ListFile) : QStringList{Signature};
    const QStringList signatureFiles = Signature.isEmpty() ? Existing(verification.LookedFor) : QStringList{Signature};

    TEmbedded embedded = TEmbedded::None;
    {
        // The scan uses a descriptor of its own, closed at the end of this block, before the list
        // is read whole.
        const TFd file(filenames::Open(ListFile, O_RDONLY));
        if (file.Get() >= 0) embedded = ScanList(file.Get());
    }
    // With neither an embedded signature nor a signature file the list is not read here and Lines
    // is left as it starts.
    if (embedded == TEmbedded::None && signatureFiles.isEmpty()) return result;
    // Prepended, so the list's own clear-signed text comes first among the places looked at.
    if (embedded == TEmbedded::ClearSigned)
        verification.LookedFor.prepend(ListFile + QStringLiteral(" (clear-signed)"));

    // One read: the signatures are checked against the very bytes whose entries are checked.
    QByteArray bytes;
    QString error;
    // The whole list is held in memory, at most MaxSignedBytes.
    if (!ReadFile(ListFile, MaxSignedBytes, bytes, error)) {
        verification.Signatures.push_back(
            Failure(TSignatureFormat::Unknown, QStringLiteral("cannot read %1 to check it: %2").arg(ListFile, error)));
        // What is signed could not be told apart: nothing of a list that carries its signature is checked.
        if (embedded != TEmbedded::None) result.Lines.emplace();
        return result;
    }

    switch (embedded) {
    case TEmbedded::ClearSigned: {
        const auto split = SplitClearSigned(bytes, error);
        if (!split) {
            TSignatureReport failure = Failure(TSignatureFormat::OpenPgp, error);
            failure.SignatureFile = ListFile;
            verification.Signatures.push_back(failure);
            verification.Warnings << QStringLiteral("no signed part could be found: no entry was checked");
            // An empty set of lines means no entry of the list is checked.
            result.Lines.emplace();
            break;
        }
        QByteArray plain;
        for (TSignatureReport& report : VerifyOpenPgpClearSigned(Setup.Gnupg, split->Block, Setup.Pinned, plain)) {
            report.SignatureFile = ListFile;
            verification.Signatures.push_back(std::move(report));
        }
        // What gpg found signed is what is checked; without gpg, the text as the framework splits it.
        result.Lines = SplitLines(plain.isEmpty() ? split->Text : plain);
        NoteOutside(verification, split->Outside);
        break;
    }
    case TEmbedded::Signify:
        // The search over the whole list confirms a header seen by the scan; when none is found
        // the list is read as unsigned.
        if (const qsizetype at = FindSignifyHeader(bytes); at >= 0) {
            // The signed message runs from after the signature lines to the end; lines before
            // the header are signed by nobody.
            const QByteArrayView signify = QByteArrayView(bytes).sliced(at);
            // MessageStart is an offset within the signify slice, where the signed message begins
            // after the signature lines.
            const QByteArrayView message = signify.sliced(ParseSignify(signify, error)->MessageStart);
            // TSignedData with only Bytes keeps Fd at -1, so the message is checked in memory.
            TSignatureReport report = VerifySignify(signify, TSignedData{message}, Setup);
            report.SignatureFile = ListFile;
            verification.Signatures.push_back(report);
            result.Lines = SplitLines(message);
            // The text before the header is counted and warned about as unsigned lines.
            NoteOutside(verification, TextSpans(QByteArrayView(bytes).first(at)));
            break;
        }
        [[fallthrough]]; // a header that the whole list shows to be none
    case TEmbedded::None:
        result.Lines = SplitLines(bytes);
        break;
    }
    // Detached signatures are checked against the whole list as read, embedded signature lines
    // included.
    for (const QString& file : signatureFiles)
        Verify(verification, file, TSignedData{bytes}, Setup);
    return result;
}

TVerification VerifyDataFile(const QString& DataFile, const QString& Signature, const TSigningSetup& Setup)
{
    TVerification verification;
    verification.LookedFor = Signature.isEmpty() ? FileSignatureNames(DataFile) : QStringList{Signature};
    const QStringList signatureFiles = Signature.isEmpty() ? Existing(verification.LookedFor) : QStringList{Signature};
    for (const QString& file : signatureFiles) {
        // Each check reads the file from its start.
        const TFd data(filenames::Open(DataFile, O_RDONLY));
        // A failed open gives an Error report tagged with that signature file, and the loop goes
        // on to the next signature.
        if (data.Get() < 0) {
            TSignatureReport failure =
                Failure(TSignatureFormat::Unknown,
                        QStringLiteral("cannot read %1: %2").arg(DataFile, filenames::ErrorText(errno)));
            failure.SignatureFile = file;
            verification.Signatures.push_back(failure);
            continue;
        }
        TSignedData signedData;
        // Through the descriptor, OpenPGP streams the file, signify and plain minisign read it
        // whole up to MaxSignedBytes, and pre-hashed minisign hashes it in blocks.
        signedData.Fd = data.Get();
        Verify(verification, file, signedData, Setup);
    }
    return verification;
}

} // namespace signing
