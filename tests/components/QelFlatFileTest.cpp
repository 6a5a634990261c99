/*
 * Tests TQelFlatFile, which reads a separator-delimited key/value definition file into an ordered
 * table and answers lookups by key, index, wildcard and value. It also runs regular-expression
 * searches over keys or values, accepts entries added in memory, and writes the table back with
 * Persist. Load writes raw bytes to test.def and calls Initialize, so Initialize is what reads the
 * file, and each reload replaces the whole table, including entries added in memory. SavedBytes
 * reads back whatever Persist wrote. The cases cover parsing rules, encodings and line ends,
 * malformed and huge input, and errors raised as EQelFileError or ERegularExpressionError.
 */
#include "QelFlatFile.h"
#include "QelTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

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
    // N - 1 drops the literal's terminating NUL but keeps embedded NULs, which a plain const char*
    // constructor would stop at.
    return QByteArray(Literal, N - 1);
}

class QelFlatFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    // One object is shared by every Load in a test, so each Load reinitialises the same table.
    TQelFlatFile Flat;

    void Load(const QByteArray& Bytes)
    {
        // Always the same path: WriteOnly truncates it, so each Load fully replaces the previous
        // contents.
        const QString Path = Dir.filePath(u"test.def"_qs);
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
        File.close();
        Flat.SetFileName(Path);
        Flat.Initialize();
    }

    // Reads whatever name Flat holds now, so it follows a SetFileName made after Load.
    QByteArray SavedBytes() const
    {
        QFile File(Flat.FileName());
        EXPECT_TRUE(File.open(QIODevice::ReadOnly));
        return File.readAll();
    }
};

} // namespace

TEST_F(QelFlatFileTest, ParsesDefinitionLines)
{
    struct TCase {
        const char* Name;
        QByteArray Line;
        QStringList Keys;
        QStringList Values;
    };
    // Empty fields are dropped before the key and value are taken, and pieces after the second are
    // ignored. A line is a comment only when '#' is its first character. In the value, the text up
    // to the first '#' after any leading '#' is kept, so "#abc#def" gives "abc".
    const TCase Cases[] = {
        {"empty fields dropped", "MD5\t\tMessage digest", {u"MD5"_qs}, {u"Message digest"_qs}},
        {"leading and trailing separators", "\tMD5\tdesc\t", {u"MD5"_qs}, {u"desc"_qs}},
        {"further pieces ignored", "MD5\tdesc\textra", {u"MD5"_qs}, {u"desc"_qs}},
        {"no value", "MD5", {u"MD5"_qs}, {QString()}},
        {"spaces kept", " MD5\t text ", {u" MD5"_qs}, {u" text "_qs}},
        {"comment in value", "MD5\ttext#comment", {u"MD5"_qs}, {u"text"_qs}},
        {"space before comment kept", "MD5\ttext #comment", {u"MD5"_qs}, {u"text "_qs}},
        {"value starting with #", "MD5\t#abc#def", {u"MD5"_qs}, {u"abc"_qs}},
        {"value only of #", "MD5\t###", {u"MD5"_qs}, {QString()}},
        {"key may hold #", "a#b\tv", {u"a#b"_qs}, {u"v"_qs}},
        {"# further right is not a comment", " #x\tv", {u" #x"_qs}, {u"v"_qs}},
        {"comment line", "#MD5\tdesc", {}, {}},
        {"only separators", "\t\t\t", {}, {}},
        {"blank lines", "\r\n\n\r", {}, {}},
    };
    // Because the object is reused, anything left over from an earlier case would show up in the
    // key list.
    for (const TCase& Case : Cases) {
        Load(Case.Line);
        EXPECT_EQ(Flat.StringList(), Case.Keys) << Case.Name;
        EXPECT_EQ(Flat.Count(), Case.Keys.size()) << Case.Name;
        for (qsizetype I = 0; I < Case.Values.size(); ++I)
            EXPECT_EQ(Flat.GetValueDataByIndex(static_cast<int>(I)), Case.Values[I]) << Case.Name;
    }
}

