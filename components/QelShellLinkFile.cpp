// Reading and writing the binary shell-link format.
#include "QelShellLinkFile.h"

#include "AnsiText.h"

#include "QelTextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <array>
#include <atomic>
#include <optional>

namespace {

// One language for the messages of all shortcut components, as the texts are shared.
std::atomic<TLangType> GLangType{ltEnglish};

enum TMessage { msgCreateInstance, msgQueryInterface, msgWriteError, msgReadError, msgLinkNotFound };

// Looks up the text in the language held by GLangType when the message is raised, so a language
// switch affects only messages raised after it. A value outside the enumeration gives an empty
// string.
QString MessageText(TMessage Message)
{
    const bool French = GLangType == ltFrench;
    switch (Message) {
    case msgCreateInstance:
        return French ? QStringLiteral("\"CoCreateInstance\" a échoué.")
                      : QStringLiteral("\"CoCreateInstance\" failed.");
    case msgQueryInterface:
        return French ? QStringLiteral("\"PersistFile QueryInterface\" a échoué.")
                      : QStringLiteral("\"PersistFile QueryInterface\" failed.");
    case msgWriteError:
        return French ? QStringLiteral("Erreur en écriture.") : QStringLiteral("Write error.");
    case msgReadError:
        return French ? QStringLiteral("Erreur en lecture.") : QStringLiteral("Read error.");
    case msgLinkNotFound:
        return French ? QStringLiteral("Lien non trouvé.") : QStringLiteral("Link not found.");
    }
    return {};
}

// ---- The binary shell-link format ----

constexpr quint32 HeaderSize = 0x4C;
// ParseLink compares these bytes one by one at offset 4 of the file, and QelWriteShellLink writes
// them unchanged right after the header size.
constexpr std::array<quint8, 16> LinkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Link flags.
constexpr quint32 HasLinkTargetIDList = 0x01;
constexpr quint32 HasLinkInfo = 0x02;
constexpr quint32 HasName = 0x04;
constexpr quint32 HasRelativePath = 0x08;
constexpr quint32 HasWorkingDir = 0x10;
constexpr quint32 HasArguments = 0x20;
constexpr quint32 HasIconLocation = 0x40;
// With IsUnicode set, each counted string is a count of UTF-16 code units followed by that many
// units; without it, the count is in bytes. The writer always sets it.
constexpr quint32 IsUnicode = 0x80;

// Link-info flags and sizes.
constexpr quint32 VolumeIDAndLocalBasePath = 0x01;
constexpr quint32 CommonNetworkRelativeLinkAndPathSuffix = 0x02;
// A link-info header of exactly 0x1C bytes holds only 8-bit path offsets. One of 0x24 bytes or
// more also holds UTF-16 offsets, at 0x1C for the base path and 0x20 for the suffix.
constexpr quint32 LinkInfoHeaderSize = 0x1C;
constexpr quint32 LinkInfoHeaderSizeUnicode = 0x24;
// ParseLinkInfo rejects smaller network blocks. A net-name offset above this size means the block
// also holds a UTF-16 net-name offset at 0x14.
constexpr quint32 NetworkLinkMinSize = 0x14;

// Extra-data blocks that carry a path: 260 8-bit characters, then 260 UTF-16 ones.
constexpr quint32 EnvironmentVariableDataSignature = 0xA0000001;
constexpr quint32 IconEnvironmentDataSignature = 0xA0000007;
// 0x314 is 788 bytes: 8 for size and signature, 260 for the 8-bit path and 520 for the UTF-16
// path.
constexpr quint32 EnvironmentBlockSize = 0x314;
constexpr qsizetype EnvironmentAnsiSize = 260;
constexpr qsizetype EnvironmentUnicodeSize = 520;

// Show commands.

// Target attributes recorded in the header.
constexpr quint32 FileAttributeDirectory = 0x10;
constexpr quint32 FileAttributeNormal = 0x80;
// Drive type written into the volume ID of the link-info block.
constexpr quint32 DriveFixed = 3;

// A file that breaks the format; Read turns it into the read-error message.
struct TMalformed {};

// Bounds-checked little-endian reads over one block of the file.
class TBlock {
public:
    // Keeps only the pointer and size, so Data must outlive the block and every Sub taken from it.
    TBlock(const char* Data, qsizetype Size)
        : FData(Data)
        , FSize(Size)
    {
    }

