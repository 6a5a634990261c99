// The update checker's plain logic: byte-count, percentage and time texts, versions, source
// rules, the update descriptor and the copy routine.
#include "QelAppUpdateDownload.h"
#include "QelAppUpdateLogic.h"
#include "QelAppUpdateNotify.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace QelAppUpdate;
using U = TQelAppUpdateFileSizeUnit;

namespace {

// A fixed US English locale, so group separators are commas whatever the machine's locale.
const QLocale English(QLocale::English, QLocale::UnitedStates);
constexpr qint64 KiB = 1024, MiB = 1048576, GiB = 1073741824;

// Services for boxes whose tests neither ask the user nor end the program.
struct TQuietServices : TQelWidgetPrompts, TQelUpdateLauncher {
    void CloseMainWindow() override {}
    void Terminate() override {}
    void StartSetup(const QString&) override {}
    // Passes this object in both roles the boxes need, as prompts and as launcher.
    TQelAppUpdateServices Services() { return {*this, *this}; }
};

void WriteFile(const QString& Name, const QByteArray& Data)
{
    QFile F(Name);
    // ASSERT in a helper returns only from the helper; the calling test goes on after the failure
    // is recorded.
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Data);
}

// Gives Size bytes that look random but are the same on each run. A 32-bit multiply-add that wraps
// modulo 2^32 steps from a fixed seed, and each byte takes bits 16 to 23 of the state.
QByteArray Pattern(qsizetype Size)
{
    QByteArray Data(Size, '\0');
    quint32 X = 12345;
    for (qsizetype I = 0; I < Size; ++I) {
        X = X * 1103515245u + 12345u;
        Data[I] = char(X >> 16);
    }
    return Data;
}

QByteArray ReadFile(const QString& Name)
{
    QFile F(Name);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

} // namespace

TEST(UpdateFormatFileSize, EveryUnitAndThreshold)
{
    struct Row {
        U Unit;
        qint64 Bytes;
        const char* Text;
    };
    // Auto keeps a unit up to and including 1024 of it and moves up only past that, so 1024 stays
    // "1,024 B" while 1025 becomes "1 KB". A fixed unit cuts toward zero: 2047 bytes give 1 KB and
    // 2.5 GiB gives 2 GB. Any nonzero value below one unit, negatives included, still shows as 1,
    // and only 0 shows 0.
    const Row Rows[] = {
        {U::Auto, 0, "0 B"},
        {U::Auto, 1, "1 B"},
        {U::Auto, 1024, "1,024 B"},
        {U::Auto, 1025, "1 KB"},
        {U::Auto, MiB, "1,024 KB"},
        {U::Auto, MiB + 1, "1 MB"},
        {U::Auto, GiB, "1,024 MB"},
        {U::Auto, GiB + 1, "1 GB"},
        {U::Auto, 5000 * GiB, "5,000 GB"},
        {U::Bytes, 0, "0 B"},
        {U::Bytes, 1234567, "1,234,567 B"},
        {U::KiloBytes, 0, "0 KB"},
        {U::KiloBytes, 1023, "1 KB"},
        {U::KiloBytes, 1024, "1 KB"},
        {U::KiloBytes, 2047, "1 KB"},
        {U::KiloBytes, 1048576, "1,024 KB"},
        {U::KiloBytes, -5, "1 KB"},
        {U::MegaBytes, 0, "0 MB"},
        {U::MegaBytes, MiB - 1, "1 MB"},
        {U::MegaBytes, 3000 * MiB, "3,000 MB"},
        {U::MegaBytes, -1, "1 MB"},
        {U::GigaBytes, 0, "0 GB"},
        {U::GigaBytes, 1, "1 GB"},
        {U::GigaBytes, 2 * GiB + GiB / 2, "2 GB"},
    };
    for (const Row& R : Rows)
        EXPECT_EQ(FormatFileSize(R.Bytes, R.Unit, English), QString::fromLatin1(R.Text))
            << int(R.Unit) << " " << R.Bytes;
    // The user's separator, whatever it is.
    EXPECT_EQ(FormatFileSize(1024, U::Auto, QLocale(QLocale::German, QLocale::Germany)), "1.024 B");
    // The C locale still groups thousands with a comma here.
    EXPECT_EQ(FormatFileSize(1024, U::Auto, QLocale::c()), "1,024 B");
}

