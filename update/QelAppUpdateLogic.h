// The update checker's plain logic, free of widgets: source rules, the update descriptor,
// version comparison, byte-count, percentage and time texts.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include "TextError.h"

enum class TQelAppUpdateFileSizeUnit { Auto, Bytes, KiloBytes, MegaBytes, GigaBytes };

namespace QelAppUpdate {

// Which advertised digest a download is verified against.
enum THashType { htNone, htMD5, htSHA1, htSHA256 };

// Time limits of the update requests, so that no server, however it answers, holds a check
// or a download for ever.
struct TUpdateLimits {
    // The descriptor, its signature, the readme and the size query each end after this many
    // seconds in all: they are small, and a check must not hang on a server that trickles them.
    int RequestSeconds = 30;
    // Connecting may take this long, and a download's speed is judged over this many seconds.
    int StallSeconds = 30;
    // Bytes per second below which a download fails (about 1 KB/s).
    int MinDownloadSpeed = 1024;
};

// Errors that the update checker does not handle itself (a temporary file or a target that
// cannot be created); they end the command and go to the host's error report.
class EQelAppUpdate : public ETextError {
public:
    using ETextError::ETextError;
};

// The section of the update descriptor that belongs to this program: the executable's file
// name up to its first "." (the DLL's name when hosted by rundll32.exe).
extern QString ApplicationName;
QString ApplicationNameFrom(const QString& ExecutablePath, const QStringList& Arguments);

// Source rules.
bool IsUncSource(const QString& Source);
bool IsUrlSource(const QString& Source);
bool IsHttpsSource(const QString& Source);
// The local path at which a UNC source is opened (a mounted share).
QString UncLocalPath(const QString& Source);
QString InvalidSourceMessage(const QString& Source);

// Copies a source file into a target created anew, 16384 bytes at a time, running the
// user-interface events between blocks. True when at least one byte was written; false when
// the source cannot be opened or read, or holds more than MaxBytes (when not 0) bytes, which
// TooLarge then tells; the first MaxBytes are copied. A target that cannot be created raises
// EQelAppUpdate.
bool CopySourceFile(const QString& Source, const QString& Target, qint64 MaxBytes = 0, bool* TooLarge = nullptr);

// The file name that a downloaded source will bear (URL: after the last "/", then after the
// last backslash; UNC: the path's file name). Empty for an invalid source.
QString SourceFileNameOf(const QString& Source);

// Reads keys of one section of a profile (INI) file the way the system's profile reader
// does: section and key names without regard to case, blanks around values dropped, one
// pair of enclosing quotes removed, values cut at 2047 characters. Keys that are missing
// read as empty. An unreadable file reads as empty.
QStringList ReadProfileStrings(const QString& FileName, const QString& Section, const QStringList& Keys);
constexpr qsizetype MaxProfileValueLength = 2047;

// A product's entry in the update descriptor, each "64" key preferred to the plain one.
struct TUpdateEntry {
    QString DownloadFileURL;
    QString ReadmeFileURL;
    QString UpdatePageURL;
    QString MD5Hash;
    QString SHA1Hash;
    QString SHA256Hash;
    QString Version;
};
TUpdateEntry ReadUpdateEntry(const QString& FileName, const QString& Section);

// The maker's signature of the update descriptor: an Ed25519 signature of the descriptor's
// exact bytes, kept beside it as "<descriptor>.sig". PublicKey is the base64 text of the
// maker's 32-byte public key; Signature the text of the ".sig" file, the base64 of the 64-byte
// signature (blanks and line breaks around it allowed). False for anything malformed.
bool IsValidDescriptorSignature(const QByteArray& Descriptor, const QByteArray& Signature, const QString& PublicKey);
// Largest descriptor (and signature file) read for the check, in bytes.
constexpr qint64 MaxSignedFileSize = qint64(1) << 20;
// The signature's location for a descriptor's.
QString SignatureSource(const QString& DescriptorSource);

// Installed older than advertised, comparing UTF-16 code units; no part is read as a number.
bool IsNewerVersion(const QString& Installed, const QString& Advertised);

// Byte counts as the update boxes write them; Locale gives the thousands separator.
QString FormatFileSize(qint64 Bytes, TQelAppUpdateFileSizeUnit Unit, const QLocale& Locale = QLocale());

// Part of whole in percent, rounded to the nearest integer, halves to the even neighbour.
qint64 PercentOf(qint64 Part, qint64 Whole);

// Seconds as "hh:nn:ss" (hours keep counting past 23).
QString FormatDuration(qint64 Seconds, QChar TimeSeparator = QLatin1Char(':'));

// Seconds still needed at the speed so far; 0 when nothing or everything has arrived.
qint64 RemainingSeconds(qint64 Maximum, qint64 Position, qint64 Seconds);

} // namespace QelAppUpdate
