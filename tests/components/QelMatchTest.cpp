/*
 * Tests the wildcard matcher in two ways: through a TQelMatch object configured with source,
 * pattern and flags, and through its static SimpleMatch, SetMatch and CountHits helpers. With hit
 * counting off, Match() uses the simple matcher, which finds a pattern of * and ? anywhere in the
 * text. With counting on, it uses the set matcher, which also reads [..] sets and counts hits that
 * do not overlap. With SetSourceIsFile, the source becomes a ';' list of files whose lines are
 * decoded and matched one by one, and a file that fails to read raises EQelFileError. The
 * randomised cases use fixed seeds, so every run checks the same inputs.
 */
#include "QelMatch.h"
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
    // N counts the literal's terminating NUL, so N - 1 keeps every written byte, embedded NULs
    // included; a plain const char* constructor would stop at the first NUL.
    return QByteArray(Literal, N - 1);
}

// Uses EXPECT_TRUE rather than ASSERT_TRUE because ASSERT_ macros only work in functions returning
// void; the path is returned even when the open failed.
QString WriteFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes)
{
    const QString Path = Dir.filePath(Name);
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
    return Path;
}

// One table row: the text, the pattern, the case sensitivity and the result Match() should give.
struct TTextCase {
    const char* Text;
    const char* Pattern;
    bool CaseSensitive;
    bool Expected;
};

// Builds a fresh TQelMatch per call, so no setting carries over between rows. Counting turns hit
// counting on, which switches Match() to the set matcher. ExtraChars turns on folding of the
// listed accented letters.
bool MatchText(const QString& Text, const QString& Pattern, bool CaseSensitive, bool Counting, bool ExtraChars = false)
{
    TQelMatch Match;
    Match.SetSource(Text);
    Match.SetPattern(Pattern);
    Match.SetCaseSensitive(CaseSensitive);
    Match.SetHitsCountEnabled(Counting);
    Match.SetExtraChars(ExtraChars);
    return Match.Match();
}

} // namespace

// Without counting, the pattern is found anywhere in the text. "o w" matches inside "Hello World"
// only case-insensitively, and ? needs exactly one character, so "ac" fails "a?c". An empty
// pattern matches an empty text, but "?" does not.
TEST(QelMatch, SimpleMatcherFindsPatternAnywhere)
{
    const TTextCase Cases[] = {
        {"Hello World", "o w", false, true},
        {"Hello World", "o w", true, false},
        {"Hello World", "o?W", true, true},
        {"Hello World", "h*d", false, true},
        {"Hello World", "World!", false, false},
        {"abc", "a?c", true, true},
        {"ac", "a?c", true, false},
        {"x[!0..9]y", "[!0..9]", true, true}, // "[" is an ordinary character here
        {"abc", "[!0..9]", true, false},
        {"", "", true, true},
        {"", "?", true, false},
    };
    for (const TTextCase& Case : Cases)
        EXPECT_EQ(MatchText(QString::fromUtf8(Case.Text), QString::fromUtf8(Case.Pattern), Case.CaseSensitive, false),
                  Case.Expected)
            << Case.Text << " / " << Case.Pattern << " cs=" << Case.CaseSensitive;
}

// Only case-insensitive matching with ExtraChars folds Ê onto ê. The acute É is not among the
// listed letters, so ÉTÉ stays apart from été even then.
TEST(QelMatch, ExtraCharsFoldOnlyTheListedAccents)
{
    EXPECT_TRUE(MatchText(u"ÊTE"_qs, u"ête"_qs, false, false, true));
    EXPECT_FALSE(MatchText(u"ÊTE"_qs, u"ête"_qs, false, false, false));
    EXPECT_FALSE(MatchText(u"ÉTÉ"_qs, u"été"_qs, false, false, true));
    EXPECT_TRUE(MatchText(u"ÂÄÇÊËÎÏÔÖÛÜ"_qs, u"âäçêëîïôöûü"_qs, false, false, true));
    EXPECT_FALSE(MatchText(u"ÊTE"_qs, u"ête"_qs, true, false, true));
}

