// File names as the disk spells them. A Linux name is bytes, not text: Qt decodes names as UTF-8
// and turns every other byte into U+FFFD (and its folder listings drop such names), so two names
// become one and some files cannot be reached. Names read from the disk, a list or the command
// line are decoded here instead: valid UTF-8 as text, every byte that is not part of valid UTF-8
// as one lone low surrogate U+DC80..U+DCFF (the byte + 0xDC00). Encoding gives the exact bytes
// back, so every name round-trips, and the file-system calls below take names in that form.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace filenames {

// Bytes (a name, a line of a list) as text, every byte kept (see above).
QString Decode(QByteArrayView Bytes);
// The bytes Decode was given: UTF-8, with each escaped byte restored. A lone surrogate that is no
// escaped byte (only text made elsewhere holds one) is written as U+FFFD.
QByteArray Encode(QStringView Text);

// The byte a character stands for when it is an escaped byte, else -1.
inline int EscapedByte(char16_t Character)
{
    return Character >= 0xDC80 && Character <= 0xDCFF ? int(Character - 0xDC00) : -1;
}
// Whether Text holds an escaped byte: a name that is not valid UTF-8.
bool HasEscapedBytes(QStringView Text);

// What stat(2) says of a path (links followed unless asked), or the errno why it cannot.
struct TStatus {
    int Error = 0; // 0 when the path was found
    struct stat Info {};
    bool Found() const { return Error == 0; }
    bool IsRegular() const { return Found() && S_ISREG(Info.st_mode); }
    bool IsFolder() const { return Found() && S_ISDIR(Info.st_mode); }
    bool IsLink() const { return Found() && S_ISLNK(Info.st_mode); }
};
TStatus Stat(const QString& Path, bool FollowLinks = true);

// open(2) of an encoded name, with O_CLOEXEC added; -1 with errno set on failure.
int Open(const QString& Path, int Flags, mode_t Mode = 0);

// One entry of a folder listing.
struct TFolderEntry {
    QString Name;
    unsigned char Type = 0; // DT_* as the listing gives it (DT_UNKNOWN on some file systems)
};
// The entries of Folder (without "." and ".."), unsorted; the errno when the folder cannot be
// listed, or when the listing ends on an error.
int ListFolder(const QString& Folder, std::vector<TFolderEntry>& Entries);

// The system's text for an errno value ("Permission denied").
QString ErrorText(int Error);

} // namespace filenames
