#include "IconFixtures.h"
#include "QelIconExtract.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>

using namespace IconFixtures;

namespace {

const QRgb Red = qRgb(255, 0, 0);
const QRgb Green = qRgb(0, 255, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Clear = qRgba(0, 0, 0, 0);

// A pattern every depth can hold: quadrants of four colours (two for one bit a pixel) and a
// transparent first column.
TPixel Pattern(int BitCount)
{
    return [BitCount](int X, int Y) -> QRgb {
        if (X == 0) return Clear;
        if (BitCount == 1) return (X + Y) % 2 ? White : Black;
        return X < 8 ? (Y < 8 ? Red : Green) : (Y < 8 ? Blue : White);
    };
}

QList<QSize> Sizes(const QList<QImage>& Images)
{
    QList<QSize> Result;
    for (const QImage& I : Images)
        Result << I.size();
    return Result;
}

// The fixture the damage tests start from: three icons of bitmaps of several depths, one
// group with a dangling reference.
TPeFixture SamplePe(bool Pe32Plus)
{
    TPeFixture F;
    F.Pe32Plus = Pe32Plus;
    F.Icons = {{1, Dib(16, 16, 4, Solid(Red))},    {2, Dib(32, 32, 8, Solid(Red))},
               {3, Dib(16, 16, 24, Solid(Green))}, {4, Dib(32, 32, 32, Solid(Green))},
               {5, Dib(16, 16, 1, Solid(Black))},  {7, Dib(20, 20, 16, Solid(Blue))}};
    F.Groups = {{10, {1, 2}}, {11, {3, 4}}, {12, {6, 7}}};
    return F;
}

QByteArray SampleIco()
{
    return IcoFile({Dib(16, 16, 4, Pattern(4)), Dib(32, 32, 8, Solid(Blue)), Dib(24, 24, 32, Pattern(32))});
}

// What any input must give: a count within the cap, and for every counted icon at least one
// image, each of a sane size.
void ExpectSound(const QByteArray& Data)
{
    const TQelIconFile File(Data);
    ASSERT_GE(File.Count(), 0);
    ASSERT_LE(File.Count(), TQelIconFile::MaxIcons);
    for (int I = 0; I < File.Count(); ++I) {
        const QList<QImage> Images = File.Images(I);
        ASSERT_FALSE(Images.isEmpty()) << "icon " << I;
        for (const QImage& Image : Images) {
            ASSERT_FALSE(Image.isNull());
            ASSERT_LE(Image.width(), TQelIconFile::MaxImageSide);
            ASSERT_LE(Image.height(), TQelIconFile::MaxImageSide);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Images

TEST(IconImage, BitmapsOfEveryDepthDecodeToTheirPixels)
{
    for (int BitCount : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(BitCount);
        const TPixel Pixel = Pattern(BitCount);
        const QImage Image = TQelIconFile::DecodeImage(Dib(16, 16, BitCount, Pixel).Data);
        ASSERT_EQ(Image.size(), QSize(16, 16));
        for (int Y = 0; Y < 16; ++Y)
            for (int X = 0; X < 16; ++X)
                ASSERT_EQ(Image.pixel(X, Y), Pixel(X, Y)) << X << "," << Y;
    }
    // Rows and masks padded to four bytes: a width that is no multiple of 32 pixels.
    const TPixel Odd = [](int X, int Y) { return X == Y ? Clear : (X % 3 ? Red : Blue); };
    const QImage Image = TQelIconFile::DecodeImage(Dib(13, 7, 4, Odd).Data);
    ASSERT_EQ(Image.size(), QSize(13, 7));
    for (int Y = 0; Y < 7; ++Y)
        for (int X = 0; X < 13; ++X)
            ASSERT_EQ(Image.pixel(X, Y), Odd(X, Y));
}

TEST(IconImage, AlphaAndMaskRules)
{
    // A 32-bit image keeps its own alpha, even where the mask says opaque.
    const TPixel Half = [](int X, int) { return X < 4 ? qRgba(10, 20, 30, 128) : qRgba(10, 20, 30, 255); };
    EXPECT_EQ(TQelIconFile::DecodeImage(Dib(8, 8, 32, Half).Data).pixel(1, 1), qRgba(10, 20, 30, 128));

    // A 32-bit image with an alpha of zero everywhere takes its transparency from the mask.
    TStoredImage NoAlpha = Dib(8, 8, 32, [](int X, int) { return X < 4 ? Clear : Red; });
    for (qsizetype At = 40; At < 40 + 8 * 8 * 4; At += 4)
        NoAlpha.Data[At + 3] = 0;
    const QImage FromMask = TQelIconFile::DecodeImage(NoAlpha.Data);
    EXPECT_EQ(qAlpha(FromMask.pixel(1, 1)), 0);
    EXPECT_EQ(FromMask.pixel(6, 1), Red);

    // A bitmap stored without its mask is opaque.
    EXPECT_EQ(TQelIconFile::DecodeImage(Dib(8, 8, 24, Solid(Green), false).Data).pixel(0, 0), Green);

    // PNG images decode as they are.
    EXPECT_EQ(TQelIconFile::DecodeImage(Png(8, 8, Pattern(32)).Data).pixel(0, 0), Clear);
    EXPECT_EQ(TQelIconFile::DecodeImage(Png(8, 8, Pattern(32)).Data).pixel(3, 3), Red);
}

TEST(IconImage, MalformedHeadersAreRefused)
{
    struct TCase {
        const char* Name;
        qsizetype At;
        quint32 Value;
    };
    const TCase Cases[] = {
        {"header size 12", 0, 12},
        {"header size 4096", 0, 4096},
        {"width 0", 4, 0},
        {"width negative", 4, 0xfffffff0u},
        {"width past the cap", 4, 257},
        {"height 0", 8, 0},
        {"height negative", 8, 0xffffff00u},
        {"height past the cap", 8, 2 * 257},
        {"planes 2", 12, 0x00080002u},
        {"12 bits a pixel", 14, 12},
        {"run-length compressed", 16, 1},
        {"more colours than the depth has", 32, 257},
    };
    const QByteArray Valid = Dib(16, 16, 8, Pattern(8)).Data;
    ASSERT_FALSE(TQelIconFile::DecodeImage(Valid).isNull());
    for (const TCase& C : Cases) {
        QByteArray Data = Valid;
        if (C.At == 12)
            Put32(Data, 12, C.Value);
        else if (C.At == 14)
            Put16(Data, 14, C.Value);
        else
            Put32(Data, C.At, C.Value);
        EXPECT_TRUE(TQelIconFile::DecodeImage(Data).isNull()) << C.Name;
    }
    // Colour rows cut short; a PNG whose header claims a size past the cap.
    EXPECT_TRUE(TQelIconFile::DecodeImage(Valid.left(40 + 5 * 4 + 16 * 16 - 1)).isNull()); // five colours
    QByteArray Huge = Png(8, 8, Solid(Red)).Data;
    Put32(Huge, 16, 0x00100000u); // big-endian 4096
    EXPECT_TRUE(TQelIconFile::DecodeImage(Huge).isNull());
    EXPECT_TRUE(TQelIconFile::DecodeImage(QByteArray()).isNull());
}

// ---------------------------------------------------------------------------------------
// Icon files

TEST(IconFile, EveryImageMakesOneIconLargestFirstDeepestPerSize)
{
    const QByteArray Data =
        IcoFile({Dib(16, 16, 4, Solid(Red)), Dib(32, 32, 8, Solid(Red)), Dib(32, 32, 32, Solid(Green)),
                 Dib(48, 48, 24, Solid(Blue)), Png(64, 64, Solid(White))});
    const TQelIconFile File(Data);
    ASSERT_EQ(File.Count(), 1);
    const QList<QImage> Images = File.Images(0);
    EXPECT_EQ(Sizes(Images), (QList<QSize>{{64, 64}, {48, 48}, {32, 32}, {16, 16}}));
    ASSERT_EQ(Images.size(), 4);
    EXPECT_EQ(Images[2].pixel(5, 5), Green); // the 32-bit image of the two at 32x32
    EXPECT_TRUE(File.Images(1).isEmpty());
    EXPECT_TRUE(File.Images(-1).isEmpty());

    const QIcon Icon = File.Icon(0);
    ASSERT_FALSE(Icon.isNull());
    EXPECT_EQ(Icon.pixmap(QSize(48, 48)).toImage().pixel(10, 10), Blue);
    EXPECT_EQ(Icon.pixmap(QSize(16, 16)).toImage().pixel(10, 10), Red);
    EXPECT_TRUE(File.Icon(1).isNull());
}

TEST(IconFile, AnImageThatFailsToDecodeGivesWayToTheNextOfItsSize)
{
    TStoredImage Broken = Png(32, 32, Solid(Green));
    const qsizetype Chunk = Broken.Data.indexOf("IDAT");
    ASSERT_GT(Chunk, 0);
    Broken.Data[Chunk + 3] = 'X'; // an unknown critical chunk: the decoder gives up
    const TQelIconFile File(IcoFile({Broken, Dib(32, 32, 8, Solid(Red)), Dib(16, 16, 8, Solid(Blue))}));
    ASSERT_EQ(File.Count(), 1);
    const QList<QImage> Images = File.Images(0);
    EXPECT_EQ(Sizes(Images), (QList<QSize>{{32, 32}, {16, 16}}));
    EXPECT_EQ(Images.value(0).pixel(0, 0), Red);
}

TEST(IconFile, UnusableEntriesAreSkipped)
{
    QByteArray Data = IcoFile({Dib(16, 16, 8, Solid(Red)), Dib(32, 32, 8, Solid(Blue)), Dib(8, 8, 8, Solid(Green))});
    Put32(Data, 6 + 16 + 8, 0xfffffff0u);  // second: a size past the end of the file
    Put32(Data, 6 + 32 + 12, 0xffffff00u); // third: an offset past the end of the file
    const TQelIconFile File(Data);
    ASSERT_EQ(File.Count(), 1);
    EXPECT_EQ(Sizes(File.Images(0)), (QList<QSize>{{16, 16}}));

    // Every entry unusable, or a cursor file, or no entry: no icon.
    Put32(Data, 6 + 8, 3);
    EXPECT_EQ(TQelIconFile(Data).Count(), 0);
    QByteArray Cursor = SampleIco();
    Put16(Cursor, 2, 2);
    EXPECT_EQ(TQelIconFile(Cursor).Count(), 0);
    EXPECT_EQ(TQelIconFile(IcoFile({})).Count(), 0);
}

// ---------------------------------------------------------------------------------------
// PE files

TEST(PeFile, GroupsInResourceOrderEachAssembledFromItsIcons)
{
    const std::pair<const char*, QByteArray> Images[] = {
        {"PE32", PeFile(SamplePe(false))},
        {"PE32+", PeFile(SamplePe(true))},
        {"NE", NeFile(SamplePe(false))},
    };
    for (const auto& [Kind, Data] : Images) {
        SCOPED_TRACE(Kind);
        const TQelIconFile File(Data);
        ASSERT_EQ(File.Count(), 3);
        const QList<QImage> First = File.Images(0);
        EXPECT_EQ(Sizes(First), (QList<QSize>{{32, 32}, {16, 16}}));
        EXPECT_EQ(First.value(0).pixel(3, 3), Red);
        EXPECT_EQ(Sizes(File.Images(1)), (QList<QSize>{{32, 32}, {16, 16}}));
        EXPECT_EQ(File.Images(1).value(1).pixel(3, 3), Green);
        // The dangling reference to icon 6 is passed over.
        EXPECT_EQ(Sizes(File.Images(2)), (QList<QSize>{{20, 20}}));
        EXPECT_EQ(File.Images(2).value(0).pixel(3, 3), Blue);
    }
}

TEST(PeFile, GroupsWithoutAUsableImageAreNotCounted)
{
    TPeFixture F;
    F.Icons = {{1, Dib(16, 16, 8, Solid(Red))}, {2, Dib(16, 16, 8, Solid(Green))}};
    TStoredImage Broken = Dib(16, 16, 8, Solid(Blue));
    Put32(Broken.Data, 16, 1); // compressed: not decodable
    F.Icons.append(std::make_pair(quint16(3), Broken));
    F.Groups = {{1, {9}}, {2, {1}}, {3, {}}, {4, {3}}, {5, {2, 2, 2}}};
    const TQelIconFile File(PeFile(F));
    ASSERT_EQ(File.Count(), 2);
    EXPECT_EQ(File.Images(0).value(0).pixel(0, 0), Red);
    // A group naming the same icon thrice holds it once.
    EXPECT_EQ(File.Images(1).size(), 1);
    EXPECT_EQ(File.Images(1).value(0).pixel(0, 0), Green);
}

TEST(PeFile, FilesWithoutIconResourcesHoldNone)
{
    TPeFixture OnlyIcons;
    OnlyIcons.Icons = {{1, Dib(16, 16, 8, Solid(Red))}};
    QByteArray NoResources = PeFile(SamplePe(false));
    Put32(NoResources, 0x40 + 24 + 92 + 4 + 16, 0); // resource directory RVA
    QByteArray FewDirectories = PeFile(SamplePe(false));
    Put32(FewDirectories, 0x40 + 24 + 92, 2);
    QByteArray UnknownMagic = PeFile(SamplePe(false));
    Put16(UnknownMagic, 0x40 + 24, 0x107);
    QByteArray NotPe = PeFile(SamplePe(false));
    NotPe[0x41] = 'X';
    QByteArray NeNoTable = NeFile(SamplePe(false));
    Put16(NeNoTable, 0x40 + 0x24, 0xfff0); // resource table past the end
    QByteArray NeHugeShift = NeFile(SamplePe(false));
    Put16(NeHugeShift, 0x80, 0xffff);
    for (const QByteArray& Data :
         {PeFile(OnlyIcons), NoResources, FewDirectories, UnknownMagic, NotPe, NeFile(OnlyIcons), NeNoTable,
          NeHugeShift, QByteArray("MZ"), QByteArray("plain text, not an icon\n")})
        EXPECT_EQ(TQelIconFile(Data).Count(), 0);
}

// ---------------------------------------------------------------------------------------
// Files on disk

TEST(IconFiles, CountAndExtractFromFiles)
{
    QTemporaryDir Dir;
    const QString Ico = Dir.filePath("one.ico");
    const QString Dll = Dir.filePath("lib.dll");
    const QString Text = Dir.filePath("notes.txt");
    const QString Icl = Dir.filePath("set.icl");
    ASSERT_TRUE(WriteFile(Icl, NeFile(SamplePe(false))));
    ASSERT_TRUE(WriteFile(Ico, SampleIco()));
    ASSERT_TRUE(WriteFile(Dll, PeFile(SamplePe(true))));
    ASSERT_TRUE(WriteFile(Text, "nothing here"));
    const QString Fifo = Dir.filePath("pipe.ico");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);

    EXPECT_EQ(QelIconCount(Ico), 1);
    EXPECT_EQ(QelIconCount(Dll), 3);
    EXPECT_EQ(QelIconCount(Icl), 3);
    EXPECT_EQ(QelIconCount(Text), 0);
    EXPECT_EQ(QelIconCount(Dir.filePath("missing.ico")), 0);
    EXPECT_EQ(QelIconCount(Dir.path()), 0);
    EXPECT_EQ(QelIconCount(Fifo), 0); // refused, not waited on
    EXPECT_EQ(QelIconCount(QString()), 0);

    EXPECT_EQ(QelExtractIcon(Dll, 2).pixmap(QSize(20, 20)).toImage().pixel(5, 5), Blue);
    EXPECT_TRUE(QelExtractIcon(Dll, 3).isNull());
    EXPECT_TRUE(QelExtractIcon(Text, 0).isNull());

    // A file that shrinks after its directory was read gives no image rather than stale bytes.
    const TQelIconFile Open(Dll);
    ASSERT_EQ(Open.Count(), 3);
    ASSERT_TRUE(QFile::resize(Dll, 0x300));
    EXPECT_TRUE(Open.Images(2).isEmpty());
}

// ---------------------------------------------------------------------------------------
// Damaged and hostile input

TEST(IconDamage, EveryTruncationIsSound)
{
    for (const QByteArray& Whole :
         {SampleIco(), PeFile(SamplePe(false)), PeFile(SamplePe(true)), NeFile(SamplePe(false))}) {
        for (qsizetype Length = 0; Length < Whole.size(); ++Length)
            ExpectSound(Whole.left(Length));
        ExpectSound(Whole);
    }
}

TEST(IconDamage, RandomCorruptionIsSound)
{
    std::mt19937 Random(20261216);
    for (const QByteArray& Whole :
         {SampleIco(), PeFile(SamplePe(false)), PeFile(SamplePe(true)), NeFile(SamplePe(false))}) {
        // Damage concentrated in the headers and directories, where it changes the most.
        const qsizetype Hot = std::min<qsizetype>(Whole.size(), 0x200 + 0x180);
        for (int Round = 0; Round < 1500; ++Round) {
            QByteArray Data = Whole;
            const int Changes = 1 + int(Random() % 6);
            for (int C = 0; C < Changes; ++C) {
                const qsizetype At = qsizetype(Random() % quint32(Round % 2 ? Whole.size() : Hot));
                Data[At] = Random() % 4 == 0 ? char(0xff) : char(Random());
            }
            ExpectSound(Data);
        }
    }
}

TEST(IconDamage, HostileDirectoriesAreBounded)
{
    // An icon file claiming 65535 images in a few bytes.
    QByteArray ManyImages = SampleIco();
    Put16(ManyImages, 4, 0xffff);
    EXPECT_EQ(TQelIconFile(ManyImages).Count(), 1);

    // A PE header placed past the end, a section table of 65535 entries, a section whose
    // stored data runs past the end.
    QByteArray FarHeader = PeFile(SamplePe(false));
    Put32(FarHeader, 0x3C, 0xfffffff0u);
    QByteArray ManySections = PeFile(SamplePe(false));
    Put16(ManySections, 0x40 + 6, 0xffff);
    QByteArray LongSection = PeFile(SamplePe(false));
    const qsizetype Section = 0x40 + 24 + 224;
    Put32(LongSection, Section + 16, 0xfffff000u);
    Put32(LongSection, Section + 20, 0xfffff000u);
    for (const QByteArray& Data : {FarHeader, ManySections, LongSection})
        ExpectSound(Data);

    // Resource directories that point back at themselves, or claim 65535 entries of each
    // kind: the walk is three levels deep and reads only entries inside the file.
    const qsizetype Root = 0x200;
    QByteArray Loop = PeFile(SamplePe(false));
    Put32(Loop, Root + 16 + 4, 0x80000000u); // RT_ICON -> the root again
    Put32(Loop, Root + 24 + 4, 0x80000000u); // RT_GROUP_ICON -> the root again
    QByteArray ManyEntries = PeFile(SamplePe(false));
    Put16(ManyEntries, Root + 12, 0xffff);
    Put16(ManyEntries, Root + 14, 0xffff);
    for (const QByteArray& Data : {Loop, ManyEntries}) {
        ExpectSound(Data);
        EXPECT_EQ(TQelIconFile(Data).Count(), 0);
    }

    // An NE resource table that claims 65535 names of a type in a few bytes, and one whose
    // resources all start at the same place.
    QByteArray NeMany = NeFile(SamplePe(false));
    Put16(NeMany, 0x82 + 2, 0xffff);
    QByteArray NeSame = NeFile(SamplePe(false));
    for (int I = 0; I < 6; ++I)
        Put16(NeSame, 0x82 + 8 + 12 * I, 0x10);
    for (const QByteArray& Data : {NeMany, NeSame})
        ExpectSound(Data);

    // An icon of a hundred sizes, each cheap to store but large once decoded: decoding stops at
    // the budget, largest first.
    QList<TStoredImage> Sizes150To256;
    for (int Side = 256; Side >= 150; --Side)
        Sizes150To256 << Dib(Side, Side, 1, Solid(Black));
    const QList<QImage> Budgeted = TQelIconFile(IcoFile(Sizes150To256)).Images(0);
    qint64 Decoded = 0;
    for (const QImage& Image : Budgeted)
        Decoded += qint64(Image.width()) * Image.height() * 4;
    EXPECT_LT(Budgeted.size(), Sizes150To256.size());
    EXPECT_LE(Decoded, TQelIconFile::MaxIconBytes);
    EXPECT_EQ(Budgeted.value(0).size(), QSize(256, 256));

    // A group that names one icon 65535 times.
    TPeFixture F;
    F.Icons = {{1, Dib(16, 16, 8, Solid(Red))}};
    F.Groups = {{1, QList<quint16>(0xffff, 1)}};
    const TQelIconFile Repeated(PeFile(F));
    ASSERT_EQ(Repeated.Count(), 1);
    EXPECT_EQ(Repeated.Images(0).size(), 1);
}