// Twelve stars before a final b, run over 8192 a's. A matcher that retried every split for every
// star would need exponential time, so finishing at all is the check. Appending a b makes both
// matchers succeed.
TEST(QelMatch, ManyStarsDoNotBacktrackExponentially)
{
    const QString Text(8192, u'a');
    const QString Pattern = QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*b");
    EXPECT_FALSE(TQelMatch::SimpleMatch(Text, Pattern, true, false));
    EXPECT_FALSE(TQelMatch::SetMatch(Text, Pattern, true));
    EXPECT_TRUE(TQelMatch::SimpleMatch(Text + u'b', Pattern, true, false));
    EXPECT_TRUE(TQelMatch::SetMatch(Text + u'b', Pattern, true));
}

// The simple matcher as described: every run length of every star, shortest first.
static bool ReferenceSimpleMatch(const QString& Text, qsizetype T, const QString& Pattern, qsizetype P)
{
    // Once the pattern is used up, this is a match only if the text is used up too, so the
    // reference is anchored at both ends.
    if (P == Pattern.size()) return T == Text.size();
    if (Pattern[P] == u'*') {
        // A trailing star takes whatever text remains, including none.
        if (P + 1 == Pattern.size()) return true;
        // Tries every run length for the star, from empty (K == T) up to the rest of the text.
        for (qsizetype K = T; K <= Text.size(); ++K)
            if (ReferenceSimpleMatch(Text, K, Pattern, P + 1)) return true;
        return false;
    }
    // The text is used up but a non-star pattern character is left: no match.
    if (T == Text.size()) return false;
    // ? takes any one character; every other character is compared after toUpper, so the reference
    // is case-insensitive.
    const bool Same = Pattern[P] == u'?' || Pattern[P].toUpper() == Text[T].toUpper();
    return Same && ReferenceSimpleMatch(Text, T + 1, Pattern, P + 1);
}

// Draws random texts of up to 8 characters from abAB and patterns of up to 6 from ab*?A, small
// enough for the exponential reference. Since the reference is anchored, SimpleMatch called
// directly must be anchored too. ASSERT stops at the first disagreement and prints the pair.
TEST(QelMatch, SimpleMatcherAgreesWithExhaustiveSearch)
{
    std::mt19937 Random(4711);
    const auto RandomString = [&](const QString& Alphabet, int MaxLength) {
        QString Result;
        // The length runs from 0 to MaxLength inclusive, so empty strings are drawn as well.
        const int Length = static_cast<int>(Random() % (MaxLength + 1));
        for (int I = 0; I < Length; ++I)
            Result += Alphabet[Random() % Alphabet.size()];
        return Result;
    };
    for (int Round = 0; Round < 20000; ++Round) {
        const QString Text = RandomString(u"abAB"_qs, 8);
        const QString Pattern = RandomString(u"ab*?A"_qs, 6);
        ASSERT_EQ(TQelMatch::SimpleMatch(Text, Pattern, false, false), ReferenceSimpleMatch(Text, 0, Pattern, 0))
            << Text.toStdString() << " / " << Pattern.toStdString();
    }
}

// Has no expectations: the test passes as long as 20000 random mixes of set syntax, stars, digits
// and letters beyond ASCII neither crash nor throw in any of the three helpers.
TEST(QelMatch, RandomSetPatternsNeverFail)
{
    std::mt19937 Random(42);
    const QString Alphabet = u"[]!,.:*?019az\u00e9\u0160"_qs;
    for (int Round = 0; Round < 20000; ++Round) {
        QString Pattern;
        QString Text;
        for (int I = static_cast<int>(Random() % 12); I > 0; --I)
            Pattern += Alphabet[Random() % Alphabet.size()];
        for (int I = static_cast<int>(Random() % 12); I > 0; --I)
            Text += Alphabet[Random() % Alphabet.size()];
        const bool CaseSensitive = Random() % 2;
        TQelMatch::SetMatch(Text, Pattern, CaseSensitive);
        TQelMatch::SetMatch(Text, u"*"_qs + Pattern + u"*"_qs, CaseSensitive);
        TQelMatch::CountHits(Text, Pattern, CaseSensitive);
    }
}

