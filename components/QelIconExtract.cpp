// Reading icons from .ico files and from the icon resources of executables and libraries.
#include "QelIconExtract.h"

#include <QFile>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------------
// Byte source: a regular file read piece by piece, or bytes in memory. Every read names its
// range and fails unless the whole range is inside the source.

class TQelIconFile::TSource {
public:
    explicit TSource(const QByteArray& Data)
        : FData(Data)
        , FSize(Data.size())
    {
    }
    explicit TSource(const QString& FileName)
    {
        // Non-blocking so that a FIFO put where a file was expected cannot hang the caller;
        // anything but a regular file is refused before it is read.
        FHandle = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat Info;
        if (FHandle < 0 || ::fstat(FHandle, &Info) != 0 || !S_ISREG(Info.st_mode)) {
            Close();
            return;
        }
        FSize = Info.st_size;
    }
    ~TSource() { Close(); }
    TSource(const TSource&) = delete;
    TSource& operator=(const TSource&) = delete;

    qint64 Size() const { return FSize; }

    // The Length bytes at Offset, or an empty array when any of them is outside the source.
    QByteArray Read(quint64 Offset, quint64 Length) const
    {
        if (Length == 0 || Offset > quint64(FSize) || Length > quint64(FSize) - Offset) return {};
        if (FHandle < 0) return FData.mid(qsizetype(Offset), qsizetype(Length));
        QByteArray Result(qsizetype(Length), Qt::Uninitialized);
        quint64 Done = 0;
        while (Done < Length) {
            const ssize_t Got = ::pread(FHandle, Result.data() + Done, size_t(Length - Done), off_t(Offset + Done));
            if (Got < 0 && errno == EINTR) continue;
            if (Got <= 0) return {}; // the file shrank or cannot be read: treat the range as missing
            Done += quint64(Got);
        }
        return Result;
    }

private:
    void Close()
    {
        if (FHandle >= 0) ::close(FHandle);
        FHandle = -1;
        FSize = 0;
    }

    QByteArray FData;
    int FHandle = -1;
    qint64 FSize = 0;
};

namespace {

// Little-endian fields at checked positions; the caller has made sure the bytes are there.
quint16 U16(const QByteArray& B, qsizetype At)
{
    return qFromLittleEndian<quint16>(B.constData() + At);
}
quint32 U32(const QByteArray& B, qsizetype At)
{
    return qFromLittleEndian<quint32>(B.constData() + At);
}
qint32 S32(const QByteArray& B, qsizetype At)
{
    return qFromLittleEndian<qint32>(B.constData() + At);
}
quint32 U32BE(const QByteArray& B, qsizetype At)
{
    return qFromBigEndian<quint32>(B.constData() + At);
}

const char PngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int PngHeadSize = 8 + 8 + 13; // signature, IHDR length and type, IHDR data
constexpr int DibHeadSize = 40;         // BITMAPINFOHEADER
constexpr int ProbeSize = std::max(PngHeadSize, DibHeadSize);

bool IsPng(const QByteArray& Head)
{
    return Head.size() >= 8 && std::memcmp(Head.constData(), PngSignature, 8) == 0;
}

// The layout of a stored bitmap image, from its header, checked against the stored size.
struct TDibLayout {
    int Width = 0;
    int Height = 0; // of the image; the stored height counts the AND mask too
    int BitCount = 0;
    qint64 PaletteAt = 0;
    int PaletteCount = 0;
    qint64 PixelsAt = 0;
    qint64 XorStride = 0;
    qint64 MaskAt = 0;
    qint64 MaskStride = 0;
    bool HasMask = false;
};

bool ReadDibLayout(const QByteArray& Head, qint64 StoredSize, TDibLayout& L)
{
    if (Head.size() < DibHeadSize) return false;
    const quint32 HeaderSize = U32(Head, 0);
    const qint32 Width = S32(Head, 4);
    const qint32 StoredHeight = S32(Head, 8);
    const quint16 Planes = U16(Head, 12);
    const quint16 BitCount = U16(Head, 14);
    const quint32 Compression = U32(Head, 16);
    const quint32 ColorsUsed = U32(Head, 32);
    // Header sizes from BITMAPINFOHEADER up to BITMAPV5HEADER; only uncompressed pixels.
    if (HeaderSize < 40 || HeaderSize > 124 || Planes != 1 || Compression != 0) return false;
    if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 16 && BitCount != 24 && BitCount != 32)
        return false;
    // The stored height is twice the image's: the colour rows, then the AND mask rows.
    if (Width < 1 || Width > TQelIconFile::MaxImageSide || StoredHeight < 2 ||
        StoredHeight / 2 > TQelIconFile::MaxImageSide)
        return false;
    if (ColorsUsed > 256 || (BitCount <= 8 && ColorsUsed > (1u << BitCount))) return false;
    L.Width = Width;
    L.Height = StoredHeight / 2;
    L.BitCount = BitCount;
    L.PaletteAt = HeaderSize;
    L.PaletteCount = BitCount <= 8 ? int(ColorsUsed ? ColorsUsed : 1u << BitCount) : 0;
    // A colour table may follow deeper headers too; it is skipped.
    L.PixelsAt = L.PaletteAt + qint64(ColorsUsed ? ColorsUsed : (BitCount <= 8 ? 1u << BitCount : 0)) * 4;
    L.XorStride = (qint64(Width) * BitCount + 31) / 32 * 4;
    L.MaskStride = (qint64(Width) + 31) / 32 * 4;
    L.MaskAt = L.PixelsAt + L.XorStride * L.Height;
    if (L.MaskAt > StoredSize) return false;
    L.HasMask = L.MaskAt + L.MaskStride * L.Height <= StoredSize;
    return true;
}

