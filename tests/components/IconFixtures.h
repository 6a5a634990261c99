// Icon files and PE files built in memory, field by field, from the layouts of the icon file
// (ICONDIR, ICONDIRENTRY, BITMAPINFOHEADER with XOR and AND masks) and of PE/COFF images (DOS
// header, COFF file header, optional header, section table, resource directory tree with
// RT_ICON and RT_GROUP_ICON, GRPICONDIR).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QRgb>

#include <functional>
#include <map>
#include <vector>

namespace IconFixtures {

inline void Put16(QByteArray& B, qsizetype At, quint32 V)
{
    B[At] = char(V & 0xff);
    B[At + 1] = char(V >> 8 & 0xff);
}

inline void Put32(QByteArray& B, qsizetype At, quint32 V)
{
    Put16(B, At, V & 0xffff);
    Put16(B, At + 2, V >> 16);
}

inline void Add16(QByteArray& B, quint32 V)
{
    B.append(2, '\0');
    Put16(B, B.size() - 2, V);
}

inline void Add32(QByteArray& B, quint32 V)
{
    B.append(4, '\0');
    Put32(B, B.size() - 4, V);
}

using TPixel = std::function<QRgb(int X, int Y)>;

// One stored image as an icon holds it, with what its directory entry says about it.
struct TStoredImage {
    QByteArray Data;
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
};

// A device-independent bitmap of an icon: header, palette (up to 8 bits a pixel), colour rows
// and AND mask rows, both bottom-up. A pixel with alpha 0 is marked transparent in the mask;
// only 32-bit images keep the alpha itself.
inline TStoredImage Dib(int Width, int Height, int BitCount, const TPixel& Pixel, bool WithMask = true)
{
    std::vector<QRgb> Palette;
    std::map<QRgb, int> PaletteIndex;
    if (BitCount <= 8)
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X) {
                const QRgb Colour = Pixel(X, Y) | 0xff000000u;
                if (PaletteIndex.emplace(Colour, int(Palette.size())).second) Palette.push_back(Colour);
            }
    QByteArray B;
    Add32(B, 40);
    Add32(B, quint32(Width));
    Add32(B, quint32(2 * Height));
    Add16(B, 1);
    Add16(B, quint32(BitCount));
    Add32(B, 0); // BI_RGB
    Add32(B, 0);
    Add32(B, 0);
    Add32(B, 0);
    Add32(B, BitCount <= 8 ? quint32(Palette.size()) : 0);
    Add32(B, 0);
    for (QRgb Colour : Palette) {
        B.append(char(qBlue(Colour)));
        B.append(char(qGreen(Colour)));
        B.append(char(qRed(Colour)));
        B.append('\0');
    }
    const int Stride = (Width * BitCount + 31) / 32 * 4;
    for (int Row = Height - 1; Row >= 0; --Row) {
        QByteArray Line(Stride, '\0');
        for (int X = 0; X < Width; ++X) {
            const QRgb C = Pixel(X, Row);
            switch (BitCount) {
            case 1:
            case 4:
            case 8: {
                const int Index = PaletteIndex[C | 0xff000000u];
                const int Bit = X * BitCount;
                Line[Bit / 8] = char(quint8(Line[Bit / 8]) | Index << (8 - BitCount - Bit % 8));
                break;
            }
            case 16:
                Put16(Line, 2 * X, quint32(qRed(C) >> 3 << 10 | qGreen(C) >> 3 << 5 | qBlue(C) >> 3));
                break;
            case 24:
                Line[3 * X] = char(qBlue(C));
                Line[3 * X + 1] = char(qGreen(C));
                Line[3 * X + 2] = char(qRed(C));
                break;
            case 32:
                Line[4 * X] = char(qBlue(C));
                Line[4 * X + 1] = char(qGreen(C));
                Line[4 * X + 2] = char(qRed(C));
                Line[4 * X + 3] = char(qAlpha(C));
                break;
            }
        }
        B += Line;
    }
    if (WithMask) {
        const int MaskStride = (Width + 31) / 32 * 4;
        for (int Row = Height - 1; Row >= 0; --Row) {
            QByteArray Line(MaskStride, '\0');
            for (int X = 0; X < Width; ++X)
                if (qAlpha(Pixel(X, Row)) == 0) Line[X / 8] = char(quint8(Line[X / 8]) | 0x80 >> (X % 8));
            B += Line;
        }
    }
    return {B, Width, Height, BitCount};
}