// With counting on, Match() uses the set matcher. [!0..9] is any non-digit, [3:0..9] is three
// digits in a row, a..b or a...b is a range, and a comma list holds several items. Malformed sets
// never match: unclosed, a count of 0 or a count that is not a number, an item of several
// characters, or a backward range.
TEST(QelMatch, SetMatcherThroughMatch)
{
    const TTextCase Cases[] = {
        {"123a45", "[!0..9]", true, true},
        {"12345", "[!0..9]", true, false},
        {"ab123c", "[3:0..9]", true, true},
        {"12a34", "[3:0..9]", true, false},
        {"a", "[a,b", true, false},
        {"[a,b", "[a,b", true, false}, // an unclosed set never matches, even itself
        {"xbx", "[a...c]", true, true},
        {"B", "[a..c]", false, true},
        {"B", "[a..c]", true, false},
        {"x_y", "[a..z]_[a..z]", true, true},
        {"aa", "[2:,3:a]", true, false}, // the last count wins
        {"aaa", "[2:,3:a]", true, true},
        {"x", "[!]", true, true},
        {"x", "[]", true, false},
        {"a:b", "a[:]b", true, true},
        {"09:", "[0..:]", true, true}, // a range whose end is ":"
        {"a", "[0:a]", true, false},   // count 0 is invalid
        {"a1b2", "[2:a..z,0..9]", true, true},
        {"a b", "[!2:a..z]", true, false},
        {"a", "[x:a]", true, false},  // count that is not a number
        {"a", "[ab]", true, false},   // item of more than one character
        {"b", "[z..a]", true, false}, // range backwards
        {"aab", "ab", true, true},    // the star backs up after a partial match
        {"Hello World", "o w", false, true},
        {"Hello World", "o w", true, false},
        {"é", "É", false, true},
        {"é", "É", true, false},
    };
    for (const TTextCase& Case : Cases)
        EXPECT_EQ(MatchText(QString::fromUtf8(Case.Text), QString::fromUtf8(Case.Pattern), Case.CaseSensitive, true),
                  Case.Expected)
            << Case.Text << " / " << Case.Pattern << " cs=" << Case.CaseSensitive;
}

// Called directly, SetMatch adds no stars, so the whole text and the whole pattern must be used up
// together.
TEST(QelMatch, SetMatcherWithoutAddedStars)
{
    EXPECT_TRUE(TQelMatch::SetMatch(u"abc"_qs, u"a*"_qs, true));
    EXPECT_TRUE(TQelMatch::SetMatch(u"abc"_qs, u"*"_qs, true));
    EXPECT_TRUE(TQelMatch::SetMatch(u""_qs, u"**"_qs, true));
    EXPECT_FALSE(TQelMatch::SetMatch(u"ab"_qs, u"abc"_qs, true)); // text used up first
    EXPECT_FALSE(TQelMatch::SetMatch(u"abc"_qs, u"ab"_qs, true)); // pattern used up first
    EXPECT_TRUE(TQelMatch::SetMatch(u"ab12"_qs, u"ab[2:0..9]"_qs, true));
    EXPECT_FALSE(TQelMatch::SetMatch(u"ab1"_qs, u"ab[2:0..9]"_qs, true));
}

// Codes below 256 are lowered through the table, and several codes between 0x80 and 0x9F map to
// characters above 255. Codes from 256 up, and undefined ones, come back as given.
TEST(QelMatch, LowerCaseTableFollowsWindows1252)
{
    EXPECT_EQ(TQelMatch::LowerCaseTable(u'A'), u'a');
    EXPECT_EQ(TQelMatch::LowerCaseTable(0xC0), 0xE0);
    EXPECT_EQ(TQelMatch::LowerCaseTable(0xDE), 0xFE);
    EXPECT_EQ(TQelMatch::LowerCaseTable(0xD7), 0xD7);   // multiplication sign
    EXPECT_EQ(TQelMatch::LowerCaseTable(0x8A), 0x0161); // Š -> š
    EXPECT_EQ(TQelMatch::LowerCaseTable(0x8C), 0x0153);
    EXPECT_EQ(TQelMatch::LowerCaseTable(0x8E), 0x017E);
    EXPECT_EQ(TQelMatch::LowerCaseTable(0x9F), 0x00FF);
    EXPECT_EQ(TQelMatch::LowerCaseTable(0x80), 0x20AC);   // euro sign
    EXPECT_EQ(TQelMatch::LowerCaseTable(0x81), 0x81);     // undefined code stays
    EXPECT_EQ(TQelMatch::LowerCaseTable(0x0160), 0x0160); // from 256 up: unchanged
    // A member given as code 0x8A is stored as š, and the text's š (above 255) compares unchanged.
    EXPECT_TRUE(TQelMatch::SetMatch(u"\u0161"_qs, u"[\u008A]"_qs, false));
}