bool ReadPngSize(const QByteArray& Head, int& Width, int& Height)
{
    if (Head.size() < PngHeadSize || !IsPng(Head) || U32BE(Head, 8) != 13 || Head.mid(12, 4) != "IHDR") return false;
    const quint32 W = U32BE(Head, 16);
    const quint32 H = U32BE(Head, 20);
    if (W < 1 || H < 1 || W > quint32(TQelIconFile::MaxImageSide) || H > quint32(TQelIconFile::MaxImageSide))
        return false;
    Width = int(W);
    Height = int(H);
    return true;
}

// What the first bytes of a stored image say about it, when they promise an image that
// decodes: the check an icon must pass to be counted.
struct TImageHead {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
};

bool DescribeImage(const QByteArray& Head, qint64 StoredSize, TImageHead& Info)
{
    if (IsPng(Head)) {
        Info.BitCount = 32;
        return ReadPngSize(Head, Info.Width, Info.Height);
    }
    TDibLayout Layout;
    if (!ReadDibLayout(Head, StoredSize, Layout)) return false;
    Info = {Layout.Width, Layout.Height, Layout.BitCount};
    return true;
}

bool ProbeImage(const QByteArray& Head, qint64 StoredSize)
{
    TImageHead Info;
    return DescribeImage(Head, StoredSize, Info);
}

QImage DecodeDib(const QByteArray& Data)
{
    TDibLayout L;
    if (!ReadDibLayout(Data, Data.size(), L)) return {};
    QImage Image(L.Width, L.Height, QImage::Format_ARGB32);
    if (Image.isNull()) return {};
    const uchar* Bytes = reinterpret_cast<const uchar*>(Data.constData());

    QRgb Palette[256];
    for (int I = 0; I < L.PaletteCount; ++I) {
        // RGBQUAD: blue, green, red, unused; the layout has placed all of them before the pixels.
        const qint64 At = L.PaletteAt + qint64(I) * 4;
        Palette[I] = qRgb(Bytes[At + 2], Bytes[At + 1], Bytes[At]);
    }

    bool AnyAlpha = false;
    for (int Row = 0; Row < L.Height; ++Row) {
        // Rows are stored bottom-up.
        const uchar* Src = Bytes + L.PixelsAt + L.XorStride * Row;
        QRgb* Dst = reinterpret_cast<QRgb*>(Image.scanLine(L.Height - 1 - Row));
        for (int X = 0; X < L.Width; ++X) {
            QRgb Pixel = 0;
            switch (L.BitCount) {
            case 1:
            case 4:
            case 8: {
                const int Bit = X * L.BitCount;
                const int Shift = 8 - L.BitCount - Bit % 8;
                const int Index = (Src[Bit / 8] >> Shift) & ((1 << L.BitCount) - 1);
                Pixel = Index < L.PaletteCount ? Palette[Index] : qRgb(0, 0, 0);
                break;
            }
            case 16: {
                const int V = Src[2 * X] | Src[2 * X + 1] << 8;
                const auto Five = [](int C) { return (C << 3) | (C >> 2); };
                Pixel = qRgb(Five((V >> 10) & 31), Five((V >> 5) & 31), Five(V & 31));
                break;
            }
            case 24:
                Pixel = qRgb(Src[3 * X + 2], Src[3 * X + 1], Src[3 * X]);
                break;
            case 32:
                Pixel = qRgba(Src[4 * X + 2], Src[4 * X + 1], Src[4 * X], Src[4 * X + 3]);
                AnyAlpha = AnyAlpha || Src[4 * X + 3] != 0;
                break;
            }
            Dst[X] = Pixel;
        }
    }

    // Images without an alpha channel (or with one left all zero) take their transparency
    // from the AND mask: a set bit is a transparent pixel.
    if (L.BitCount == 32 && AnyAlpha) return Image;
    for (int Row = 0; Row < L.Height; ++Row) {
        const uchar* Mask = L.HasMask ? Bytes + L.MaskAt + L.MaskStride * Row : nullptr;
        QRgb* Dst = reinterpret_cast<QRgb*>(Image.scanLine(L.Height - 1 - Row));
        for (int X = 0; X < L.Width; ++X) {
            const bool Transparent = Mask && (Mask[X / 8] >> (7 - X % 8) & 1);
            Dst[X] = Transparent ? qRgba(0, 0, 0, 0) : (Dst[X] | 0xff000000u);
        }
    }
    return Image;
}