    qsizetype Size() const { return FSize; }

    // Throws TMalformed unless the range from Offset of Count bytes lies inside the block.
    // Comparing Count with FSize - Offset avoids forming Offset + Count. For a block of size 10,
    // Need(8, 2) and Need(10, 0) pass, but Need(8, 3) throws.
    void Need(qsizetype Offset, qsizetype Count) const
    {
        if (Offset < 0 || Count < 0 || Offset > FSize || Count > FSize - Offset) throw TMalformed{};
    }

    quint16 U16(qsizetype Offset) const
    {
        Need(Offset, 2);
        // Little-endian: the bytes 0x34 0x12 give 0x1234.
        return quint16(Byte(Offset) | Byte(Offset + 1) << 8);
    }

    quint32 U32(qsizetype Offset) const
    {
        Need(Offset, 4);
        return quint32(Byte(Offset)) | quint32(Byte(Offset + 1)) << 8 | quint32(Byte(Offset + 2)) << 16 |
               quint32(Byte(Offset + 3)) << 24;
    }

    // The sub-block's offsets start at Offset, so a nested structure is read with offsets relative
    // to its own start.
    TBlock Sub(qsizetype Offset, qsizetype Count) const
    {
        Need(Offset, Count);
        return TBlock(FData + Offset, Count);
    }

    QByteArray Bytes(qsizetype Offset, qsizetype Count) const
    {
        Need(Offset, Count);
        return QByteArray(FData + Offset, Count);
    }

    // A string of 8-bit characters ending with a zero byte inside the block.
    QString AnsiZ(qsizetype Offset) const
    {
        // Rejects only offsets past the end. An offset equal to the size passes here, then finds
        // no terminator and throws.
        Need(Offset, 0);
        for (qsizetype End = Offset; End < FSize; ++End)
            if (FData[End] == 0) return DecodeAnsi(QByteArray(FData + Offset, End - Offset));
        throw TMalformed{};
    }

    // A string of UTF-16 code units ending with a zero unit inside the block.
    QString UnicodeZ(qsizetype Offset) const
    {
        Need(Offset, 0);
        // Steps one code unit at a time from Offset, so a trailing odd byte is never examined.
        for (qsizetype End = Offset; End + 2 <= FSize; End += 2)
            if (U16(End) == 0) return Unicode(Offset, (End - Offset) / 2);
        throw TMalformed{};
    }

    // Takes exactly Count units with no terminator required. Zero units inside the range are kept.
    QString Unicode(qsizetype Offset, qsizetype Count) const
    {
        Need(Offset, Count * 2);
        QString Result(Count, Qt::Uninitialized);
        for (qsizetype I = 0; I < Count; ++I)
            Result[I] = QChar(U16(Offset + 2 * I));
        return Result;
    }

    // 8-bit text as the rest of the program reads it: UTF-8 when valid, else Windows-1252.
    static QString DecodeAnsi(const QByteArray& Bytes) { return DecodeUtf8OrWindows1252(Bytes); }

private:
    // Goes through unsigned char so that bytes of 0x80 and above do not sign-extend before the
    // shifts in U16 and U32.
    quint32 Byte(qsizetype Offset) const { return static_cast<unsigned char>(FData[Offset]); }