TEST(UpdatePercentOf, RoundsHalvesToEven)
{
    // Each row is numerator, denominator and expected percent. 1/8 is 12.5 and gives 12, 3/8 is
    // 37.5 and gives 38, 3/200 is 1.5 and gives 2, and 1/200 is 0.5 and gives 0. A numerator over
    // the denominator is not capped, so 10 MiB of 4 MiB gives 250.
    const qint64 Rows[][3] = {{1, 8, 12},  {3, 8, 38}, {5, 8, 62},  {1, 200, 0},
                              {3, 200, 2}, {0, 5, 0},  {5, 5, 100}, {10 * MiB, 4 * MiB, 250},
                              {1, 3, 33}};
    for (const auto& R : Rows)
        EXPECT_EQ(PercentOf(R[0], R[1]), R[2]) << R[0] << "/" << R[1];
}

TEST(UpdateTimeTexts, DurationsAndRemainingTime)
{
    // Fields are zero-padded to two digits, and hours do not wrap at 24.
    EXPECT_EQ(FormatDuration(0), "00:00:00");
    EXPECT_EQ(FormatDuration(9), "00:00:09");
    EXPECT_EQ(FormatDuration(3 * 3600 + 25 * 60 + 7), "03:25:07");
    EXPECT_EQ(FormatDuration(30 * 3600), "30:00:00"); // a long wait is not shown as a short one

    // Remaining time is the bytes left times the elapsed seconds over the bytes done: (4000 -
    // 1000) * 3 / 1000 = 9. No bytes done gives 0 rather than a division by zero, and bytes past
    // the total give 0.
    EXPECT_EQ(RemainingSeconds(4000, 1000, 3), 9);
    EXPECT_EQ(RemainingSeconds(4000, 3000, 1), 0); // 1000 * 1 / 3000 cut toward zero
    EXPECT_EQ(RemainingSeconds(4000, 0, 3), 0);
    EXPECT_EQ(RemainingSeconds(4 * MiB, 10 * MiB, 5), 0); // past an assumed size
}

TEST(UpdateDownloadBoxTimer, SpeedElapsedAndRemaining)
{
    TQuietServices Quiet;
    TQelAppUpdateNotifyBox Notify(Quiet.Services());
    Notify.FileSizeUnit = U::KiloBytes;
    TQelAppUpdateDownloadBox Box(&Notify);
    // With the KiloBytes unit, the transfer line reads in KB before any maximum is set.
    EXPECT_EQ(Box.TransferLabel->text(), "0 KB of 0 KB");
    Box.SetMaximum(4000);

    // Zero elapsed seconds give a speed of 0 and a remaining time of zero.
    Box.ShowTimes(0);
    EXPECT_EQ(Box.SpeedLabel->text(), "0 KB/sec");
    EXPECT_EQ(Box.RemainingTimeLabel->text(), "00:00:00");

    Box.SetMaximum(1024000);
    Box.SetPosition(512000);
    // 512000 bytes in 10 s is 51200 bytes/s, shown as 50 KB/sec. The other 512000 bytes take
    // 512000 * 10 / 512000 = 10 s.
    Box.ShowTimes(10);
    EXPECT_EQ(Box.SpeedLabel->text(), "50 KB/sec");
    EXPECT_EQ(Box.ElapsedTimeLabel->text(), "00:00:10");
    EXPECT_EQ(Box.RemainingTimeLabel->text(), "00:00:10");

    Box.SetMaximum(4000);
    Box.SetPosition(1000);
    Box.ShowTimes(3);
    // (4000 - 1000) * 3 / 1000 = 9 s, the same sum as RemainingSeconds.
    EXPECT_EQ(Box.RemainingTimeLabel->text(), "00:00:09");
}