QImage DecodeAny(const QByteArray& Data)
{
    if (!IsPng(Data)) return DecodeDib(Data);
    int Width = 0, Height = 0;
    if (!ReadPngSize(Data, Width, Height)) return {};
    // The header has bounded the size, so the decoder allocates no more than a capped image.
    QImage Image = QImage::fromData(Data, "PNG");
    if (Image.isNull() || Image.width() != Width || Image.height() != Height) return {};
    return Image.convertToFormat(QImage::Format_ARGB32);
}

constexpr quint32 RtIcon = 3;
constexpr quint32 RtGroupIcon = 14;
constexpr int IconDirSize = 6;
constexpr int IconFileEntrySize = 16;  // ICONDIRENTRY
constexpr int IconGroupEntrySize = 14; // GRPICONDIRENTRY
constexpr qint64 MaxGroupBytes = IconDirSize + qint64(0xffff) * IconGroupEntrySize;
constexpr int MaxSections = 96;
// Language entries read under one resource name: the first data entry is the one used.
constexpr int MaxLanguageEntries = 16;

// A DOS executable's e_lfanew: where its PE or NE header starts; nothing without the "MZ" header.
std::optional<quint64> NewHeaderOffset(const TQelIconFile::TSource& Source)
{
    const QByteArray Dos = Source.Read(0, 64);
    if (Dos.isEmpty() || Dos[0] != 'M' || Dos[1] != 'Z') return std::nullopt;
    return U32(Dos, 0x3C);
}

// An icon directory header (reserved 0, type 1) and its entry count, capped.
int IconDirCount(const QByteArray& Head)
{
    if (Head.size() < IconDirSize || U16(Head, 0) != 0 || U16(Head, 2) != 1) return 0;
    return std::min<int>(U16(Head, 4), TQelIconFile::MaxImagesPerIcon);
}

} // namespace

QImage TQelIconFile::DecodeImage(const QByteArray& Data)
{
    return DecodeAny(Data);
}

// ---------------------------------------------------------------------------------------

TQelIconFile::TQelIconFile(const QString& FileName)
    : FSource(std::make_unique<TSource>(FileName))
{
    LoadDirectory();
}

TQelIconFile::TQelIconFile(const QByteArray& Data)
    : FSource(std::make_unique<TSource>(Data))
{
    LoadDirectory();
}

TQelIconFile::~TQelIconFile() = default;

void TQelIconFile::LoadDirectory()
{
    if (!LoadIconFile() && !LoadPeFile() && !LoadNeFile()) {
        FIcons.clear();
        FIconResources.clear();
    }
}

bool TQelIconFile::LoadIconFile()
{
    const int Count = IconDirCount(FSource->Read(0, IconDirSize));
    if (Count == 0) return false;
    TIconEntry Icon;
    for (int I = 0; I < Count; ++I) {
        const QByteArray Entry = FSource->Read(IconDirSize + quint64(I) * IconFileEntrySize, IconFileEntrySize);
        if (Entry.isEmpty()) break; // a directory cut short keeps the entries before the cut
        const TSpan Span{qint64(U32(Entry, 12)), qint64(U32(Entry, 8))};
        if (Span.Size <= 0 || Span.Size > MaxImageBytes) continue;
        if (ProbeImage(FSource->Read(quint64(Span.Offset), quint64(std::min<qint64>(Span.Size, ProbeSize))),
                       Span.Size) &&
            Span.Offset + Span.Size <= FSource->Size())
            Icon.Images.push_back(Span);
    }
    if (Icon.Images.empty()) return false;
    FIcons.push_back(std::move(Icon));
    return true;
}