TEST_F(QelFlatFileTest, LetterSeparatorCutsInEitherCase)
{
    // The lines are cut with the splitter's default, which ignores letter case.
    Flat.SetSeparator(u"x"_qs);
    // "X" also cuts, so "MD5xdigestXmore" gives MD5 and digest, and "more" is dropped as a third
    // field.
    Load("MD5xdigestXmore\r\nSHAXone\r\n");
    EXPECT_EQ(Flat.StringList(), (QStringList{u"MD5"_qs, u"SHA"_qs}));
    EXPECT_EQ(Flat.GetValueData(u"MD5"_qs), u"digest"_qs);
    EXPECT_EQ(Flat.GetValueData(u"SHA"_qs), u"one"_qs);
}

TEST_F(QelFlatFileTest, CountAndMissingFile)
{
    // -1 before any Initialize; 0 after a load that found nothing.
    EXPECT_EQ(Flat.Count(), -1);
    Flat.SetFileName(Dir.filePath(u"missing.def"_qs));
    Flat.Initialize();
    EXPECT_EQ(Flat.Count(), 0);
    EXPECT_EQ(Flat.GetValueData(u"MD5"_qs), QString());
    EXPECT_EQ(Flat.GetValue(QString()), QString());
    // "(" is not a valid expression, yet nothing is raised because the table is empty.
    EXPECT_EQ(Flat.SearchValue(u"("_qs, false), 0); // nothing to search: not even compiled

    Load("# only comments\n\n#MD5\tx\r\n");
    EXPECT_EQ(Flat.Count(), 0);

    Flat.SetFileName(Dir.path()); // a folder is no definition file
    Flat.Initialize();
    EXPECT_EQ(Flat.Count(), 0);
}

TEST_F(QelFlatFileTest, EncodingsAndLineEnds)
{
    // Each array holds the same three entries in a different encoding or line-end form. All of
    // them must give keys A, B, C and the same accented value.
    const QByteArray Files[] = {
        QByteArray("A\tcaf\xC3\xA9\r\nB\tx\rC\ty\n"),
        QByteArray("\xEF\xBB\xBF"
                   "A\tcaf\xC3\xA9\nB\tx\nC\ty"),
        QByteArray("A\tcaf\xE9\nB\tx\nC\ty\n"), // Windows-1252
        Bytes("\xFF\xFE"
              "A\0\t\0c\0a\0f\0\xE9\0\r\0B\0\t\0x\0\n\0C\0\t\0y\0"),
        Bytes("\xFE\xFF"
              "\0A\0\t\0c\0a\0f\0\xE9\0\r\0\n\0B\0\t\0x\0\n\0C\0\t\0y"),
    };
    for (const QByteArray& Bytes : Files) {
        Load(Bytes);
        // The hex dump in the message identifies which input failed.
        EXPECT_EQ(Flat.StringList(), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs})) << Bytes.toHex().constData();
        EXPECT_EQ(Flat.GetValueData(u"A"_qs), u"café"_qs) << Bytes.toHex().constData();
        EXPECT_EQ(Flat.GetValueData(u"C"_qs), u"y"_qs);
    }
}

