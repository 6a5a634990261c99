// Source rules, the update descriptor's parsing, version comparison and signature checks.
#include "QelAppUpdateLogic.h"

#include "QelTextFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <openssl/evp.h>

#include <cmath>
#include <vector>

namespace QelAppUpdate {

QString ApplicationName;

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1048576;
constexpr qint64 GiB = 1073741824;
constexpr qint64 CopyBlockSize = 16384;

// Text after the last "/" or backslash.
QString AfterLastSeparator(const QString& Path)
{
    // Both separators are searched so either style of path works; with neither present the maximum
    // is -1 and mid(0) returns the whole text, e.g. "C:\a/b\c.exe" gives "c.exe" and "setup" gives
    // "setup".
    const qsizetype Slash = Path.lastIndexOf(QLatin1Char('/'));
    const qsizetype Backslash = Path.lastIndexOf(QLatin1Char('\\'));
    return Path.mid(std::max(Slash, Backslash) + 1);
}

// Cuts at the first dot, not the last, so "app.setup.exe" gives "app"; a name without a dot comes
// back whole.
QString UpToFirstDot(const QString& Name)
{
    const qsizetype Dot = Name.indexOf(QLatin1Char('.'));
    return Dot < 0 ? Name : Name.left(Dot);
}

QString Thousands(qint64 Value, const QLocale& Locale)
{
    // A copy of the locale with grouping forced on, since toString leaves separators out while
    // OmitGroupSeparator is set; 1234567 in an English locale reads "1,234,567".
    QLocale Grouped(Locale);
    Grouped.setNumberOptions(Locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return Grouped.toString(Value);
}

QString Unquoted(const QString& Value)
{
    // At least two characters are needed so a lone quote is not taken as both the opening and the
    // closing one; only a matching pair of the same kind is stripped, and only one pair.
    if (Value.size() >= 2) {
        const QChar First = Value.front();
        if ((First == QLatin1Char('"') || First == QLatin1Char('\'')) && Value.back() == First)
            return Value.mid(1, Value.size() - 2);
    }
    return Value;
}

} // namespace

QString ApplicationNameFrom(const QString& ExecutablePath, const QStringList& Arguments)
{
    const QString FileName = AfterLastSeparator(ExecutablePath);
    // The comparison is case-sensitive. Under rundll32.exe the name comes from the library in the
    // second argument instead, with everything from its first comma dropped: {"rundll32.exe",
    // "C:\x\qel.dll,Run"} gives "qel"; a missing argument gives an empty name.
    if (FileName == QLatin1String("rundll32.exe")) {
        QString Library = Arguments.value(1);
        const qsizetype Comma = Library.indexOf(QLatin1Char(','));
        if (Comma >= 0) Library.truncate(Comma);
        return UpToFirstDot(AfterLastSeparator(Library));
    }
    return UpToFirstDot(FileName);
}

bool IsUncSource(const QString& Source)
{
    // Two leading backslashes or two leading slashes mark a share path, so IsUrlSource turns such
    // text down before parsing it.
    return Source.startsWith(QLatin1String("\\\\")) || Source.startsWith(QLatin1String("//"));
}

bool IsUrlSource(const QString& Source)
{
    if (IsUncSource(Source)) return false;
    const QUrl Url(Source, QUrl::TolerantMode);
    const QString Scheme = Url.scheme().toLower();
    // Only http or https, in any letter case, with a non-empty host count as an address.
    return Url.isValid() && (Scheme == QLatin1String("http") || Scheme == QLatin1String("https")) &&
           !Url.host().isEmpty();
}

bool IsHttpsSource(const QString& Source)
{
    // A plain case-insensitive prefix test; RunSteps calls it only after IsUrlSource has accepted
    // the source.
    return Source.toLower().startsWith(QLatin1String("https"));
}

QString UncLocalPath(const QString& Source)
{
    QString Path = Source;
    // Backslashes become slashes, so "\\srv\share\f.exe" reaches the file calls as
    // "//srv/share/f.exe".
    Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return Path;
}

QString InvalidSourceMessage(const QString& Source)
{
    return QLatin1Char('"') + Source + QLatin1String("\" is an invalid source.");
}

// A MaxBytes of zero or less sets no cap. A missing source, a folder, a read or write error, an
// empty file or a cap that is hit all give false; only a target that cannot be opened throws.
bool CopySourceFile(const QString& Source, const QString& Target, qint64 MaxBytes, bool* TooLarge)
{
    if (TooLarge) *TooLarge = false;
    const QString SourcePath = UncLocalPath(Source);
    if (QFileInfo(SourcePath).isDir()) return false;
    QFile In(SourcePath);
    if (!In.open(QIODevice::ReadOnly)) return false;
    QFile Out(Target);
    if (!Out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EQelAppUpdate(QStringLiteral("Cannot create file \"%1\". %2").arg(Target, Out.errorString()));
    std::vector<char> Buffer(CopyBlockSize);
    qint64 Total = 0;
    for (;;) {
        const qint64 Read = In.read(Buffer.data(), CopyBlockSize);
        if (Read < 0) return false;
        if (Read == 0) break;
        // Over a cap the file keeps exactly MaxBytes: with MaxBytes 20000 the first block brings
        // Total to 16384, the second writes only 3616 more, sets TooLarge and returns false. A
        // file of exactly MaxBytes is not over, reads 0 next and passes.
        const bool Over = MaxBytes > 0 && Total + Read > MaxBytes;
        const qint64 Kept = Over ? MaxBytes - Total : Read;
        if (Out.write(Buffer.data(), Kept) != Kept) return false;
        Total += Kept;
        if (Over) {
            if (TooLarge) *TooLarge = true;
            return false;
        }
        // Pending events run between blocks so the window stays responsive during a slow copy.
        QCoreApplication::processEvents();
    }
    return Total > 0;
}

QString SourceFileNameOf(const QString& Source)
{
    if (IsUrlSource(Source)) {
        const QString AfterSlash = Source.mid(Source.lastIndexOf(QLatin1Char('/')) + 1);
        return AfterSlash.mid(AfterSlash.lastIndexOf(QLatin1Char('\\')) + 1);
    }
    if (IsUncSource(Source)) return AfterLastSeparator(Source);
    return QString();
}

QStringList ReadProfileStrings(const QString& FileName, const QString& Section, const QStringList& Keys)
{
    // One empty string per key, so the results line up with Keys by index and an absent key reads
    // empty.
    QStringList Values(Keys.size());
    std::vector<bool> Found(Keys.size(), false);
    try {
        TQelTextLineReader Reader(FileName);
        bool InSection = false;
        QString Line;
        while (Reader.ReadLine(Line)) {
            const QString Text = Line.trimmed();
            if (Text.startsWith(QLatin1Char('['))) {
                qsizetype Close = Text.indexOf(QLatin1Char(']'));
                // A header without "]" takes the rest of the line as its name; section names match
                // case-insensitively, after trimming.
                if (Close < 0) Close = Text.size();
                InSection = Text.mid(1, Close - 1).trimmed().compare(Section, Qt::CaseInsensitive) == 0;
                continue;
            }
            if (!InSection) continue;
            const qsizetype Equals = Text.indexOf(QLatin1Char('='));
            if (Equals < 0) continue;
            const QString Key = Text.left(Equals).trimmed();
            for (qsizetype I = 0; I < Keys.size(); ++I) {
                // Found makes the first occurrence of a key win, even when the section appears
                // more than once; later duplicates are ignored.
                if (!Found[I] && Key.compare(Keys[I], Qt::CaseInsensitive) == 0) {
                    Found[I] = true;
                    // Values are trimmed, unquoted and then cut to MaxProfileValueLength
                    // characters.
                    Values[I] = Unquoted(Text.mid(Equals + 1).trimmed()).left(MaxProfileValueLength);
                }
            }
        }
    } catch (const EQelFileError&) {
        // An unreadable file has no values, as with the system's reader.
    }
    return Values;
}

TUpdateEntry ReadUpdateEntry(const QString& FileName, const QString& Section)
{
    // The order matters: the six keys ending in "64" sit at 0 to 5, their plain forms exactly six
    // places later, and Version at 12.
    static const QStringList Keys = {
        QStringLiteral("DownloadFileURL64"), QStringLiteral("ReadmeFileURL64"), QStringLiteral("UpdatePageURL64"),
        QStringLiteral("MD5Hash64"),         QStringLiteral("SHA1Hash64"),      QStringLiteral("SHA256Hash64"),
        QStringLiteral("DownloadFileURL"),   QStringLiteral("ReadmeFileURL"),   QStringLiteral("UpdatePageURL"),
        QStringLiteral("MD5Hash"),           QStringLiteral("SHA1Hash"),        QStringLiteral("SHA256Hash"),
        QStringLiteral("Version"),
    };
    const QStringList V = ReadProfileStrings(FileName, Section, Keys);
    // An empty "64" value falls back to its plain form: with DownloadFileURL64 empty and
    // DownloadFileURL "x", the entry gets "x".
    auto Pick = [&V](int I) { return V[I].isEmpty() ? V[I + 6] : V[I]; };
    TUpdateEntry Entry;
    Entry.DownloadFileURL = Pick(0);
    Entry.ReadmeFileURL = Pick(1);
    Entry.UpdatePageURL = Pick(2);
    Entry.MD5Hash = Pick(3);
    Entry.SHA1Hash = Pick(4);
    Entry.SHA256Hash = Pick(5);
    Entry.Version = V[12];
    return Entry;
}

bool IsValidDescriptorSignature(const QByteArray& Descriptor, const QByteArray& Signature, const QString& PublicKey)
{
    constexpr qsizetype KeySize = 32;
    constexpr qsizetype SignatureSize = 64;
    const auto KeyResult =
        QByteArray::fromBase64Encoding(PublicKey.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto SigResult = QByteArray::fromBase64Encoding(Signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // Both inputs are trimmed and decoded strictly; any base64 error, or a key other than 32 bytes
    // or a signature other than 64, gives false before OpenSSL is used.
    if (!KeyResult || !SigResult) return false;
    const QByteArray* Key = &KeyResult.decoded;
    const QByteArray* Sig = &SigResult.decoded;
    if (Key->size() != KeySize || Sig->size() != SignatureSize) return false;

    EVP_PKEY* Pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                 reinterpret_cast<const unsigned char*>(Key->constData()), KeySize);
    if (!Pkey) return false;
    EVP_MD_CTX* Context = EVP_MD_CTX_new();
    // Ed25519 signs the message itself, so no digest is named and the check is one call.
    const bool Valid = Context && EVP_DigestVerifyInit(Context, nullptr, nullptr, nullptr, Pkey) == 1 &&
                       EVP_DigestVerify(Context, reinterpret_cast<const unsigned char*>(Sig->constData()),
                                        SignatureSize, reinterpret_cast<const unsigned char*>(Descriptor.constData()),
                                        size_t(Descriptor.size())) == 1;
    // Both OpenSSL objects are freed once they exist, whichever step failed; any failure counts as
    // an invalid signature.
    EVP_MD_CTX_free(Context);
    EVP_PKEY_free(Pkey);
    return Valid;
}

QString SignatureSource(const QString& DescriptorSource)
{
    // The signature sits next to the descriptor under the same name plus ".sig": "…/update.ini"
    // becomes "…/update.ini.sig".
    return DescriptorSource + QLatin1String(".sig");
}

bool IsNewerVersion(const QString& Installed, const QString& Advertised)
{
    // QString orders by UTF-16 code units, a proper prefix first.
    return Installed < Advertised;
}

QString FormatFileSize(qint64 Bytes, TQelAppUpdateFileSizeUnit Unit, const QLocale& Locale)
{
    // Fixed units: zero reads "0", anything else below one unit (negatives too) reads "1".
    auto Fixed = [&](qint64 UnitSize, const char* Suffix) {
        if (Bytes == 0) return QLatin1String("0 ") + QLatin1String(Suffix);
        if (Bytes < UnitSize) return QLatin1String("1 ") + QLatin1String(Suffix);
        return Thousands(Bytes / UnitSize, Locale) + QLatin1Char(' ') + QLatin1String(Suffix);
    };
    switch (Unit) {
    case TQelAppUpdateFileSizeUnit::Auto:
        // Auto takes the largest unit that is strictly exceeded and truncates: 1536 gives "1 KB",
        // while exactly 1048576 gives "1,024 KB" because the test is "greater than".
        if (Bytes > GiB) return Thousands(Bytes / GiB, Locale) + QLatin1String(" GB");
        if (Bytes > MiB) return Thousands(Bytes / MiB, Locale) + QLatin1String(" MB");
        if (Bytes > KiB) return Thousands(Bytes / KiB, Locale) + QLatin1String(" KB");
        if (Bytes != 0) return Thousands(Bytes, Locale) + QLatin1String(" B");
        return QStringLiteral("0 B");
    case TQelAppUpdateFileSizeUnit::Bytes:
        if (Bytes == 0) return QStringLiteral("0 B");
        return Thousands(Bytes, Locale) + QLatin1String(" B");
    case TQelAppUpdateFileSizeUnit::KiloBytes:
        return Fixed(KiB, "KB");
    case TQelAppUpdateFileSizeUnit::MegaBytes:
        return Fixed(MiB, "MB");
    case TQelAppUpdateFileSizeUnit::GigaBytes:
        return Fixed(GiB, "GB");
    }
    return QString();
}

qint64 PercentOf(qint64 Part, qint64 Whole)
{
    // A zero or negative whole gives 0; a part above the whole gives more than 100. 1 of 8 is 12.5
    // and reads 12, while 3 of 8 is 37.5 and reads 38.
    if (Whole <= 0) return 0;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return qint64(std::nearbyint(double(Part) / double(Whole) * 100.0));
}

QString FormatDuration(qint64 Seconds, QChar TimeSeparator)
{
    // Negative seconds read as zero, and hours do not wrap: 90061 gives "25:01:01".
    if (Seconds < 0) Seconds = 0;
    auto TwoDigits = [](qint64 N) { return QStringLiteral("%1").arg(N, 2, 10, QLatin1Char('0')); };
    return TwoDigits(Seconds / 3600) + TimeSeparator + TwoDigits(Seconds / 60 % 60) + TimeSeparator +
           TwoDigits(Seconds % 60);
}

qint64 RemainingSeconds(qint64 Maximum, qint64 Position, qint64 Seconds)
{
    // Linear extrapolation in whole seconds: 1000 of 4000 bytes after 10 s gives 3000 × 10 / 1000
    // = 30. Nothing received, a finished transfer or no elapsed time gives 0, which also keeps
    // Position out of the divisor when it is zero.
    if (Position <= 0 || Position >= Maximum || Seconds <= 0) return 0;
    return (Maximum - Position) * Seconds / Position;
}

} // namespace QelAppUpdate