bool TQelIconFile::LoadPeFile()
{
    // The PE signature and COFF file header at the DOS header's e_lfanew.
    const std::optional<quint64> NewHeader = NewHeaderOffset(*FSource);
    if (!NewHeader) return false;
    const quint64 PeAt = *NewHeader;
    const QByteArray Coff = FSource->Read(PeAt, 24);
    if (Coff.isEmpty() || !Coff.startsWith(QByteArray("PE\0\0", 4))) return false;
    const int SectionCount = std::min<int>(U16(Coff, 6), MaxSections);
    const quint16 OptionalSize = U16(Coff, 20);
    const QByteArray Optional = FSource->Read(PeAt + 24, OptionalSize);
    if (Optional.size() < 2) return false;
    // The data directories follow the fixed fields, which are longer in PE32+.
    qsizetype CountAt = 0;
    switch (U16(Optional, 0)) {
    case 0x10B:
        CountAt = 92;
        break;
    case 0x20B:
        CountAt = 108;
        break;
    default:
        return false;
    }
    const qsizetype ResourceDirAt = CountAt + 4 + 2 * 8; // the third data directory
    if (Optional.size() < ResourceDirAt + 8 || U32(Optional, CountAt) < 3) return false;
    const quint32 RootRva = U32(Optional, ResourceDirAt);
    if (RootRva == 0) return false;

    struct TSection {
        quint64 Rva, RawSize, RawAt;
    };
    std::vector<TSection> Sections;
    const QByteArray Table = FSource->Read(PeAt + 24 + OptionalSize, quint64(SectionCount) * 40);
    for (int I = 0; I < SectionCount && !Table.isEmpty(); ++I)
        Sections.push_back({U32(Table, I * 40 + 12), U32(Table, I * 40 + 16), U32(Table, I * 40 + 20)});

    // Relative virtual address of Length bytes -> file offset, when a section's stored data
    // holds all of them.
    const auto ToOffset = [&Sections](quint64 Rva, quint64 Length, quint64& Offset) {
        for (const TSection& S : Sections)
            if (Rva >= S.Rva && Rva - S.Rva <= S.RawSize && Length <= S.RawSize - (Rva - S.Rva)) {
                Offset = S.RawAt + (Rva - S.Rva);
                return true;
            }
        return false;
    };
    const auto ReadRva = [&](quint64 Rva, quint64 Length) {
        quint64 Offset = 0;
        return ToOffset(Rva, Length, Offset) ? FSource->Read(Offset, Length) : QByteArray();
    };
    struct TDirEntry {
        quint32 Name, Data;
    };
    // A resource directory's entries, the first MaxEntries of them; its offsets are relative
    // to the root directory.
    const auto ReadDirectory = [&](quint32 DirOffset, int MaxEntries) {
        std::vector<TDirEntry> Entries;
        const QByteArray Head = ReadRva(quint64(RootRva) + DirOffset, 16);
        if (Head.isEmpty()) return Entries;
        const int Count = std::min(int(U16(Head, 12)) + int(U16(Head, 14)), MaxEntries);
        const QByteArray Raw = ReadRva(quint64(RootRva) + DirOffset + 16, quint64(Count) * 8);
        for (int I = 0; I < Count && !Raw.isEmpty(); ++I)
            Entries.push_back({U32(Raw, I * 8), U32(Raw, I * 8 + 4)});
        return Entries;
    };
    const auto IsDirectory = [](quint32 Data) { return (Data & 0x80000000u) != 0; };
    const auto IsNamed = [](quint32 Name) { return (Name & 0x80000000u) != 0; };
    // The data of the first language under a named resource, as a file span.
    const auto ResourceData = [&](const TDirEntry& NameEntry, quint64 MaxSize, TSpan& Span) {
        if (!IsDirectory(NameEntry.Data)) return false;
        for (const TDirEntry& Language : ReadDirectory(NameEntry.Data & 0x7fffffffu, MaxLanguageEntries)) {
            if (IsDirectory(Language.Data)) continue;
            const QByteArray DataEntry = ReadRva(quint64(RootRva) + Language.Data, 16);
            if (DataEntry.isEmpty()) return false;
            const quint32 Rva = U32(DataEntry, 0);
            const quint32 Size = U32(DataEntry, 4);
            quint64 Offset = 0;
            if (Size == 0 || Size > MaxSize || !ToOffset(Rva, Size, Offset) || Offset + Size > quint64(FSource->Size()))
                return false;
            Span = {qint64(Offset), qint64(Size)};
            return true;
        }
        return false;
    };

    // The type level: the first icon and icon-group entries.
    const std::vector<TDirEntry> Types = ReadDirectory(0, 0x20000);
    const auto TypeDirectory = [&](quint32 Type) -> std::optional<quint32> {
        for (const TDirEntry& E : Types)
            if (!IsNamed(E.Name) && E.Name == Type)
                return IsDirectory(E.Data) ? std::optional<quint32>(E.Data & 0x7fffffffu) : std::nullopt;
        return std::nullopt;
    };
    const auto IconType = TypeDirectory(RtIcon);
    const auto GroupType = TypeDirectory(RtGroupIcon);
    if (!IconType || !GroupType) return false;

    for (const TDirEntry& E : ReadDirectory(*IconType, 0x20000)) {
        TSpan Span;
        if (!IsNamed(E.Name) && ResourceData(E, MaxImageBytes, Span))
            FIconResources.emplace_back(quint16(E.Name), Span);
    }
    SortIconResources();
    for (const TDirEntry& E : ReadDirectory(*GroupType, 0x20000)) {
        TSpan Group;
        if (ResourceData(E, MaxGroupBytes, Group) && !AddGroup(Group)) break;
    }
    return !FIcons.empty();
}