TEST_F(QelFlatFileTest, KeyLookups)
{
    // Count 6 includes both MD5 lines. Key lookup returns the first match and compares exactly,
    // including the leading space and letter case.
    Load("MD5\tfirst\n MD5\tspaced\nMD5\tsecond\nSHA***\tsha family\nSHA1\t\nCRC32\tcyclic check\n");
    EXPECT_EQ(Flat.Count(), 6);
    EXPECT_EQ(Flat.StringList().count(u"MD5"_qs), 2);
    EXPECT_EQ(Flat.GetValueData(u"MD5"_qs), u"first"_qs);
    EXPECT_EQ(Flat.GetValueData(u" MD5"_qs), u"spaced"_qs);
    EXPECT_EQ(Flat.GetValueData(u"md5"_qs), QString());

    // Indices follow file order, so index 2 is the second MD5. Out-of-range indices give empty
    // strings.
    EXPECT_EQ(Flat.GetValueByIndex(2), u"MD5"_qs);
    EXPECT_EQ(Flat.GetValueDataByIndex(2), u"second"_qs);
    EXPECT_EQ(Flat.GetValueByIndex(-1), QString());
    EXPECT_EQ(Flat.GetValueByIndex(6), QString());
    EXPECT_EQ(Flat.GetValueDataByIndex(6), QString());

    // Each '*' in a stored key matches exactly one character: SHA*** matches SHA256 but not SHA1.
    // A '*' in the query is compared literally.
    EXPECT_EQ(Flat.GetValueDataWildcard(u"SHA256"_qs), u"sha family"_qs);
    EXPECT_EQ(Flat.GetValueDataWildcard(u"SHA512"_qs), u"sha family"_qs);
    EXPECT_EQ(Flat.GetValueDataWildcard(u"SHA1"_qs), QString()); // one character per wildcard
    EXPECT_EQ(Flat.GetValueDataWildcard(u"CRC32"_qs), u"cyclic check"_qs);
    EXPECT_EQ(Flat.GetValueDataWildcard(u"CRC**"_qs), QString()); // wildcards only count in keys

    // GetValue searches values: an exact match first, then a case-sensitive substring. An empty
    // query matches only an empty value, so it finds SHA1 rather than the first entry.
    EXPECT_EQ(Flat.GetValue(u"second"_qs), u"MD5"_qs);  // exact value
    EXPECT_EQ(Flat.GetValue(u"check"_qs), u"CRC32"_qs); // then substring
    EXPECT_EQ(Flat.GetValue(u"sha"_qs), u"SHA***"_qs);
    EXPECT_EQ(Flat.GetValue(u"Check"_qs), QString()); // case matters
    EXPECT_EQ(Flat.GetValue(QString()), u"SHA1"_qs);  // only empty values
}

TEST_F(QelFlatFileTest, AddVolatileData)
{
    // Adding works even before any file is read.
    EXPECT_TRUE(Flat.AddVolatileData(u"Early"_qs, u"v"_qs, false)); // before any Initialize
    EXPECT_EQ(Flat.Count(), 1);

    Load("MD5\tdigest\n");
    // An empty key is rejected. An existing key is rejected unless the third argument is true, and
    // then the value is replaced without adding an entry.
    EXPECT_FALSE(Flat.AddVolatileData(QString(), u"v"_qs, true));
    EXPECT_FALSE(Flat.AddVolatileData(u"MD5"_qs, u"other"_qs, false));
    EXPECT_EQ(Flat.GetValueData(u"MD5"_qs), u"digest"_qs);
    EXPECT_EQ(Flat.Count(), 1);

    EXPECT_TRUE(Flat.AddVolatileData(u"MD5"_qs, u"other"_qs, true));
    EXPECT_EQ(Flat.GetValueData(u"MD5"_qs), u"other"_qs);
    EXPECT_EQ(Flat.Count(), 1);

    EXPECT_TRUE(Flat.AddVolatileData(u"SHA1"_qs, u"new"_qs, false));
    EXPECT_EQ(Flat.Count(), 2);
    EXPECT_EQ(Flat.StringList(), (QStringList{u"MD5"_qs, u"SHA1"_qs}));

    // Rereading the file drops SHA1, which existed only in memory.
    Flat.Initialize(); // reloading drops in-memory entries
    EXPECT_EQ(Flat.Count(), 1);
    EXPECT_EQ(Flat.GetValueData(u"MD5"_qs), u"digest"_qs);
}