    const char* FData;
    qsizetype FSize;
};

// Fields exactly as parsed, in their stored path form. QelReadShellLink later picks the target
// among Target, EnvironmentTarget and RelativePath, and maps the paths.
struct TLinkFields {
    QString Description;
    QString Target;
    QString RelativePath;
    QString WorkingDir;
    QString Arguments;
    QString IconFileName;
    QString EnvironmentTarget;
    QString EnvironmentIcon;
    qint32 IconIndex = 0;
    quint32 ShowCommand = 0;
    quint16 HotKey = 0;
};

// Paths in Windows form get "/" separators; POSIX paths (our writer's) are kept as stored,
// since "\" is an ordinary character in a POSIX name.
QString MapLinkPath(const QString& Path)
{
    // Examples: "C:\Dir\a.exe" becomes "C:/Dir/a.exe", "\\srv\share" becomes "//srv/share", and
    // "dir\a" becomes "dir/a". By contrast, "/home/a\b" and "a/b\c" come back unchanged.
    if (Path.startsWith(u'/') || !Path.contains(u'\\')) return Path;
    const bool DriveLetter = Path.size() >= 2 && Path[1] == u':' && Path[0].isLetter();
    if (DriveLetter || Path.startsWith(u'\\') || !Path.contains(u'/')) {
        QString Result = Path;
        Result.replace(u'\\', u'/');
        return Result;
    }
    return Path;
}

// A shell ID list is walked only to check that its items fill it up to the terminal item.
void CheckIDList(const TBlock& List)
{
    // Offsets are relative to the list. Each step advances at least 2, so the loop ends either at
    // the terminal item or when U16 reads past the end and throws.
    qsizetype Offset = 0;
    for (;;) {
        const quint16 ItemSize = List.U16(Offset);
        if (ItemSize == 0) {
            // The two-byte zero terminator must end the list exactly. Bytes after it make the file
            // malformed.
            if (Offset + 2 != List.Size()) throw TMalformed{};
            return;
        }
        // An item must at least cover its own two-byte size field.
        if (ItemSize < 2) throw TMalformed{};
        List.Need(Offset, ItemSize);
        Offset += ItemSize;
    }
}

// The target path of a link-info block: the network path when there is one, else the local one.
QString ParseLinkInfo(const TBlock& Info)
{
    const quint32 InfoHeaderSize = Info.U32(4);
    // Accepts a header of exactly 0x1C bytes, or 0x24 bytes and more. A size of 0x20, for example,
    // is rejected.
    if (InfoHeaderSize != LinkInfoHeaderSize && InfoHeaderSize < LinkInfoHeaderSizeUnicode) throw TMalformed{};
    Info.Need(0, InfoHeaderSize);
    const bool UnicodeOffsets = InfoHeaderSize >= LinkInfoHeaderSizeUnicode;
    const quint32 Flags = Info.U32(8);
    const quint32 SuffixOffset = Info.U32(0x18);

    QString Suffix;
    // The 8-bit suffix is read first, so its offset is checked even when the UTF-16 suffix at 0x20
    // replaces it.
    if (SuffixOffset != 0) {
        Suffix = Info.AnsiZ(SuffixOffset);
        if (UnicodeOffsets && Info.U32(0x20) != 0) Suffix = Info.UnicodeZ(Info.U32(0x20));
    }

    if (Flags & CommonNetworkRelativeLinkAndPathSuffix) {
        const quint32 NetworkOffset = Info.U32(0x14);
        // The network block's size is the first field of the block itself.
        const TBlock Network = Info.Sub(NetworkOffset, Info.U32(NetworkOffset));
        if (Network.Size() < NetworkLinkMinSize) throw TMalformed{};
        const quint32 NetNameOffset = Network.U32(8);
        QString NetName = Network.AnsiZ(NetNameOffset);
        if (NetNameOffset > NetworkLinkMinSize) NetName = Network.UnicodeZ(Network.U32(0x14));
        if (Suffix.isEmpty()) return NetName;
        const bool Separated = NetName.endsWith(u'\\') || NetName.endsWith(u'/');
        // Example: a net name of "\\srv\share" and a suffix of "dir\a.txt" give
        // "\\srv\share\dir\a.txt". A net name already ending in a separator gets no extra one.
        return NetName + (Separated ? QString() : QStringLiteral("\\")) + Suffix;
    }

    if (Flags & VolumeIDAndLocalBasePath) {
        const quint32 VolumeOffset = Info.U32(0x0C);
        // The volume ID's size, at its own start, must exceed 0x10 and fit inside the link info.
        // The writer's volume ID has 0x11 bytes.
        if (Info.U32(VolumeOffset) <= 0x10) throw TMalformed{};
        Info.Need(VolumeOffset, Info.U32(VolumeOffset));
        QString LocalBasePath = Info.AnsiZ(Info.U32(0x10));
        if (UnicodeOffsets && Info.U32(0x1C) != 0) LocalBasePath = Info.UnicodeZ(Info.U32(0x1C));
        // The base path and suffix are joined without adding a separator.
        return LocalBasePath + Suffix;
    }
    // With neither flag set there is no target, and QelReadShellLink falls back to the environment
    // block or the relative path.
    return {};
}

// The path of an environment-variable block, UTF-16 form first.
QString EnvironmentPath(const TBlock& Block)
{
    // The block must hold all 788 bytes of size, signature and both path forms.
    if (Block.Size() < EnvironmentBlockSize) throw TMalformed{};
    // The UTF-16 path starts at byte 268, which is 8 + 260.
    const TBlock Unicode = Block.Sub(8 + EnvironmentAnsiSize, EnvironmentUnicodeSize);
    QString Path;
    try {
        Path = Unicode.UnicodeZ(0);
    } catch (const TMalformed&) {
        // When no zero unit appears in the 520 bytes, all 260 units form the path.
        Path = Unicode.Unicode(0, EnvironmentUnicodeSize / 2);
    }
    // Only an empty UTF-16 path sends the reader to the 8-bit form, which is decoded the same way
    // when it has no zero byte.
    if (!Path.isEmpty()) return Path;
    const TBlock Ansi = Block.Sub(8, EnvironmentAnsiSize);
    try {
        return Ansi.AnsiZ(0);
    } catch (const TMalformed&) {
        return TBlock::DecodeAnsi(Ansi.Bytes(0, EnvironmentAnsiSize));
    }
}

// Walks the header, ID list, link info, counted strings and extra-data blocks in file order,
// advancing one shared Offset by each stored size. Any read outside the data throws TMalformed.
TLinkFields ParseLink(const QByteArray& Data)
{
    const TBlock File(Data.constData(), Data.size());
    if (File.U32(0) != HeaderSize) throw TMalformed{};
    // The check on the first U32 needed only 4 bytes, so this ensures the whole header is present
    // before the fixed offsets below are read.
    File.Need(0, HeaderSize);
    for (int I = 0; I < 16; ++I)
        if (static_cast<quint8>(Data[4 + I]) != LinkClsid[I]) throw TMalformed{};

    TLinkFields Fields;
    const quint32 Flags = File.U32(0x14);
    Fields.IconIndex = static_cast<qint32>(File.U32(0x38));
    Fields.ShowCommand = File.U32(0x3C);
    Fields.HotKey = File.U16(0x40);
    qsizetype Offset = HeaderSize;

    if (Flags & HasLinkTargetIDList) {
        // The stored list size excludes its own two-byte field, hence Offset + 2 and 2 + ListSize.
        const quint16 ListSize = File.U16(Offset);
        CheckIDList(File.Sub(Offset + 2, ListSize));
        Offset += 2 + ListSize;
    }

    if (Flags & HasLinkInfo) {
        // The link-info size counts its own size field, so the block starts at Offset.
        const quint32 InfoSize = File.U32(Offset);
        if (InfoSize < LinkInfoHeaderSize) throw TMalformed{};
        Fields.Target = ParseLinkInfo(File.Sub(Offset, InfoSize));
        Offset += InfoSize;
    }

    // Each counted string is read only when its flag is set. Counts are in characters: with
    // Unicode set, a count of 5 advances 2 + 10 bytes, and otherwise 2 + 5.
    const bool Unicode = Flags & IsUnicode;
    auto ReadString = [&](quint32 Flag, QString& Value) {
        if (!(Flags & Flag)) return;
        const quint16 Count = File.U16(Offset);
        Offset += 2;
        if (Unicode) {
            Value = File.Unicode(Offset, Count);
            Offset += 2 * qsizetype(Count);
        } else {
            Value = TBlock::DecodeAnsi(File.Bytes(Offset, Count));
            Offset += Count;
        }
    };
    // These calls share Offset, so their order must match the order of the strings in the file.
    ReadString(HasName, Fields.Description);
    ReadString(HasRelativePath, Fields.RelativePath);
    ReadString(HasWorkingDir, Fields.WorkingDir);
    ReadString(HasArguments, Fields.Arguments);
    ReadString(HasIconLocation, Fields.IconFileName);

    // Extra-data blocks up to the terminal block, which must be there.
    for (;;) {
        const quint32 BlockSize = File.U32(Offset);
        // The terminal block is any size under 4. Its 4 bytes must be present, otherwise U32
        // throws.
        if (BlockSize < 4) break;
        // Sizes from 4 to 7 cannot hold the signature at offset 4.
        if (BlockSize < 8) throw TMalformed{};
        const TBlock Block = File.Sub(Offset, BlockSize);
        const quint32 Signature = Block.U32(4);
        // Blocks with other signatures are skipped by their size. A repeated signature keeps the
        // last block's path.
        if (Signature == EnvironmentVariableDataSignature)
            Fields.EnvironmentTarget = EnvironmentPath(Block);
        else if (Signature == IconEnvironmentDataSignature)
            Fields.EnvironmentIcon = EnvironmentPath(Block);
        Offset += BlockSize;
    }
    return Fields;
}

// ---- Writing ----

class TWriter {
public:
    // Appends little-endian: 0x1234 is written as 0x34 then 0x12.
    void U16(quint32 Value)
    {
        FData.append(char(Value & 0xFF));
        FData.append(char(Value >> 8 & 0xFF));
    }
    void U32(quint32 Value)
    {
        U16(Value & 0xFFFF);
        U16(Value >> 16);
    }
    void U64(quint64 Value)
    {
        U32(quint32(Value));
        U32(quint32(Value >> 32));
    }
    void Bytes(const QByteArray& Value) { FData.append(Value); }
    void UnicodeChars(const QString& Value)
    {
        for (QChar C : Value)
            U16(C.unicode());
    }
    // Overwrites four already written bytes. Offset + 4 must not exceed Size().
    void Patch32(qsizetype Offset, quint32 Value)
    {
        for (int I = 0; I < 4; ++I)
            FData[Offset + I] = char(Value >> (8 * I) & 0xFF);
    }
    qsizetype Size() const { return FData.size(); }
    const QByteArray& Data() const { return FData; }

private:
    QByteArray FData;
};

// Milliseconds since 1970 as 100-nanosecond intervals since 1601.
quint64 FileTime(const QDateTime& Time)
{
    if (!Time.isValid()) return 0;
    // Example: the epoch itself gives 11644473600000 × 10000 = 116444736000000000.
    const qint64 Value = (Time.toMSecsSinceEpoch() + Q_INT64_C(11644473600000)) * 10000;
    // Times before 1601 come out negative and are stored as 0.
    return Value > 0 ? quint64(Value) : 0;
}

// Writes a link-info block with a UTF-16 header. For the target "/a", the offsets are: volume 36,
// base path 53, suffix 56, UTF-16 base path 57, UTF-16 suffix 63, for a total size of 65.
void WriteLinkInfo(TWriter& Out, const QString& Target)
{
    const qsizetype Start = Out.Size();
    // The 8-bit path is UTF-8, which the reader's UTF-8-or-Windows-1252 decoding takes back
    // unchanged.
    const QByteArray LocalBasePath = Target.toUtf8();
    constexpr quint32 VolumeIDSize = 0x11; // four fields and an empty label
    const quint32 VolumeOffset = LinkInfoHeaderSizeUnicode;
    const quint32 LocalBasePathOffset = VolumeOffset + VolumeIDSize;
    const quint32 SuffixOffset = LocalBasePathOffset + quint32(LocalBasePath.size()) + 1;
    const quint32 LocalBasePathUnicodeOffset = SuffixOffset + 1;
    const quint32 SuffixUnicodeOffset = LocalBasePathUnicodeOffset + 2 * quint32(Target.size()) + 2;

    Out.U32(0); // size, patched below
    Out.U32(LinkInfoHeaderSizeUnicode);
    Out.U32(VolumeIDAndLocalBasePath);
    Out.U32(VolumeOffset);
    Out.U32(LocalBasePathOffset);
    // No network block.
    Out.U32(0);
    Out.U32(SuffixOffset);
    Out.U32(LocalBasePathUnicodeOffset);
    Out.U32(SuffixUnicodeOffset);
    Out.U32(VolumeIDSize);
    Out.U32(DriveFixed);
    Out.U32(0);
    // The volume ID's four fields (size, drive type, a zero, and this label offset) take 16 bytes,
    // so the empty label's zero byte sits at 0x10 and the volume ID has 0x11 bytes.
    Out.U32(0x10);
    Out.Bytes(QByteArray(1, '\0'));
    Out.Bytes(LocalBasePath);
    Out.Bytes(QByteArray(2, '\0')); // end of the base path, empty suffix
    Out.UnicodeChars(Target);
    Out.U16(0);
    Out.U16(0); // empty suffix
    // Patched last, because the size is known only after the variable-length paths have been
    // written.
    Out.Patch32(Start, quint32(Out.Size() - Start));
}

} // namespace

