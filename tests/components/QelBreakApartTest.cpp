/*
 * Checks TQelBreakApart, which splits a base string into a list of pieces around a separator and
 * joins a list back into a base string. Two tables feed each mix of separator, empty-piece, case
 * and double-quote settings through BreakApart and ReverseBreakApart, and SCOPED_TRACE tags any
 * failure with the row's name. Other tests check that a quoted join splits back into the same
 * list, that settings last across calls while each call replaces the last result, and that
 * TrimQuotes strips only a matching pair of end quotes.
 */
#include "QelBreakApart.h"

#include <gtest/gtest.h>

namespace {

// One row of the split table: the values given to the setters and the list BreakApart must leave;
// Name is used only to label failures.
struct SplitCase {
    const char* Name;
    QString Base;
    QString Separator;
    bool AllowEmpty;
    bool CaseSensitive;
    bool DoubleQuote;
    QStringList Expected;
};

// The rows are the rules: "NonOverlapping" splits "aaaaa" on "aa" at offsets 0 and 2, leaving "",
// "" and the lone "a". With case folding on, an all-letter separator matches any case, while
// "MixedSeparatorExact" expects "a1" to match only as written, so "A1" and "b1" stay inside the
// first piece.
const SplitCase BreakApartSplitCases[] = {
    SplitCase{"DropsEmpty", "a;;b;", ";", false, false, false, {"a", "b"}},
    SplitCase{"KeepsEmpty", "a;;b;", ";", true, false, false, {"a", "", "b", ""}},
    SplitCase{"KeyPath", "\\Software\\A\\\\B\\", "\\", false, false, false, {"Software", "A", "B"}},
    SplitCase{"KeyPathEmpty", "\\Software\\A\\\\B\\", "\\", true, false, false, {"", "Software", "A", "", "B", ""}},
    SplitCase{"EmptyBase", "", ";", false, false, false, {}},
    SplitCase{"EmptyBaseAllowed", "", ";", true, false, false, {""}},
    SplitCase{"EmptySeparator", "a;b", "", false, false, false, {"a;b"}},
    SplitCase{"EmptySeparatorEmptyBase", "", "", false, false, false, {}},
    SplitCase{"LettersFoldCase", "oneANDtwoandthree", "and", false, false, false, {"one", "two", "three"}},
    SplitCase{"LettersCaseSensitive", "oneANDtwoandthree", "and", false, true, false, {"oneANDtwo", "three"}},
    SplitCase{"UpperSeparatorFolds", "xAndy", "AND", false, false, false, {"x", "y"}},
    SplitCase{"MixedSeparatorExact", "xA1yb1za1w", "a1", false, false, false, {"xA1yb1z", "w"}},
    SplitCase{"NonOverlapping", "aaaaa", "aa", true, true, false, {"", "", "a"}},
    SplitCase{"MultiCharSeparator", "10, 20, 30", ", ", false, false, false, {"10", "20", "30"}},
    SplitCase{"PiecesKeepCase", "ABxCD", "x", false, false, false, {"AB", "CD"}},
    // Double-quote mode.
    SplitCase{"QuotedRunGlued", "a;\"b;c\";\"d\"", ";", false, false, true, {"a", "b;c", "d"}},
    SplitCase{"LastPieceNotOpening", "a;\"x", ";", false, false, true, {"a", "\"x"}},
    SplitCase{"UnclosedRunSwallowsRest", "a;\"b;c;d", ";", false, false, true, {"a", "\"b;c;d"}},
    SplitCase{"PairRemoved", "a;\"\";b", ";", false, false, true, {"a", "b"}},
    SplitCase{"PairRemovedLast", "a;\"\"", ";", false, false, true, {"a"}},
    SplitCase{"PairKeptWhenEmptyAllowed", "a;\"\";b", ";", true, false, true, {"a", "", "b"}},
    SplitCase{"RunOfThree", "\"x;y;z\";w", ";", false, false, true, {"x;y;z", "w"}},
    SplitCase{"ApostrophesNotGlued", "'a;b'", ";", false, false, true, {"'a", "b'"}},
    SplitCase{"InnerQuotesKept", "\"a\"\"b\";c", ";", false, false, true, {"a\"\"b", "c"}},
    // A lone quote has an odd count and opens a run that never closes.
    SplitCase{"LoneQuoteOpensRun", "\";a", ";", false, false, true, {"\";a"}},
    // Pieces of a run are glued back with the separator as set, not as it appeared.
    SplitCase{"FoldedSeparatorGlue", "\"xANDy\"andz", "and", false, false, true, {"xandy", "z"}},
};

TEST(BreakApart, SplitGivesExpectedPieces)
{
    for (const SplitCase& Case : BreakApartSplitCases) {
        SCOPED_TRACE(Case.Name);
        TQelBreakApart Splitter;
        Splitter.SetBaseString(Case.Base);
        Splitter.SetBreakString(Case.Separator);
        Splitter.SetAllowEmptyString(Case.AllowEmpty);
        Splitter.SetCaseSensitive(Case.CaseSensitive);
        Splitter.SetDoubleQuoteMode(Case.DoubleQuote);
        // The list is seeded with a stale entry so that rows expecting an empty result prove
        // BreakApart replaces the list rather than appending to it.
        Splitter.StringList() = QStringList{QStringLiteral("stale")};
        Splitter.BreakApart();
        EXPECT_EQ(Splitter.StringList(), Case.Expected);
        // Splitting must leave the base string as it was.
        EXPECT_EQ(Splitter.BaseString(), Case.Base);
    }
}

// One row of the join table; the pieces become the string list and Expected is the base string
// ReverseBreakApart must build.
struct JoinCase {
    const char* Name;
    QStringList Pieces;
    QString Separator;
    bool AllowEmpty;
    bool DoubleQuote;
    QString Expected;
};

// In quote mode each kept piece is wrapped in double quotes and inner quotes are left as they are.
// Empty pieces are dropped unless AllowEmpty is set, and a separator inside a piece is not quoted
// when quote mode is off.
const JoinCase BreakApartJoinCases[] = {
    JoinCase{"SkipsEmpty", {"a", "", "b"}, ", ", false, false, "a, b"},
    JoinCase{"KeepsEmpty", {"a", "", "b"}, ", ", true, false, "a, , b"},
    JoinCase{"Quoted", {"a", "", "b"}, ";", false, true, "\"a\";\"b\""},
    JoinCase{"QuotedEmpty", {"a", "", "b"}, ";", true, true, "\"a\";\"\";\"b\""},
    JoinCase{"LeadingEmptyDropped", {"", "a"}, ";", false, true, "\"a\""},
    JoinCase{"InnerQuotesNotEscaped", {"x\"y"}, ";", false, true, "\"x\"y\""},
    JoinCase{"EmptyList", {}, ";", true, false, ""},
    JoinCase{"NothingCounts", {"", ""}, ";", false, false, ""},
    JoinCase{"SeparatorNotQuoted", {"a;b", "c"}, ";", false, false, "a;b;c"},
};

TEST(BreakApart, JoinGivesExpectedText)
{
    for (const JoinCase& Case : BreakApartJoinCases) {
        SCOPED_TRACE(Case.Name);
        TQelBreakApart Splitter;
        // A previous base string is set so that "EmptyList" and "NothingCounts" prove the join
        // overwrites it with an empty string.
        Splitter.SetBaseString(QStringLiteral("previous"));
        // A copy is handed over, and the list is checked afterwards, so joining must not alter the
        // pieces it reads.
        QStringList Callers = Case.Pieces;
        Splitter.SetStringList(Callers);
        Splitter.SetBreakString(Case.Separator);
        Splitter.SetAllowEmptyString(Case.AllowEmpty);
        Splitter.SetDoubleQuoteMode(Case.DoubleQuote);
        Splitter.ReverseBreakApart();
        EXPECT_EQ(Splitter.BaseString(), Case.Expected);
        EXPECT_EQ(Splitter.StringList(), Case.Pieces);
    }
}

TEST(BreakApart, QuotedJoinSplitsBackInQuoteMode)
{
    TQelBreakApart Splitter;
    Splitter.SetBreakString(QStringLiteral(";"));
    Splitter.SetDoubleQuoteMode(true);
    // The first piece holds the separator, so only quoting keeps it whole: the join writes
    // "C:\a;b" in quotes and the split glues the quoted run back together.
    const QStringList Pieces{"C:\\a;b", "plain", "x y"};
    Splitter.SetStringList(Pieces);
    Splitter.ReverseBreakApart();
    Splitter.BreakApart();
    EXPECT_EQ(Splitter.StringList(), Pieces);
}

TEST(BreakApart, PropertiesPersistAcrossCallsAndOwnedListIsACopy)
{
    QObject Owner;
    // The owner takes the splitter as a child, so no delete is needed.
    auto* Splitter = new TQelBreakApart(&Owner);
    EXPECT_FALSE(Splitter->AllowEmptyString());
    EXPECT_FALSE(Splitter->CaseSensitive());
    EXPECT_FALSE(Splitter->DoubleQuoteMode());
    EXPECT_TRUE(Splitter->BaseString().isEmpty());
    EXPECT_TRUE(Splitter->BreakString().isEmpty());
    EXPECT_TRUE(Splitter->StringList().isEmpty());

    QStringList Mine{"a", "b"};
    Splitter->SetStringList(Mine);
    // StringList() hands back a list the caller can change, yet the append must not reach the
    // caller's own list given to SetStringList.
    Splitter->StringList().append("c");
    EXPECT_EQ(Mine, (QStringList{"a", "b"}));

    Splitter->SetBreakString(QStringLiteral("."));
    Splitter->SetAllowEmptyString(true);
    Splitter->SetBaseString(QStringLiteral("1..2"));
    Splitter->BreakApart();
    // The first split gives "1", "", "2"; the second must replace it entirely, while the separator
    // and empty setting carry over.
    Splitter->SetBaseString(QStringLiteral("3."));
    Splitter->BreakApart();
    EXPECT_EQ(Splitter->StringList(), (QStringList{"3", ""}));
}

// TrimQuotes strips only when the first and last characters are the same quote, double or single;
// a mixed pair, a lone quote or other matching characters come back unchanged.
TEST(BreakApart, TrimQuotesOnlyMatchingEnds)
{
    EXPECT_EQ(TQelBreakApart::TrimQuotes("\"ab\""), "ab");
    EXPECT_EQ(TQelBreakApart::TrimQuotes("'ab'"), "ab");
    EXPECT_EQ(TQelBreakApart::TrimQuotes("\"\""), "");
    EXPECT_EQ(TQelBreakApart::TrimQuotes("\"ab'"), "\"ab'");
    EXPECT_EQ(TQelBreakApart::TrimQuotes("\""), "\"");
    EXPECT_EQ(TQelBreakApart::TrimQuotes("xabx"), "xabx");
}

} // namespace