TEST_F(QelFlatFileTest, PersistWritesEntriesOnly)
{
    Load("\xEF\xBB\xBF# header\n\nMD5\t\tdigest # note\nSHA1\n");
    Flat.AddVolatileData(u"Tiger"_qs, u"tïger"_qs, false);
    Flat.Persist();
    // Entries are written as key, tab, value, CRLF, in UTF-8 with no leading mark. Comments and
    // blank lines are dropped, and the space before the cut-off comment is kept. SHA1, which has
    // no value, still gets its tab.
    EXPECT_EQ(SavedBytes(), QByteArray("MD5\tdigest \r\nSHA1\t\r\nTiger\tt\xC3\xAFger\r\n"));
    Flat.Initialize();
    EXPECT_EQ(Flat.GetValueData(u"Tiger"_qs), u"tïger"_qs);

    // An empty table leaves the file as it was.
    Load("# nothing\n"); // an empty table leaves the file alone
    Flat.Persist();
    EXPECT_EQ(SavedBytes(), QByteArray("# nothing\n"));

    TQelFlatFile Unnamed; // no file name: nothing is written
    Unnamed.AddVolatileData(u"a"_qs, u"b"_qs, false);
    EXPECT_NO_THROW(Unnamed.Persist());

    // The folder does not exist, so writing fails with EQelFileError.
    Flat.SetFileName(Dir.filePath(u"missing/out.def"_qs));
    Flat.AddVolatileData(u"a"_qs, u"b"_qs, false);
    EXPECT_THROW(Flat.Persist(), EQelFileError);
}

TEST_F(QelFlatFileTest, SearchWithRegularExpressions)
{
    Load("SHA1\tsixty\nsha256\tthirty-two\nMD5\tsixteen\nShA512\tsixty-four\nXSHA\tnone\n");
    // SearchValue matches keys and collects the matching entries' values; SearchValueData matches
    // values and collects keys. The return value is the number found. True means case-sensitive:
    // "^sha" finds 3 without case and only sha256 with it.
    EXPECT_EQ(Flat.SearchValue(u"^sha"_qs, false), 3);
    EXPECT_EQ(Flat.SearchResults(), (QStringList{u"sixty"_qs, u"thirty-two"_qs, u"sixty-four"_qs}));
    EXPECT_EQ(Flat.SearchValue(u"^sha"_qs, true), 1);
    EXPECT_EQ(Flat.SearchResults(), (QStringList{u"thirty-two"_qs}));
    EXPECT_EQ(Flat.SearchValueData(u"SIXT"_qs, false), 3);
    EXPECT_EQ(Flat.SearchResults(), (QStringList{u"SHA1"_qs, u"MD5"_qs, u"ShA512"_qs}));
    EXPECT_EQ(Flat.SearchValueData(u"-"_qs, false), 2);
    // An empty pattern finds nothing and clears the earlier results.
    EXPECT_EQ(Flat.SearchValue(QString(), false), 0);
    EXPECT_TRUE(Flat.SearchResults().isEmpty());
    EXPECT_EQ(Flat.SearchValueData(u"\\d"_qs, false), 0);
    // UTF mode: a non-ASCII letter is one character and folds case.
    Flat.AddVolatileData(u"É"_qs, u"é"_qs, false);
    // Only "É" is one character long, so "^.$" matches just that key. The case-insensitive "É"
    // also finds the value "é".
    EXPECT_EQ(Flat.SearchValue(u"^.$"_qs, true), 1);
    EXPECT_EQ(Flat.SearchValueData(u"É"_qs, false), 1);
}

TEST_F(QelFlatFileTest, NewlineConventionAndBrokenText)
{
    Flat.AddVolatileData(u"cr"_qs, u"end\r"_qs, false);
    Flat.AddVolatileData(u"crlf"_qs, u"a\r\nb"_qs, false);
    Flat.AddVolatileData(u"surrogate"_qs, QString(QChar(0xD800)) + u"x"_qs, false);
    // A trailing CR ends a line for "$", but "^" matches only at the start, and "." does not cross
    // a newline.
    EXPECT_EQ(Flat.SearchValueData(u"end$"_qs, true), 1); // CR is a newline
    EXPECT_EQ(Flat.SearchValueData(u"^b"_qs, true), 0);   // not multi-line
    EXPECT_EQ(Flat.SearchValueData(u"a.b"_qs, true), 0);  // dot stops at newlines
    EXPECT_EQ(Flat.SearchValueData(u"x"_qs, true), 1);    // a lone surrogate does not break the search
}