void QelSetShellLinkLangType(TLangType Value)
{
    // Atomic, because every reader and writer in any thread reads it when raising a message.
    GLangType = Value;
}

TQelShellLinkData QelReadShellLink(const QString& FileName)
{
    const QFileInfo Info(FileName);
    // An empty name, a missing file or a directory all count as a missing link.
    if (FileName.isEmpty() || !Info.exists() || Info.isDir()) throw EQelShellLink(MessageText(msgLinkNotFound));
    // A FIFO or a device is no shortcut, and opening one could block or never end.
    if (!Info.isFile() || Info.size() > QelShellLinkMaxFileSize) throw EQelShellLink(MessageText(msgReadError));

    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) throw EQelShellLink(MessageText(msgReadError));
    // Reads one byte past the limit, so a file that grew after the size check is still caught.
    const QByteArray Data = File.read(QelShellLinkMaxFileSize + 1);
    if (File.error() != QFileDevice::NoError || Data.size() > QelShellLinkMaxFileSize)
        throw EQelShellLink(MessageText(msgReadError));

    TLinkFields Fields;
    try {
        Fields = ParseLink(Data);
    } catch (const TMalformed&) {
        throw EQelShellLink(MessageText(msgReadError));
    }

    // The target is chosen in this order: link info, then the environment block, then the relative
    // path.
    QString Target = Fields.Target;
    if (Target.isEmpty()) Target = Fields.EnvironmentTarget;
    if (Target.isEmpty() && !Fields.RelativePath.isEmpty()) {
        const QString Relative = MapLinkPath(Fields.RelativePath);
        // A relative path is resolved against the shortcut's folder. For a shortcut in
        // /home/u/Desktop, "..\bin\a" maps to "../bin/a" and resolves to "/home/u/bin/a".
        const bool Absolute = Relative.startsWith(u'/') || (Relative.size() >= 2 && Relative[1] == u':');
        Target = Absolute ? Relative : QDir::cleanPath(Info.absolutePath() + u'/' + Relative);
    }
    TQelShellLinkData Link;
    Link.Target = MapLinkPath(Target);
    Link.Description = Fields.Description;
    Link.WorkingDir = MapLinkPath(Fields.WorkingDir);
    Link.Arguments = Fields.Arguments;
    Link.ShowCommand = Fields.ShowCommand;
    Link.HotKey = Fields.HotKey;
    // The icon location string wins over the icon environment block.
    Link.IconFileName = MapLinkPath(Fields.IconFileName.isEmpty() ? Fields.EnvironmentIcon : Fields.IconFileName);
    Link.IconIndex = Fields.IconIndex;
    return Link;
}