TEST(UpdateDownloadBoxProgress, BarShowsTheTransferLinesPercentage)
{
    TQuietServices Quiet;
    TQelAppUpdateNotifyBox Notify(Quiet.Services());
    Notify.FileSizeUnit = U::KiloBytes;
    TQelAppUpdateDownloadBox Box(&Notify);
    EXPECT_EQ(Box.ProgressBar1->text(), "0%");
    // Rounding halves to even and past an assumed size, where a bar left to itself would cut
    // or stop at 100.
    struct Row {
        qint64 Received, Maximum;
        const char* Percent;
    };
    // 2 of 3 is 66.7 and rounds to 67. The label and the bar get the same count, so their
    // percentages must agree.
    const Row Rows[] = {{1, 8, "12%"},  {3, 8, "38%"},      {2, 3, "67%"},
                        {0, 100, "0%"}, {100, 100, "100%"}, {10 * MiB, 4 * MiB, "250%"}};
    for (const Row& R : Rows) {
        Box.SetMaximum(R.Maximum);
        Box.ShowTransfer(R.Received);
        Box.SetPosition(R.Received);
        EXPECT_TRUE(Box.TransferLabel->text().endsWith(QStringLiteral("(%1)").arg(R.Percent)))
            << Box.TransferLabel->text().toStdString();
        EXPECT_EQ(Box.ProgressBar1->text(), R.Percent) << R.Received << " of " << R.Maximum;
    }
}

// Test vectors 1 to 3 of RFC 8032, section 7.1 (Ed25519), and what must not pass.
TEST(UpdateSignature, Ed25519VectorsAndTamperedInputs)
{
    // IsValidDescriptorSignature takes key and signature as base64 text, so the hex test data is
    // converted first.
    auto Base64 = [](const char* Hex) { return QByteArray::fromHex(Hex).toBase64(); };
    struct Vector {
        const char* PublicKey;
        const char* Message;
        const char* Signature;
    };
    const Vector Vectors[] = {
        {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bb"
         "e24655141438e7a100b"},
        {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302"
         "aeeb00d291612bb0c00"},
        {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed"
         "28dc027beceea1ec40a"},
    };
    for (const Vector& V : Vectors) {
        const QByteArray Message = QByteArray::fromHex(V.Message);
        const QString Key = QString::fromLatin1(Base64(V.PublicKey));
        const QByteArray Signature = Base64(V.Signature);
        EXPECT_TRUE(IsValidDescriptorSignature(Message, Signature, Key)) << V.PublicKey;
        // Blanks and line breaks around the base64 signature are accepted.
        EXPECT_TRUE(IsValidDescriptorSignature(Message, "\r\n " + Signature + "\r\n", Key)) << "blanks around it";
        EXPECT_FALSE(IsValidDescriptorSignature(Message + 'x', Signature, Key)) << "longer message";
        QByteArray Flipped = QByteArray::fromHex(V.Signature);
        // One bit of the signature's sixth byte is flipped, which must break verification.
        Flipped[5] = char(Flipped[5] ^ 1);
        EXPECT_FALSE(IsValidDescriptorSignature(Message, Flipped.toBase64(), Key));
        // Four base64 characters are three bytes. These three checks use a signature three bytes
        // short, one three bytes long, and the raw 64 bytes not in base64.
        EXPECT_FALSE(IsValidDescriptorSignature(Message, Signature.left(Signature.size() - 4), Key)) << "short";
        EXPECT_FALSE(IsValidDescriptorSignature(Message, Signature + "AAAA", Key)) << "long";
        EXPECT_FALSE(IsValidDescriptorSignature(Message, QByteArray::fromHex(V.Signature), Key)) << "raw bytes";
        EXPECT_FALSE(IsValidDescriptorSignature(Message, Signature, QString())) << "no key";
        // A 32-byte key is 44 base64 characters, and 40 of them decode to only 30 bytes.
        EXPECT_FALSE(IsValidDescriptorSignature(Message, Signature, Key.left(40))) << "short key";
    }
    // Another vector's key.
    EXPECT_FALSE(IsValidDescriptorSignature(QByteArray(), Base64(Vectors[0].Signature),
                                            QString::fromLatin1(Base64(Vectors[1].PublicKey))));
}