bool TQelIconFile::LoadNeFile()
{
    // DOS header, then the "NE" header at e_lfanew; its resource table lies at a 16-bit offset
    // from that header: an alignment shift, then per type a TYPEINFO followed by its NAMEINFOs,
    // ended by a type of 0.
    const std::optional<quint64> NewHeader = NewHeaderOffset(*FSource);
    if (!NewHeader) return false;
    const quint64 NeAt = *NewHeader;
    const QByteArray Header = FSource->Read(NeAt, 0x40);
    if (Header.isEmpty() || Header[0] != 'N' || Header[1] != 'E') return false;
    quint64 At = NeAt + U16(Header, 0x24);
    const QByteArray Shift = FSource->Read(At, 2);
    // Beyond 2^20 every resource would start past any file we read.
    if (Shift.isEmpty() || U16(Shift, 0) > 20) return false;
    const int AlignShift = U16(Shift, 0);
    At += 2;

    std::vector<TSpan> Groups;
    constexpr int NameInfoSize = 12;
    constexpr quint16 NeIcon = 0x8000 | RtIcon;
    constexpr quint16 NeGroupIcon = 0x8000 | RtGroupIcon;
    // Types are few; the cap only stops a table that never ends.
    for (int Type = 0; Type < 1024; ++Type) {
        const QByteArray TypeInfo = FSource->Read(At, 8);
        if (TypeInfo.isEmpty() || U16(TypeInfo, 0) == 0) break;
        const quint16 TypeId = U16(TypeInfo, 0);
        const int Count = U16(TypeInfo, 2);
        const quint64 NamesAt = At + 8;
        At = NamesAt + quint64(Count) * NameInfoSize;
        if (TypeId != NeIcon && TypeId != NeGroupIcon) continue;
        const QByteArray Names = FSource->Read(NamesAt, quint64(Count) * NameInfoSize);
        if (Names.isEmpty()) continue;
        for (int I = 0; I < Count; ++I) {
            const qsizetype N = qsizetype(I) * NameInfoSize;
            const TSpan Span{qint64(quint64(U16(Names, N)) << AlignShift),
                             qint64(quint64(U16(Names, N + 2)) << AlignShift)};
            const quint16 Id = U16(Names, N + 6);
            if (Span.Size == 0 || Span.Offset + Span.Size > FSource->Size()) continue;
            if (TypeId == NeGroupIcon && Span.Size <= MaxGroupBytes)
                Groups.push_back(Span);
            else if (TypeId == NeIcon && (Id & 0x8000) && Span.Size <= MaxImageBytes)
                FIconResources.emplace_back(quint16(Id & 0x7fff), Span);
        }
    }
    SortIconResources();
    for (const TSpan& Group : Groups)
        if (!AddGroup(Group)) break;
    return !FIcons.empty();
}