void QelWriteShellLink(const QString& FileName, const TQelShellLinkData& Link)
{
    const QString& IconFileName = Link.IconFileName;
    // Counted strings hold at most 65535 code units; a zero would end the target early.
    for (const QString* Value : {&Link.Description, &Link.Target, &Link.WorkingDir, &Link.Arguments, &IconFileName})
        if (Value->size() > 0xFFFF) throw EQelShellLink(MessageText(msgWriteError));
    // The target is written zero-terminated into the link info, so an embedded zero would cut it
    // short.
    if (FileName.isEmpty() || Link.Target.contains(QChar(0))) throw EQelShellLink(MessageText(msgWriteError));

    // The writer never sets HasLinkTargetIDList or HasRelativePath.
    quint32 Flags = IsUnicode;
    if (!Link.Target.isEmpty()) Flags |= HasLinkInfo;
    if (!Link.Description.isEmpty()) Flags |= HasName;
    if (!Link.WorkingDir.isEmpty()) Flags |= HasWorkingDir;
    if (!Link.Arguments.isEmpty()) Flags |= HasArguments;
    if (!IconFileName.isEmpty()) Flags |= HasIconLocation;

    // The header records the target's attributes, times and size, as readers expect.
    const QFileInfo TargetInfo(Link.Target);
    // With an empty or missing target, the attributes are normal and the times and size are 0.
    const bool TargetExists = !Link.Target.isEmpty() && TargetInfo.exists();
    TWriter Out;
    Out.U32(HeaderSize);
    Out.Bytes(QByteArray(reinterpret_cast<const char*>(LinkClsid.data()), int(LinkClsid.size())));
    Out.U32(Flags);
    Out.U32(TargetExists && TargetInfo.isDir() ? FileAttributeDirectory : FileAttributeNormal);
    Out.U64(TargetExists ? FileTime(TargetInfo.birthTime()) : 0);
    Out.U64(TargetExists ? FileTime(TargetInfo.lastRead()) : 0);
    Out.U64(TargetExists ? FileTime(TargetInfo.lastModified()) : 0);
    Out.U32(TargetExists && TargetInfo.isFile() ? quint32(TargetInfo.size()) : 0);
    Out.U32(quint32(Link.IconIndex));
    Out.U32(Link.ShowCommand);
    Out.U16(Link.HotKey);
    // These ten zero bytes complete the 0x4C-byte header.
    Out.U16(0);
    Out.U32(0);
    Out.U32(0);

    // The link info must come before the strings, and the strings follow the reader's order: name,
    // working directory, arguments, icon location.
    if (Flags & HasLinkInfo) WriteLinkInfo(Out, Link.Target);
    for (const QString* Value : {&Link.Description, &Link.WorkingDir, &Link.Arguments, &IconFileName})
        if (!Value->isEmpty()) {
            // The count is in UTF-16 code units, already checked to be at most 0xFFFF.
            Out.U16(quint16(Value->size()));
            Out.UnicodeChars(*Value);
        }
    Out.U32(0); // terminal extra-data block

    // QSaveFile replaces FileName only when commit succeeds, so a failed write leaves the old file
    // in place.
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly) || File.write(Out.Data()) != Out.Size() || !File.commit())
        throw EQelShellLink(MessageText(msgWriteError));
}