// Hits do not overlap: after a hit the search resumes past it, so "aaaa" holds two "aa" but "aaa"
// holds only one. An empty pattern counts nothing, and set syntax is taken literally.
TEST(QelMatch, CountHitsOverlapRule)
{
    struct TCase {
        const char* Text;
        const char* PatternText;
        bool CaseSensitive;
        int Expected;
    };
    const TCase Cases[] = {
        {"aaaa", "aa", true, 2},      {"aaa", "aa", true, 1},
        {"abab", "ab", true, 2},      {"aaaa", "a", true, 4},
        {"aAaA", "a", false, 4},      {"aAaA", "a", true, 2},
        {"xxabxxab", "AB", false, 2}, {"xxabxxab", "AB", true, 0},
        {"ab", "abc", true, 0},       {"", "a", true, 0},
        {"abc", "", true, 0},         {"x[!0..9]x", "[!0..9]", true, 1}, // counted literally
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(
            TQelMatch::CountHits(QString::fromUtf8(Case.Text), QString::fromUtf8(Case.PatternText), Case.CaseSensitive),
            Case.Expected)
            << Case.Text << " / " << Case.PatternText;
}

// As a plain source the text is kept whole. Once SetSourceIsFile is on, ';' splits the source into
// file names and empty entries are dropped, so ";a;;b;" reads back as "a;b".
TEST(QelMatch, PatternAndSourceProperties)
{
    TQelMatch Match;
    Match.SetPattern(u"a*b"_qs);
    EXPECT_EQ(Match.Pattern(), u"a*b"_qs);
    Match.SetSource(u"one;two"_qs);
    EXPECT_EQ(Match.Source(), u"one;two"_qs); // a text, not a list
    Match.SetSourceIsFile(true);
    Match.SetSource(u";a;;b;"_qs);
    EXPECT_EQ(Match.Source(), u"a;b"_qs);
}

// Each case gets its own temporary folder for files and a matcher already in file mode.
class QelMatchFiles : public ::testing::Test {
protected:
    TQelMatch Match;
    QTemporaryDir Dir;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Match.SetSourceIsFile(true);
    }
};

// a.txt has the lines abab, ab and x, ended by CR LF, CR and LF. The missing file adds nothing,
// and b.txt's AB counts only case-insensitively. That gives 2 + 1 + 0 + 1 = 4 hits, and 3 once
// case matters.
TEST_F(QelMatchFiles, CountsHitsOverEveryLineOfEveryFile)
{
    const QString A = WriteFile(Dir, u"a.txt"_qs, "abab\r\nab\rx\n");
    const QString B = WriteFile(Dir, u"b.txt"_qs, "AB xx\n");
    Match.SetSource(A + u";"_qs + Dir.filePath(u"missing.txt"_qs) + u";"_qs + B);
    Match.SetPattern(u"ab"_qs);
    Match.SetHitsCountEnabled(true);
    EXPECT_TRUE(Match.Match());
    EXPECT_EQ(Match.HitsCount(), 2 + 1 + 0 + 1);

    Match.SetCaseSensitive(true);
    EXPECT_TRUE(Match.Match());
    EXPECT_EQ(Match.HitsCount(), 3);
}

// Every kind of line break ends a line, and a pattern never spans two lines, even with ? standing
// where the break was.
TEST_F(QelMatchFiles, LinesAreSeparateTexts)
{
    Match.SetSource(WriteFile(Dir, u"lines.txt"_qs, "one\rtwo\r\nthree\nfour"));
    for (const char* Pattern : {"one?two", "two?three", "three?four"}) {
        Match.SetPattern(QString::fromUtf8(Pattern));
        EXPECT_FALSE(Match.Match()) << Pattern;
    }
    Match.SetPattern(u"four"_qs);
    EXPECT_TRUE(Match.Match());
}

// 8192 x's push needle past the part of the line the simple matcher reads, while the set matcher
// still sees it. With 8186 x's, needle ends exactly at character 8192 and is found.
TEST_F(QelMatchFiles, SimpleMatcherLooksAtTheFirst8192CharactersOfALine)
{
    const QByteArray Long = QByteArray(8192, 'x') + "needle\n";
    Match.SetSource(WriteFile(Dir, u"long.txt"_qs, Long));
    Match.SetPattern(u"needle"_qs);
    EXPECT_FALSE(Match.Match());
    Match.SetHitsCountEnabled(true); // the set matcher takes whole lines
    EXPECT_TRUE(Match.Match());
    EXPECT_EQ(Match.HitsCount(), 1);

    Match.SetHitsCountEnabled(false);
    Match.SetSource(WriteFile(Dir, u"edge.txt"_qs, QByteArray(8186, 'x') + "needle\n"));
    EXPECT_TRUE(Match.Match());
}

