/*
 * Tests the line reader and the UTF-8 writer against real files in temporary directories.
 * ReadBytes writes raw bytes to a file and returns what QelReadTextLines makes of them, so each
 * case is just bytes in and lines out. Writing is checked byte for byte, and missing files must
 * raise EQelFileError that keeps a name's raw bytes.
 */
#include "QelTextFile.h"

#include "FileNames.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable strings in failure messages.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

// Bytes of a literal that may hold NUL characters.
template <size_t N> QByteArray Bytes(const char (&Literal)[N])
{
    // N counts the literal's closing NUL, so N - 1 keeps every byte including embedded NULs, which
    // the UTF-16 cases need; QByteArray(const char*) would stop at the first NUL.
    return QByteArray(Literal, N - 1);
}

QStringList ReadBytes(const QByteArray& Bytes)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(u"t.txt"_qs);
    QFile File(Path);
    // EXPECT rather than ASSERT, since ASSERT only works in functions returning void; a failed
    // open still lets the read run and report.
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
    File.close();
    // The return value is computed before Dir is destroyed, so the file still exists while it is
    // read.
    return QelReadTextLines(Path);
}

} // namespace

TEST(QelTextFile, LineEndsAndEncodings)
{
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QStringList Expected;
    };
    // In the odd-byte case the last lone byte makes no whole code unit and is dropped, so only "a"
    // is expected.
    const TCase Cases[] = {
        {"empty", QByteArray(), {}},
        {"mixed line ends", QByteArray("a\r\nb\nc\rd"), {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}},
        {"final line end adds no line", QByteArray("a\n"), {u"a"_qs}},
        {"blank lines kept", QByteArray("\n\r\n\r"), {QString(), QString(), QString()}},
        {"utf-8 bom", QByteArray("\xEF\xBB\xBF\xC3\xA9"), {u"é"_qs}},
        {"utf-8 without bom", QByteArray("\xC3\xA9\xE2\x82\xAC"), {u"é€"_qs}},
        {"invalid utf-8 is windows-1252", QByteArray("\xE9t\x80\x8A"), {u"ét€Š"_qs}},
        {"truncated utf-8 is windows-1252", QByteArray("a\xC3"), {u"aÃ"_qs}},
        {"utf-16le",
         Bytes("\xFF\xFE"
               "a\0\r\0\n\0b\0"),
         {u"a"_qs, u"b"_qs}},
        {"utf-16be",
         Bytes("\xFE\xFF"
               "\0a\0\r\0b"),
         {u"a"_qs, u"b"_qs}},
        {"utf-16 odd byte",
         Bytes("\xFF\xFE"
               "a\0b"),
         {u"a"_qs}},
    };
    for (const TCase& Case : Cases) {
        const QStringList Lines = ReadBytes(Case.Bytes);
        // Case.Name labels a failure, because one failing case does not stop the loop.
        EXPECT_EQ(Lines, Case.Expected) << Case.Name;
    }
}

TEST(QelTextFile, CrLfSplitAcrossReadChunks)
{
    // The reader works in 64 KiB chunks; put CR as the last byte of the first chunk.
    QByteArray Bytes = QByteArray(65535, 'x') + "\r\nnext\r";
    // 65535 bytes of x plus the CR make exactly 65536 bytes, so the LF opens the second chunk and
    // must still join the CR as one line end.
    const QStringList Lines = ReadBytes(Bytes);
    // Two lines, not three: the split CR/LF counts once, and the final lone CR ends "next" without
    // adding an empty line.
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(Lines[0].size(), 65535);
    EXPECT_EQ(Lines[1], u"next"_qs);
}

TEST(QelTextFile, WriteReplacesTheFileAsUtf8)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(u"out.txt"_qs);
    QelWriteTextFile(Path, u"old"_qs);
    // The shorter second text over "old" shows the file is replaced; the \r\n must reach the file
    // untranslated.
    QelWriteTextFile(Path, u"é\r\n"_qs);
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), QByteArray("\xC3\xA9\r\n"));
    // The parent directory "missing" does not exist, so the write cannot create the file.
    EXPECT_THROW(QelWriteTextFile(Dir.filePath(u"missing/out.txt"_qs), u"x"_qs), EQelFileError);
    EXPECT_THROW(QelReadTextLines(Dir.filePath(u"missing.txt"_qs)), EQelFileError);
}

// The message is kept once: the text and the bytes a terminal shows are two forms of it, and a
// name's bytes that are not UTF-8 survive both ways.
TEST(QelTextFile, ErrorMessageKeepsANamesBytes)
{
    const QString Name = filenames::Decode("/tmp/caf\xE9.txt");
    try {
        QelReadTextLines(Name);
        FAIL() << "no error for a missing file";
    } catch (const EQelFileError& E) {
        // Message() is the text form and what() the byte form; both must hold the name, what()
        // with its undecoded byte.
        EXPECT_TRUE(E.Message().contains(Name)) << E.Message().toStdString();
        EXPECT_NE(std::string(E.what()).find("/tmp/caf\xE9.txt"), std::string::npos) << E.what();
        EXPECT_EQ(E.FileName(), Name);
    }
    // With a message that is all UTF-8, what() is the UTF-8 encoding of Message().
    const EQelFileError Plain(u"Cannot read \"é\""_qs, u"é"_qs);
    EXPECT_EQ(Plain.Message(), u"Cannot read \"é\""_qs);
    EXPECT_STREQ(Plain.what(), "Cannot read \"\xC3\xA9\"");
}