TEST(UpdateVersions, CompareByCodeUnits)
{
    struct Row {
        const char* Installed;
        const char* Advertised;
        bool Newer;
    };
    // Versions compare as plain strings, code unit by code unit. "1.00.3" beats "1.00.22" since
    // '3' follows '2', "1.00.100" does not, and "10.00.00" is older than "2.00.00". A longer
    // string with the same start is newer, an empty advertised version is never newer, and any
    // advertised text beats an empty installed one.
    const Row Rows[] = {
        {"1.00.22", "1.00.22", false},
        {"1.00.22", "1.00.23", true},
        {"1.00.22", "1.00.3", true},
        {"1.00.22", "1.00.100", false},
        {"", "0", true},
        {"1.00.22", "", false},
        {"", "", false},
        {"1.00", "1.00.01", true},
        {"1.00.01", "1.00", false},
        {"1.10.00", "1.9.00", true},
        {"2.00.00", "10.00.00", false},
    };
    for (const Row& R : Rows)
        EXPECT_EQ(IsNewerVersion(QString::fromLatin1(R.Installed), QString::fromLatin1(R.Advertised)), R.Newer)
            << R.Installed << " vs " << R.Advertised;
}

TEST(UpdateSourceRules, KindsAndFileNames)
{
    struct Row {
        const char* Source;
        bool Unc;
        bool Url;
        bool Https;
        const char* Name;
    };
    const Row Rows[] = {
        {"https://updates.example.com/files/Setup.exe", false, true, true, "Setup.exe"},
        {"HTTPS://updates.example.com/Setup.exe", false, true, true, "Setup.exe"},
        {"http://updates.example.com/dl/Setup-1.2.exe", false, true, false, "Setup-1.2.exe"},
        {"http://updates.example.com/dl/", false, true, false, ""},
        {"http://updates.example.com/a\\b\\Setup.exe", false, true, false, "Setup.exe"},
        {"\\\\server\\share\\dir\\Setup.exe", true, false, false, "Setup.exe"},
        {"//server/share/Setup.exe", true, false, false, "Setup.exe"},
        {"C:\\Downloads\\Setup.exe", false, false, false, ""},
        {"/tmp/Setup.exe", false, false, false, ""},
        {"ftp://updates.example.com/Setup.exe", false, false, false, ""},
        {"file:///tmp/Setup.exe", false, false, false, ""},
        {"http://", false, false, false, ""},
        {"", false, false, false, ""},
    };
    for (const Row& R : Rows) {
        const QString S = QString::fromLatin1(R.Source);
        EXPECT_EQ(IsUncSource(S), R.Unc) << R.Source;
        EXPECT_EQ(IsUrlSource(S), R.Url) << R.Source;
        // IsHttpsSource is only checked for URL sources.
        if (R.Url) {
            EXPECT_EQ(IsHttpsSource(S), R.Https) << R.Source;
        }
        EXPECT_EQ(SourceFileNameOf(S), QString::fromLatin1(R.Name)) << R.Source;
    }
    EXPECT_EQ(InvalidSourceMessage("C:\\x.exe"), "\"C:\\x.exe\" is an invalid source.");
}

TEST(UpdateSourceRules, SourceFileNameShowsTheInvalidSourceMessage)
{
    // The recorder keeps each message text and answers OK, so the box never waits for a user.
    struct TRecorder : TQuietServices {
        QStringList Texts;
        TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType, TQelMsgDlgButtons) override
        {
            Texts << Msg;
            return TQelModalResult::mrOK;
        }
    } Recorder;
    TQelAppUpdateNotifyBox Box(Recorder.Services());
    EXPECT_EQ(Box.SourceFileName("D:\\Setup.exe"), "");
    EXPECT_EQ(Box.SourceFileName("https://h.example/x/Setup.exe"), "Setup.exe");
    // Only the invalid source showed a message; the valid one gave its name without one.
    EXPECT_EQ(Recorder.Texts, QStringList{"\"D:\\Setup.exe\" is an invalid source."});
}

TEST(UpdateApplicationName, FromExecutableOrHostedLibrary)
{
    // The name is the executable's file name up to its first dot, with either slash kind as
    // separator. Under rundll32.exe the library named in the second argument, cut at its comma and
    // first dot, is used instead. The last row, with upper-case RUNDLL32.EXE and a first argument
    // of "x", keeps the executable's own name.
    EXPECT_EQ(ApplicationNameFrom("/opt/tessaly/Tessaly", {}), "Tessaly");
    EXPECT_EQ(ApplicationNameFrom("C:\\Program Files\\Tessaly\\Tessaly.exe", {}), "Tessaly");
    EXPECT_EQ(ApplicationNameFrom("/usr/bin/tessaly.bin.x", {}), "tessaly");
    EXPECT_EQ(ApplicationNameFrom("C:\\Windows\\rundll32.exe", {"rundll32.exe", "C:\\x\\HashTool.v2.dll,Entry"}),
              "HashTool");
    EXPECT_EQ(ApplicationNameFrom("C:\\Windows\\RUNDLL32.EXE", {"x", "C:\\x\\Other.dll,Entry"}), "RUNDLL32");
}