void TQelIconFile::SortIconResources()
{
    // Sorted for look-up; the first of equal identifiers wins.
    std::stable_sort(FIconResources.begin(), FIconResources.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    FByResource = true;
}

bool TQelIconFile::AddGroup(const TSpan& Group)
{
    TIconEntry Icon;
    Icon.Group = Group;
    // Counted only when one of its images has a header that promises a decodable image.
    const std::vector<TSpan> Images = ImageSpans(Icon);
    const bool Usable = std::any_of(Images.begin(), Images.end(), [this](const TSpan& Span) {
        return ProbeImage(FSource->Read(quint64(Span.Offset), quint64(std::min<qint64>(Span.Size, ProbeSize))),
                          Span.Size);
    });
    if (Usable) FIcons.push_back(std::move(Icon));
    return int(FIcons.size()) < MaxIcons;
}

std::vector<TQelIconFile::TSpan> TQelIconFile::ImageSpans(const TIconEntry& Entry) const
{
    if (!FByResource) return Entry.Images;
    std::vector<TSpan> Spans;
    // Entries past the cap are not read at all.
    const qint64 Wanted =
        std::min<qint64>(Entry.Group.Size, IconDirSize + qint64(MaxImagesPerIcon) * IconGroupEntrySize);
    const QByteArray Group = FSource->Read(quint64(Entry.Group.Offset), quint64(Wanted));
    const int Count = IconDirCount(Group);
    for (int I = 0; I < Count; ++I) {
        const qsizetype At = IconDirSize + qsizetype(I) * IconGroupEntrySize;
        if (At + IconGroupEntrySize > Group.size()) break;
        const quint16 Id = U16(Group, At + 12);
        const auto Found = std::lower_bound(FIconResources.begin(), FIconResources.end(), Id,
                                            [](const auto& R, quint16 Key) { return R.first < Key; });
        if (Found != FIconResources.end() && Found->first == Id) Spans.push_back(Found->second);
    }
    return Spans;
}

QList<QImage> TQelIconFile::Images(int Index) const
{
    if (Index < 0 || Index >= Count()) return {};
    // Candidates by size, largest first, each size's deepest first; only the headers are read
    // here, so that an icon listing many images decodes just the few it shows.
    struct TCandidate {
        TSpan Span;
        int BitCount;
    };
    std::map<std::pair<int, int>, std::vector<TCandidate>, std::greater<>> BySize;
    std::vector<std::pair<qint64, qint64>> Seen;
    for (const TSpan& Span : ImageSpans(FIcons[size_t(Index)])) {
        const std::pair<qint64, qint64> Key{Span.Offset, Span.Size};
        if (std::find(Seen.begin(), Seen.end(), Key) != Seen.end()) continue;
        Seen.push_back(Key);
        TImageHead Info;
        const QByteArray Head = FSource->Read(quint64(Span.Offset), quint64(std::min<qint64>(Span.Size, ProbeSize)));
        if (DescribeImage(Head, Span.Size, Info)) BySize[{Info.Width, Info.Height}].push_back({Span, Info.BitCount});
    }
    QList<QImage> Result;
    qint64 Budget = MaxIconBytes;
    for (auto& [Size, Candidates] : BySize) {
        std::stable_sort(Candidates.begin(), Candidates.end(),
                         [](const TCandidate& A, const TCandidate& B) { return A.BitCount > B.BitCount; });
        // The next candidate of a size stands in when one fails to decode.
        for (const TCandidate& C : Candidates) {
            const qint64 Cost = std::max<qint64>(C.Span.Size, qint64(Size.first) * Size.second * 4);
            if (Cost > Budget) continue;
            Budget -= Cost;
            const QImage Image = DecodeAny(FSource->Read(quint64(C.Span.Offset), quint64(C.Span.Size)));
            if (Image.isNull() || Image.size() != QSize(Size.first, Size.second)) continue;
            Result << Image;
            break;
        }
    }
    return Result;
}

QIcon TQelIconFile::Icon(int Index) const
{
    QIcon Result;
    for (const QImage& Image : Images(Index))
        Result.addPixmap(QPixmap::fromImage(Image));
    return Result;
}

int QelIconCount(const QString& FileName)
{
    return TQelIconFile(FileName).Count();
}

QIcon QelExtractIcon(const QString& FileName, int Index)
{
    return TQelIconFile(FileName).Icon(Index);
}