inline TStoredImage Png(int Width, int Height, const TPixel& Pixel)
{
    QImage Image(Width, Height, QImage::Format_ARGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Image.setPixel(X, Y, Pixel(X, Y));
    QByteArray Data;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    return {Data, Width, Height, 32};
}

inline TPixel Solid(QRgb Colour)
{
    return [Colour](int, int) { return Colour; };
}

// An icon file: ICONDIR, one ICONDIRENTRY per image, then the images in order.
inline QByteArray IcoFile(const QList<TStoredImage>& Images)
{
    QByteArray B;
    Add16(B, 0);
    Add16(B, 1);
    Add16(B, quint32(Images.size()));
    qint64 At = 6 + 16 * Images.size();
    for (const TStoredImage& I : Images) {
        B.append(char(I.Width >= 256 ? 0 : I.Width));
        B.append(char(I.Height >= 256 ? 0 : I.Height));
        B.append(char(I.BitCount < 8 ? 1 << I.BitCount : 0));
        B.append('\0');
        Add16(B, 1);
        Add16(B, quint32(I.BitCount));
        Add32(B, quint32(I.Data.size()));
        Add32(B, quint32(At));
        At += I.Data.size();
    }
    for (const TStoredImage& I : Images)
        B += I.Data;
    return B;
}

// A group of a PE file: the icon resource identifiers it names (an identifier without a
// resource makes a dangling reference).
struct TGroup {
    quint16 Id = 0;
    QList<quint16> IconIds;
};

struct TPeFixture {
    QList<std::pair<quint16, TStoredImage>> Icons; // RT_ICON resources, by identifier
    QList<TGroup> Groups;                          // RT_GROUP_ICON resources, in this order
    bool Pe32Plus = false;
};

// Each group's GRPICONDIR: the entries describe the icons they name (zeros for a dangling one).
inline QList<QByteArray> GroupDirectories(const TPeFixture& F)
{
    std::map<quint16, const TStoredImage*> IconById;
    for (const auto& [Id, Image] : F.Icons)
        IconById[Id] = &Image;
    QList<QByteArray> Result;
    for (const TGroup& G : F.Groups) {
        QByteArray D;
        Add16(D, 0);
        Add16(D, 1);
        Add16(D, quint32(G.IconIds.size()));
        for (quint16 Id : G.IconIds) {
            const TStoredImage* I = IconById.count(Id) ? IconById[Id] : nullptr;
            D.append(char(I && I->Width < 256 ? I->Width : 0));
            D.append(char(I && I->Height < 256 ? I->Height : 0));
            D.append(2, '\0');
            Add16(D, 1);
            Add16(D, quint32(I ? I->BitCount : 32));
            Add32(D, quint32(I ? I->Data.size() : 0));
            Add16(D, Id);
        }
        Result << D;
    }
    return Result;
}

// A resource-only image: DOS header, "PE\0\0", COFF header, optional header with 16 data
// directories, one ".rsrc" section at RVA 0x1000 stored at file offset 0x200. The resource
// tree has the three levels (type, name, language 1033); its data entries hold RVAs.
inline QByteArray PeFile(const TPeFixture& F)
{
    constexpr quint32 SectionRva = 0x1000;
    constexpr quint32 SectionAt = 0x200;
    const QList<QByteArray> GroupData = GroupDirectories(F);

    // Layout of the section: root, the two type directories, one language directory per
    // resource, the data entries, then the data.
    const int IconCount = int(F.Icons.size());
    const int GroupCount = int(F.Groups.size());
    const auto DirSize = [](int Entries) { return 16 + 8 * Entries; };
    const quint32 RootAt = 0;
    const quint32 IconTypeAt = RootAt + DirSize(2);
    const quint32 GroupTypeAt = IconTypeAt + DirSize(IconCount);
    const quint32 LangAt = GroupTypeAt + DirSize(GroupCount);
    const quint32 DataEntryAt = LangAt + DirSize(1) * (IconCount + GroupCount);
    quint32 DataAt = DataEntryAt + 16 * (IconCount + GroupCount);

    QByteArray S;
    const auto AddDir = [&S](int IdEntries) {
        Add32(S, 0);
        Add32(S, 0);
        Add16(S, 4);
        Add16(S, 0);
        Add16(S, 0);
        Add16(S, quint32(IdEntries));
    };
    AddDir(2);
    Add32(S, 3);
    Add32(S, 0x80000000u | IconTypeAt);
    Add32(S, 14);
    Add32(S, 0x80000000u | GroupTypeAt);
    AddDir(IconCount);
    for (int I = 0; I < IconCount; ++I) {
        Add32(S, F.Icons[I].first);
        Add32(S, 0x80000000u | (LangAt + DirSize(1) * I));
    }
    AddDir(GroupCount);
    for (int I = 0; I < GroupCount; ++I) {
        Add32(S, F.Groups[I].Id);
        Add32(S, 0x80000000u | (LangAt + DirSize(1) * (IconCount + I)));
    }
    QList<QByteArray> Blobs;
    for (const auto& Icon : F.Icons)
        Blobs << Icon.second.Data;
    Blobs += GroupData;
    for (int I = 0; I < Blobs.size(); ++I) {
        AddDir(1);
        Add32(S, 1033);
        Add32(S, DataEntryAt + 16 * I);
    }
    for (const QByteArray& Blob : Blobs) {
        Add32(S, SectionRva + DataAt);
        Add32(S, quint32(Blob.size()));
        Add32(S, 0);
        Add32(S, 0);
        DataAt += quint32(Blob.size());
    }
    for (const QByteArray& Blob : Blobs)
        S += Blob;
    const quint32 RawSize = quint32(S.size() + 511) / 512 * 512;
    S.append(RawSize - S.size(), '\0');

    QByteArray B(SectionAt, '\0');
    B[0] = 'M';
    B[1] = 'Z';
    Put32(B, 0x3C, 0x40);
    qsizetype At = 0x40;
    B.replace(At, 4, QByteArray("PE\0\0", 4));
    const quint32 OptionalSize = F.Pe32Plus ? 240 : 224;
    Put16(B, At + 4, F.Pe32Plus ? 0x8664 : 0x14C);
    Put16(B, At + 6, 1);
    Put16(B, At + 20, OptionalSize);
    Put16(B, At + 22, 0x2102);
    const qsizetype Opt = At + 24;
    Put16(B, Opt, F.Pe32Plus ? 0x20B : 0x10B);
    const qsizetype CountAt = Opt + (F.Pe32Plus ? 108 : 92);
    Put32(B, Opt + 32, 0x1000); // section alignment
    Put32(B, Opt + 36, 0x200);  // file alignment
    Put32(B, CountAt, 16);
    Put32(B, CountAt + 4 + 16, SectionRva);
    Put32(B, CountAt + 4 + 20, quint32(S.size()));
    const qsizetype Section = Opt + OptionalSize;
    B.replace(Section, 8, QByteArray(".rsrc\0\0\0", 8));
    Put32(B, Section + 8, quint32(S.size()));
    Put32(B, Section + 12, SectionRva);
    Put32(B, Section + 16, quint32(S.size()));
    Put32(B, Section + 20, SectionAt);
    Put32(B, Section + 36, 0x40000040u);
    return B + S;
}

// The same resources in a 16-bit NE image: DOS header, "NE" header at 0x40 whose resource
// table follows it (alignment shift 4, one TYPEINFO with its NAMEINFOs per type, a zero type
// at the end), then each resource at a 16-byte boundary.
inline QByteArray NeFile(const TPeFixture& F)
{
    constexpr int Shift = 4;
    QList<std::pair<quint16, QByteArray>> IconData;
    for (const auto& [Id, Image] : F.Icons)
        IconData.append(std::make_pair(Id, Image.Data));
    const QList<QByteArray> GroupData = GroupDirectories(F);
    const int TableSize = 2 + (8 + 12 * int(F.Icons.size())) + (8 + 12 * int(F.Groups.size())) + 2;
    const auto Align = [](qsizetype N) { return (N + 15) / 16 * 16; };
    qsizetype DataAt = Align(0x80 + TableSize);

    QByteArray B(0x80, '\0');
    B[0] = 'M';
    B[1] = 'Z';
    Put32(B, 0x3C, 0x40);
    B[0x40] = 'N';
    B[0x41] = 'E';
    Put16(B, 0x40 + 0x24, 0x40);                      // resource table, from the NE header
    Put16(B, 0x40 + 0x26, quint32(0x40 + TableSize)); // resident names follow it
    QByteArray Table;
    QByteArray Data;
    Add16(Table, Shift);
    const auto AddType = [&](quint16 Type, const QList<std::pair<quint16, QByteArray>>& Items) {
        Add16(Table, Type);
        Add16(Table, quint32(Items.size()));
        Add32(Table, 0);
        for (const auto& [Id, Blob] : Items) {
            Add16(Table, quint32((DataAt + Data.size()) >> Shift));
            Add16(Table, quint32(Align(Blob.size()) >> Shift));
            Add16(Table, 0x30);
            Add16(Table, 0x8000u | Id);
            Add16(Table, 0);
            Add16(Table, 0);
            Data += Blob;
            Data.append(Align(Blob.size()) - Blob.size(), '\0');
        }
    };
    AddType(0x8003, IconData);
    QList<std::pair<quint16, QByteArray>> Groups;
    for (int I = 0; I < F.Groups.size(); ++I)
        Groups.append(std::make_pair(F.Groups[I].Id, GroupData[I]));
    AddType(0x800E, Groups);
    Add16(Table, 0);
    B += Table;
    B.append(DataAt - B.size(), '\0');
    return B + Data;
}

inline bool WriteFile(const QString& FileName, const QByteArray& Data)
{
    QFile File(FileName);
    return File.open(QIODevice::WriteOnly) && File.write(Data) == Data.size();
}

} // namespace IconFixtures