TEST_F(QelFlatFileTest, InvalidExpressionCarriesMessageAndOffset)
{
    Load("A\tb\n");
    struct TCase {
        const char16_t* Expression;
        qsizetype Offset;
    };
    // Each error carries the offset where compilation stopped, and the message ends with that same
    // offset.
    const TCase Cases[] = {{u"ab(", 3}, {u"a[b", 3}, {u"x{2,1}", 5}, {u"(?<n", 4}};
    for (const TCase& Case : Cases) {
        try {
            Flat.SearchValue(QString::fromUtf16(Case.Expression), false);
            ADD_FAILURE() << "no error for " << QString::fromUtf16(Case.Expression).toStdString();
        } catch (const ERegularExpressionError& Error) {
            EXPECT_EQ(Error.Offset(), Case.Offset) << Error.what();
            EXPECT_TRUE(Error.Message().endsWith(QStringLiteral(" at offset %1").arg(Case.Offset))) << Error.what();
        }
    }
    try {
        Flat.SearchValueData(u"ab("_qs, true);
    } catch (const ERegularExpressionError& Error) {
        EXPECT_TRUE(Error.Message().contains(u"missing closing parenthesis"_qs)) << Error.what();
    }
}

TEST_F(QelFlatFileTest, RandomExpressionsEitherSearchOrRaise)
{
    Load("SHA1\tsecure hash\nMD5\tmessage digest\n");
    // The fixed seed 7 makes all 3000 patterns the same on every run.
    std::mt19937 Random(7);
    const QString Alphabet = u"()[]{}*+?|^$\\.-,:=!<>aS1\u00e9"_qs;
    for (int Round = 0; Round < 3000; ++Round) {
        QString Expression;
        for (int I = static_cast<int>(Random() % 10) + 1; I > 0; --I)
            Expression += Alphabet[Random() % Alphabet.size()];
        try {
            // Random() % 2 picks the case sensitivity. A successful search must report as many
            // matches as it stores.
            const int Found = Flat.SearchValue(Expression, Random() % 2);
            EXPECT_EQ(Found, Flat.SearchResults().size());
        } catch (const ERegularExpressionError& Error) {
            // -1 is allowed as an offset; otherwise the offset stays within the pattern's length.
            EXPECT_GE(Error.Offset(), -1);
            EXPECT_LE(Error.Offset(), Expression.size());
            EXPECT_FALSE(Error.Message().isEmpty());
        }
    }
}

TEST_F(QelFlatFileTest, MalformedFilesNeverStopLoading)
{
    // Broken UTF-16, lone surrogates, NULs, invalid UTF-8 after a mark, and a 70000-byte run of
    // separators must all load without throwing.
    const QByteArray Files[] = {
        Bytes("\xFF\xFE"
              "A\0\t"),                        // UTF-16 cut in the middle of a unit
        Bytes("\xFE\xFF\xD8\x00\0\t\0v"),      // lone surrogate as key
        Bytes("\0\0\0\t\0"),                   // NUL characters
        QByteArray("\xEF\xBB\xBF\xFF\xFE\tv"), // BOM then invalid UTF-8
        QByteArray(70000, '\t') + "k\tv",      // a huge run of separators
        QByteArray("#\n#\t\n\t#\n##\t##\n"),
    };
    for (const QByteArray& Bytes : Files) {
        EXPECT_NO_THROW(Load(Bytes)) << Bytes.left(16).toHex().constData();
        // Whatever loads, every key is non-empty and the count matches the key list.
        EXPECT_EQ(Flat.Count(), Flat.StringList().size());
        for (const QString& Key : Flat.StringList())
            EXPECT_FALSE(Key.isEmpty());
    }
}

