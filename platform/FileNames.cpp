// File names kept as bytes: the escaping decode and encode, and the few system calls that take them.
#include "FileNames.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace filenames {

namespace {

// The length of the valid UTF-8 sequence at Bytes[i] (RFC 3629: no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0 when none starts there; its code point in Code.
int Utf8Sequence(const unsigned char* Bytes, qsizetype Size, qsizetype i, char32_t& Code)
{
    // Lead bytes C0, C1 and F5 to FF start no sequence. C0 and C1 could only start overlong forms,
    // and F5 and above would pass U+10FFFF.
    const unsigned char b0 = Bytes[i];
    int length;
    char32_t min;
    if (b0 < 0x80) {
        Code = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, min = 0x80, Code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, min = 0x800, Code = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, min = 0x10000, Code = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is invalid.
    if (i + length > Size) return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char b = Bytes[i + k];
        // Each byte after the lead must be a continuation byte, 10xxxxxx.
        if ((b & 0xC0) != 0x80) return 0;
        Code = (Code << 6) | (b & 0x3F);
    }
    // Min rejects overlong forms. For example, E0 80 80 builds code 0, below 0x800, so it returns
    // 0 and each of the three bytes is escaped alone.
    if (Code < min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
    return length;
}

} // namespace

// Splits Bytes into valid UTF-8 sequences, which become their characters, and single invalid
// bytes, which become escapes. The result therefore encodes back to the same bytes.
QString Decode(QByteArrayView Bytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(Bytes.data());
    const qsizetype size = Bytes.size();
    // ASCII, the common case, in one step.
    qsizetype ascii = 0;
    while (ascii < size && bytes[ascii] < 0x80)
        ++ascii;
    // All ASCII: Latin-1 gives exactly the same characters.
    if (ascii == size) return QString::fromLatin1(Bytes.data(), size);

    QString text;
    // Each byte yields at most one UTF-16 unit, and a 4-byte sequence yields two, so size is an
    // upper bound and the spare is cut off at the end.
    text.resize(size); // never more UTF-16 units than bytes
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype n = 0;
    for (qsizetype i = 0; i < ascii; ++i)
        out[n++] = bytes[i];
    for (qsizetype i = ascii; i < size;) {
        char32_t code;
        const int length = Utf8Sequence(bytes, size, i, code);
        if (length == 0) {
            // Only bytes of 0x80 and above reach here, because every ASCII byte is a valid
            // sequence. The escape therefore lies in U+DC80..U+DCFF; for example, byte FF becomes
            // U+DCFF.
            out[n++] = char16_t(0xDC00 + bytes[i]);
            ++i;
            continue;
        }
        // Characters past the BMP become a surrogate pair. For example, U+1F600 less 0x10000 is
        // 0xF600, giving D83D (0xF600 >> 10 = 0x3D) and DE00 (0xF600 & 0x3FF = 0x200).
        if (code >= 0x10000) {
            code -= 0x10000;
            out[n++] = char16_t(0xD800 + (code >> 10));
            out[n++] = char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out[n++] = char16_t(code);
        }
        i += length;
    }
    text.truncate(n);
    return text;
}

// Walks the UTF-16 units, joining surrogate pairs into one code point, writing escaped bytes raw
// and everything else as UTF-8.
QByteArray Encode(QStringView Text)
{
    QByteArray bytes;
    // A size guess only; bytes grows past it as needed.
    bytes.reserve(Text.size() + Text.size() / 2);
    const qsizetype size = Text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t code = Text[i].unicode();
        if (code < 0x80) {
            bytes += char(code);
            continue;
        }
        // Only a high surrogate directly followed by a low one is a real pair.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < size && Text[i + 1].unicode() >= 0xDC00 &&
            Text[i + 1].unicode() <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (Text[i + 1].unicode() - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            const int escaped = EscapedByte(char16_t(code));
            if (escaped >= 0) {
                bytes += char(escaped);
                continue;
            }
            code = 0xFFFD;
        }
        // Lead byte by length; the final continuation byte is shared by all three lengths.
        if (code < 0x800) {
            bytes += char(0xC0 | (code >> 6));
        } else if (code < 0x10000) {
            bytes += char(0xE0 | (code >> 12));
            bytes += char(0x80 | ((code >> 6) & 0x3F));
        } else {
            bytes += char(0xF0 | (code >> 18));
            bytes += char(0x80 | ((code >> 12) & 0x3F));
            bytes += char(0x80 | ((code >> 6) & 0x3F));
        }
        bytes += char(0x80 | (code & 0x3F));
    }
    return bytes;
}

// A low surrogate right after a high surrogate is the second half of a pair, not an escape.
// U+1F4A9 (D83D DCA9), for example, holds DCA9 but is valid text.
bool HasEscapedBytes(QStringView Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i)
        if (EscapedByte(Text[i].unicode()) >= 0 && !(i > 0 && Text[i - 1].isHighSurrogate())) return true;
    return false;
}

// The path is encoded first, so a name with escaped bytes reaches the system with its exact bytes.
TStatus Stat(const QString& Path, bool FollowLinks)
{
    TStatus status;
    const QByteArray name = Encode(Path);
    // ENOENT stands in if the call failed without setting errno, so Found() is never true after a
    // failure.
    if ((FollowLinks ? ::stat(name.constData(), &status.Info) : ::lstat(name.constData(), &status.Info)) != 0)
        status.Error = errno ? errno : ENOENT;
    return status;
}

// Retried while a signal interrupts the call.
int Open(const QString& Path, int Flags, mode_t Mode)
{
    int fd;
    do
        fd = ::open(Encode(Path).constData(), Flags | O_CLOEXEC, Mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int ListFolder(const QString& Folder, std::vector<TFolderEntry>& Entries)
{
    // An empty folder name means the current folder.
    DIR* dir = ::opendir(Encode(Folder.isEmpty() ? QStringLiteral(".") : Folder).constData());
    if (!dir) return errno;
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared first, tells
        // them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        const char* name = entry->d_name;
        // Skips "." and "..", but not other names that begin with a dot.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        Entries.push_back({Decode(QByteArrayView(name, qsizetype(std::strlen(name)))), entry->d_type});
    }
    ::closedir(dir);
    // Entries read before an error stay in Entries.
    return error;
}

QString ErrorText(int Error)
{
    // strerror gives text in the locale's encoding.
    return QString::fromLocal8Bit(std::strerror(Error));
}

} // namespace filenames