// A 0x80 byte on the first line marks bin.dat as binary, so it is only matched while
// SetSkipBinaryFile is off. A 0xFF after 1000 plain bytes does not make late.txt binary.
TEST_F(QelMatchFiles, SkipsFilesThatLookBinary)
{
    const QString Binary = WriteFile(Dir, u"bin.dat"_qs, QByteArray("needle ") + char(0x80) + "\n");
    const QString LateHighByte = WriteFile(Dir, u"late.txt"_qs, QByteArray(1000, 'a') + char(0xFF) + "\nneedle\n");
    Match.SetPattern(u"needle"_qs);
    Match.SetSource(Binary);
    EXPECT_TRUE(Match.Match());
    Match.SetSkipBinaryFile(true);
    EXPECT_FALSE(Match.Match());
    EXPECT_FALSE(TQelMatch::IsTextFile(Binary));
    EXPECT_TRUE(TQelMatch::IsTextFile(LateHighByte));
    Match.SetSource(LateHighByte);
    EXPECT_TRUE(Match.Match());
}

// The same word as UTF-8 with and without a byte-order mark, as eight-bit text and as UTF-16 in
// either byte order. Each must decode to text the set matcher can match against CAFÉ.
TEST_F(QelMatchFiles, DecodesByteOrderMarksAndEightBitText)
{
    struct TCase {
        const char* Name;
        QByteArray Bytes;
    };
    const TCase Cases[] = {
        {"utf8bom.txt", QByteArray("\xEF\xBB\xBF"
                                   "caf\xC3\xA9\n")},
        {"utf8.txt", QByteArray("caf\xC3\xA9\n")},
        {"cp1252.txt", QByteArray("caf\xE9\n")},
        {"utf16le.txt", Bytes("\xFF\xFE"
                              "c\0a\0f\0\xE9\0")},
        {"utf16be.txt", Bytes("\xFE\xFF"
                              "\0c\0a\0f\0\xE9")},
    };
    Match.SetPattern(u"CAFÉ"_qs);
    for (const TCase& Case : Cases) {
        Match.SetSource(WriteFile(Dir, QString::fromUtf8(Case.Name), Case.Bytes));
        Match.SetHitsCountEnabled(false);
        EXPECT_FALSE(Match.Match()) << Case.Name; // É is not folded by the simple matcher
        Match.SetHitsCountEnabled(true);          // but it is by the set matcher's table
        EXPECT_TRUE(Match.Match()) << Case.Name;
    }
}

// An empty pattern would match an empty line, so a false result shows the folder yields no lines
// at all.
TEST_F(QelMatchFiles, FoldersAndSpecialFilesAreNotRead)
{
    Match.SetSourceList({Dir.path()});
    Match.SetPattern(QString());
    EXPECT_FALSE(Match.Match());
}

TEST_F(QelMatchFiles, UnreadableFileRaisesFileError)
{
    // Opens like any file but fails on the first read, even for a privileged user.
    const QString Unreadable = u"/proc/self/mem"_qs;
    if (!QFileInfo(Unreadable).isFile()) GTEST_SKIP() << "no /proc";
    Match.SetSource(Unreadable);
    Match.SetPattern(u"needle"_qs);
    // The read failure surfaces as EQelFileError whether or not binary files are skipped.
    EXPECT_THROW(Match.Match(), EQelFileError);
    Match.SetSkipBinaryFile(true);
    EXPECT_THROW(Match.Match(), EQelFileError);

    // Also after an earlier file matched, with or without counting.
    Match.SetSkipBinaryFile(false);
    // first.txt matches, yet reading the next file still throws: in either matcher, an earlier hit
    // does not hide a later read error.
    Match.SetSource(WriteFile(Dir, u"first.txt"_qs, "needle\n") + u";"_qs + Unreadable);
    for (const bool Counting : {false, true}) {
        Match.SetHitsCountEnabled(Counting);
        EXPECT_THROW(Match.Match(), EQelFileError) << "counting " << Counting;
    }
}