TEST_F(QelFlatFileTest, HugeFilesAreReadAsABoundedPrefix)
{
    // 24 MB of entries, and one line of 24 MB: only the first MaxTextLength characters count.
    QByteArray Many;
    // Stops once the text reaches 24,000,000 bytes; each line is at least "K0\tvalue\n", which is
    // 9 bytes.
    for (int I = 0; Many.size() < 24'000'000; ++I)
        Many += "K" + QByteArray::number(I) + "\tvalue\n";
    Load(Many);
    EXPECT_GT(Flat.Count(), 1000);
    // Since every line takes at least 9 characters, fewer than MaxTextLength / 8 entries shows
    // that only a prefix of that length was read.
    EXPECT_LT(Flat.Count(), int(TQelFlatFile::MaxTextLength / 8));
    EXPECT_EQ(Flat.GetValueData(u"K0"_qs), u"value"_qs);

    Load("K\t" + QByteArray(24'000'000, 'v'));
    EXPECT_EQ(Flat.Count(), 1);
    // "K\t" uses 2 of the MaxTextLength characters, which leaves MaxTextLength - 2 for the value.
    EXPECT_EQ(Flat.GetValueData(u"K"_qs).size(), TQelFlatFile::MaxTextLength - 2);
}

TEST_F(QelFlatFileTest, UnreadableFileRaisesFileError)
{
    // Opens like any file but fails on the first read, even for a privileged user.
    const QString Unreadable = u"/proc/self/mem"_qs;
    if (!QFileInfo(Unreadable).isFile()) GTEST_SKIP() << "no /proc";
    Load("MD5\tdigest\n");
    Flat.SetFileName(Unreadable);
    // A failed read raises EQelFileError and also clears the table loaded earlier instead of
    // keeping it.
    EXPECT_THROW(Flat.Initialize(), EQelFileError);
    EXPECT_EQ(Flat.Count(), 0);
    EXPECT_TRUE(Flat.StringList().isEmpty());
    EXPECT_EQ(Flat.GetValueData(u"MD5"_qs), QString());
}

TEST(QelFlatFileHashTypes, ShippedFileDescribesEveryHashType)
{
    TQelFlatFile Flat;
    // LocateDataFile finds the shipped data file. Its keys must match Names exactly and in this
    // order.
    Flat.SetFileName(TQelFlatFile::LocateDataFile(u"HashTypes.def"_qs));
    Flat.Initialize();
    const QStringList Names = {
        u"CRC16"_qs,    u"CRC32"_qs,    u"Haval"_qs,    u"MD4"_qs,     u"MD5"_qs,     u"RipeMD128"_qs, u"RipeMD160"_qs,
        u"SHA1"_qs,     u"SHA256"_qs,   u"SHA384"_qs,   u"SHA512"_qs,  u"Tiger"_qs,   u"SHA224"_qs,    u"SHA3-224"_qs,
        u"SHA3-256"_qs, u"SHA3-384"_qs, u"SHA3-512"_qs, u"BLAKE2b"_qs, u"BLAKE2s"_qs, u"BLAKE3"_qs,    u"XXH128"_qs};
    EXPECT_EQ(Flat.StringList(), Names);
    for (const QString& Name : Names) {
        // The text before the first '|' of each value must be a hint of at least 20 characters.
        const QString Hint = Flat.GetValueData(Name).section(u'|', 0, 0);
        EXPECT_GE(Hint.size(), 20) << Name.toStdString();
    }
    EXPECT_TRUE(Flat.GetValueData(u"SHA256"_qs).contains(u"256-bit"_qs));
    EXPECT_TRUE(Flat.GetValueData(u"Tiger"_qs).contains(u"192-bit"_qs));
}