// Each read writes the given bytes to a descriptor file in a fresh temporary folder and reads one
// section, by default the one the tests use.
class UpdateDescriptor : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Name() const { return Dir.filePath("NorvaneUpdates.txt"); }
    TUpdateEntry Read(const QByteArray& Text, const QString& Section = "Tessaly")
    {
        WriteFile(Name(), Text);
        return ReadUpdateEntry(Name(), Section);
    }
};

TEST_F(UpdateDescriptor, ProfileRules)
{
    // Lines starting with ';' are comments. Section names and keys match in any letter case with
    // blanks trimmed, also inside the brackets. One outer pair of matching double or single quotes
    // is removed, and a 64 key is taken over the plain key when it is not empty. Lines without '='
    // are skipped, and keys of other sections, before or after, are not used.
    const TUpdateEntry E = Read("; maker's update file\r\n"
                                "[Other]\r\n"
                                "Version=9.99.99\r\n"
                                "DownloadFileURL=https://x.example/other.exe\r\n"
                                "  [ TESSALY ]  \r\n"
                                "version =  \"1.00.23\"  \r\n"
                                "DOWNLOADFILEURL64 = https://x.example/Setup64.exe\r\n"
                                "DownloadFileURL=https://x.example/Setup32.exe\r\n"
                                "ReadmeFileURL64=\r\n"
                                "ReadmeFileURL='https://x.example/readme.txt'\r\n"
                                "UpdatePageURL=\"https://x.example/page'\r\n"
                                "sha256hash=ABCDEF\r\n"
                                "MD5Hash = \"\"\r\n"
                                "SHA1Hash=\"a\"b\"\r\n"
                                "no equals sign here\r\n"
                                "[Next]\r\n"
                                "SHA1Hash64=ignored\r\n");
    EXPECT_EQ(E.Version, "1.00.23");
    EXPECT_EQ(E.DownloadFileURL, "https://x.example/Setup64.exe"); // the 64 key wins
    EXPECT_EQ(E.ReadmeFileURL, "https://x.example/readme.txt");    // empty 64 key falls back
    EXPECT_EQ(E.UpdatePageURL, "\"https://x.example/page'");       // quotes that do not pair stay
    EXPECT_EQ(E.SHA256Hash, "ABCDEF");
    EXPECT_EQ(E.MD5Hash, "");
    // Only the outer quotes go; the quote between a and b stays.
    EXPECT_EQ(E.SHA1Hash, "a\"b");
}

TEST_F(UpdateDescriptor, MissingSectionUnreadableFileAndLongValues)
{
    // A missing section or a file that cannot be read gives empty fields rather than an error.
    EXPECT_EQ(Read("[Other]\nVersion=1.00.23\n").Version, "");
    EXPECT_EQ(ReadUpdateEntry(Dir.filePath("missing.txt"), "Tessaly").Version, "");
    const TUpdateEntry Long =
        Read("[Tessaly]\nVersion=" + QByteArray(5000, '7') + "\nMD5Hash=\"" + QByteArray(3000, 'a') + "\"\n");
    // Values are cut to 2047 characters; the quoted one also gives 2047 letters and no quote.
    EXPECT_EQ(Long.Version, QString(2047, '7'));
    EXPECT_EQ(Long.MD5Hash, QString(2047, 'a'));
}

TEST_F(UpdateDescriptor, EncodingsByByteOrderMark)
{
    const QString Text =
        QStringLiteral("[Tessaly]\r\nVersion=1.00.23\r\nReadmeFileURL=https://x.example/l\u00e9ame.txt\r\n");
    // FF FE marks UTF-16 little-endian, and the text's UTF-16 code units follow in the host's byte
    // order.
    QByteArray Utf16("\xFF\xFE", 2);
    Utf16 += QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
    TUpdateEntry E = Read(Utf16);
    EXPECT_EQ(E.Version, "1.00.23");
    EXPECT_EQ(E.ReadmeFileURL, QStringLiteral("https://x.example/l\u00e9ame.txt"));
    // After the EF BB BF mark the section header still matches, so the mark is not read as part of
    // it.
    E = Read("\xEF\xBB\xBF" + Text.toUtf8());
    EXPECT_EQ(E.ReadmeFileURL, QStringLiteral("https://x.example/l\u00e9ame.txt"));
    E = Read(Text.toLatin1()); // not UTF-8: the 8-bit code page
    EXPECT_EQ(E.ReadmeFileURL, QStringLiteral("https://x.example/l\u00e9ame.txt"));
}

TEST_F(UpdateDescriptor, GarbageReadsAsNothingWithoutHarm)
{
    // 1 MiB of fixed noise is followed by broken headers and keys; the only demand is that reading
    // finishes and keeps any value within the length limit.
    QByteArray Noise = Pattern(1 << 20);
    Noise += "\n[Tessaly\n=\n==\n[]\n[Tessaly]]\nVersion\n=Version\n\"\n'";
    const TUpdateEntry E = Read(Noise);
    EXPECT_LE(E.Version.size(), MaxProfileValueLength);
    EXPECT_EQ(Read("[Tessaly]\nVersion=\"\n").Version, "\"");                // a lone quote is no pair
    // The 20 bytes include the NUL, so the header names a different section and the version stays
    // empty.
    EXPECT_EQ(Read(QByteArray("[Tes\0saly]\nVersion=1\n", 20)).Version, ""); // a NUL is part of the name
}

TEST(UpdateReadme, LongReadmeIsCut)
{
    QTemporaryDir Dir;
    QByteArray Text;
    // Lines of "line N" with CR LF are added until the text passes 3 MiB.
    for (int I = 0; Text.size() < 3 * (1 << 20); ++I)
        Text += "line " + QByteArray::number(I) + "\r\n";
    WriteFile(Dir.filePath("readme.txt"), Text);
    TQuietServices Quiet;
    TQelAppUpdateNotifyBox Box(Quiet.Services());
    Box.LoadReadme(Dir.filePath("readme.txt"));
    const QString Shown = Box.ReadmeMemo->toPlainText();
    // The memo holds exactly MaxReadmeLength characters from the file's start, with CR LF shown as
    // LF.
    EXPECT_EQ(Shown.size(), TQelAppUpdateNotifyBox::MaxReadmeLength);
    EXPECT_TRUE(Shown.startsWith("line 0\nline 1\n"));
    Box.LoadReadme(Dir.filePath("missing.txt")); // errors leave the memo alone
    EXPECT_EQ(Box.ReadmeMemo->toPlainText().size(), TQelAppUpdateNotifyBox::MaxReadmeLength);
}

TEST(UpdateCopySourceFile, CopiesAndReportsEmptyOrMissingSources)
{
    QTemporaryDir Dir;
    QByteArray Data(40000, '\0');
    for (int I = 0; I < Data.size(); ++I)
        Data[I] = char(I * 7);
    WriteFile(Dir.filePath("src.bin"), Data);
    WriteFile(Dir.filePath("empty.bin"), QByteArray());
    WriteFile(Dir.filePath("out.bin"), "old content that is longer than nothing");

    // Prefixing "/" to an absolute temporary path gives a name starting with "//", the form
    // IsUncSource accepts. The copy replaces out.bin's longer old content entirely.
    EXPECT_TRUE(CopySourceFile("/" + Dir.filePath("src.bin"), Dir.filePath("out.bin")));
    EXPECT_EQ(ReadFile(Dir.filePath("out.bin")), Data);
    // An empty source, a missing one and a folder report false, and the missing one leaves no
    // output file behind.
    EXPECT_FALSE(CopySourceFile("/" + Dir.filePath("empty.bin"), Dir.filePath("out.bin")));
    EXPECT_FALSE(CopySourceFile("/" + Dir.filePath("missing.bin"), Dir.filePath("out2.bin")));
    EXPECT_FALSE(QFile::exists(Dir.filePath("out2.bin")));
    EXPECT_FALSE(CopySourceFile("/" + Dir.path(), Dir.filePath("out3.bin"))); // a folder is no file
    // A destination folder that does not exist throws EQelAppUpdate instead of returning false.
    EXPECT_THROW(CopySourceFile("/" + Dir.filePath("src.bin"), Dir.filePath("no/such/folder/x")), EQelAppUpdate);
}
