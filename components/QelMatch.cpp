// Wildcard matching of a text, and of the lines of text files, against a pattern.
#include "QelMatch.h"

#include "AnsiText.h"
#include "QelBreakApart.h"
#include "QelTextFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace {

// Simple matcher folding: a-z, and with ExtraChars the accented small letters whose capitals
// are common in French text; é, è, à and the rest are deliberately left alone.
char16_t FoldSimple(char16_t C, bool ExtraChars)
{
    // Folds by subtracting 0x20, so 'q' (0x71) becomes 'Q' (0x51); codes outside a-z pass through
    // unless ExtraChars applies.
    if (C >= u'a' && C <= u'z') return C - 0x20;
    if (ExtraChars) {
        switch (C) {
        case u'â':
        case u'ä':
        case u'ç':
        case u'ê':
        case u'ë':
        case u'î':
        case u'ï':
        case u'ô':
        case u'ö':
        case u'û':
        case u'ü':
            // In Latin-1 each listed small letter sits 0x20 above its capital: ç U+00E7 becomes Ç
            // U+00C7.
            return C - 0x20;
        default:
            break;
        }
    }
    return C;
}

// Raises only a-z, so CountHits treats é and É as different characters even without CaseSensitive.
QString UpperAZ(const QString& Text)
{
    QString Result(Text);
    for (QChar& C : Result)
        if (C >= u'a' && C <= u'z') C = QChar(C.unicode() - 0x20);
    return Result;
}

const std::array<char16_t, 256>& LowerTable()
{
    // Built once, on the first call; every code 0-255 is read as Windows-1252 and lowered by
    // QChar.
    static const std::array<char16_t, 256> Table = [] {
        std::array<char16_t, 256> T{};
        for (int Code = 0; Code < 256; ++Code) {
            const char16_t C = Windows1252ToUnicode(static_cast<unsigned char>(Code));
            T[Code] = QChar(C).toLower().unicode();
        }
        return T;
    }();
    return Table;
}

char16_t FoldSet(char16_t C, bool CaseSensitive)
{
    // Case-insensitive set matching lowers both pattern and text, while SimpleMatch raises them;
    // the two matchers fold differently.
    return CaseSensitive ? C : TQelMatch::LowerCaseTable(C);
}

// The set matcher's pattern, parsed once per Match so long files do not re-parse it per line.
struct TSetToken {
    enum TKind { Star, AnyChar, Literal, Set, InvalidSet };
    TKind Kind = Literal;
    char16_t Char = 0;             // Literal, already folded
    bool Negated = false;          // Set
    // With "[3:0..9]" one token consumes three characters, each of which must be a member.
    qsizetype Count = 1;           // Set: consecutive characters it matches
    std::vector<char16_t> Members; // Set: sorted, folded

    bool Contains(char16_t C) const
    {
        // binary_search needs Members sorted; ParseSet sorts and dedupes them before returning.
        const bool In = std::binary_search(Members.begin(), Members.end(), C);
        return Negated ? !In : In;
    }
};

bool IsDecimal(const QString& Text)
{
    if (Text.isEmpty()) return false;
    return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
}

// Parses the set whose "[" is at Pattern[Open]; on return Next is the position after its "]".
TSetToken ParseSet(const QString& Pattern, qsizetype Open, bool CaseSensitive, qsizetype& Next)
{
    TSetToken Token;
    Token.Kind = TSetToken::Set;
    qsizetype Pos = Open + 1;
    // "!" right after "[" negates the set, which then also matches every code the members cannot
    // hold (256 and above).
    if (Pos < Pattern.size() && Pattern[Pos] == u'!') {
        Token.Negated = true;
        ++Pos;
    }
    // The first "]" closes the set, so "]" can never be a member; an unclosed set consumes the
    // rest of the pattern and the token is InvalidSet.
    const qsizetype Close = Pattern.indexOf(u']', Pos);
    if (Close < 0) {
        Token.Kind = TSetToken::InvalidSet;
        Next = Pattern.size();
        return Token;
    }
    Next = Close + 1;

    // Codes of 256 and above are dropped, so a non-negated set never matches them.
    const auto AddMember = [&](char16_t C) {
        if (C < 256) Token.Members.push_back(FoldSet(C, CaseSensitive));
    };
    // Each item may start with a count, "3:" in "[3:0..9]"; what follows it is a member or a range.
    const QStringList Items = Pattern.mid(Pos, Close - Pos).split(u',', Qt::SkipEmptyParts);
    for (const QString& Item : Items) {
        QString Rest = Item;
        const qsizetype Colon = Item.indexOf(u':');
        // A numeric prefix sets Count; when several items carry one, the last wins. A count of 0,
        // or one too large for int (toInt fails), makes the whole set invalid.
        if (Colon > 0 && IsDecimal(Item.left(Colon))) {
            bool Ok = false;
            const int Count = Item.left(Colon).toInt(&Ok);
            if (!Ok || Count == 0) {
                Token.Kind = TSetToken::InvalidSet;
                return Token;
            }
            Token.Count = Count;
            Rest = Item.mid(Colon + 1);
        }
        // "[3:]" sets the count but adds no member.
        if (Rest.isEmpty()) continue;
        if (Rest.size() == 1) {
            AddMember(Rest[0].unicode());
        } else if (Rest.size() >= 4 && Rest.mid(1, Rest.size() - 2).count(u'.') == Rest.size() - 2) {
            const char16_t First = Rest.front().unicode();
            const char16_t Last = Rest.back().unicode();
            if (Last < First) {
                Token.Kind = TSetToken::InvalidSet;
                return Token;
            }
            // char32_t keeps the loop from wrapping when Last is 0xFFFF; members stop at 255
            // anyway.
            for (char32_t C = First; C <= Last && C < 256; ++C)
                AddMember(static_cast<char16_t>(C));
        } else {
            Token.Kind = TSetToken::InvalidSet;
            return Token;
        }
    }
    // Folding can turn different members into one value, as "A..Z" and "a..z" do without
    // CaseSensitive, so duplicates are removed.
    std::sort(Token.Members.begin(), Token.Members.end());
    Token.Members.erase(std::unique(Token.Members.begin(), Token.Members.end()), Token.Members.end());
    return Token;
}

class TSetPattern {
public:
    TSetPattern(const QString& Pattern, bool CaseSensitive)
        : FCaseSensitive(CaseSensitive)
        , FIsLoneStar(Pattern == QLatin1String("*"))
    {
        qsizetype Pos = 0;
        while (Pos < Pattern.size()) {
            const QChar C = Pattern[Pos];
            if (C == u'[') {
                // ParseSet writes the position after "]" back into Pos.
                FTokens.push_back(ParseSet(Pattern, Pos, CaseSensitive, Pos));
                if (FTokens.back().Kind == TSetToken::InvalidSet)
                    break; // reaching it ends the match, so nothing after it matters
                continue;
            }
            TSetToken Token;
            if (C == u'*')
                Token.Kind = TSetToken::Star;
            else if (C == u'?')
                Token.Kind = TSetToken::AnyChar;
            else
                Token.Char = FoldSet(C.unicode(), CaseSensitive);
            FTokens.push_back(std::move(Token));
            ++Pos;
        }
    }

    // Scans text and pattern together, backing up only to the most recent star: linear
    // in the text for each star, so no pattern can make it run away.
    bool Matches(const QString& Text) const
    {
        // A lone star matches anything, the empty text included, without scanning.
        if (FIsLoneStar) return true;
        const qsizetype TextSize = Text.size();
        const qsizetype PatternSize = static_cast<qsizetype>(FTokens.size());
        qsizetype P = 0;
        qsizetype T = 0;
        qsizetype StarP = -1;
        qsizetype StarT = 0;
        for (;;) {
            if (P == PatternSize && T == TextSize) return true;
            // Once the text is used up, the match holds only if every remaining token is a star.
            if (T == TextSize) {
                return std::all_of(FTokens.begin() + P, FTokens.end(),
                                   [](const TSetToken& Token) { return Token.Kind == TSetToken::Star; });
            }
            if (P == PatternSize) return false;
            const TSetToken& Token = FTokens[P];
            bool Ok = false;
            switch (Token.Kind) {
            case TSetToken::Star:
                // A trailing star takes whatever text is left.
                if (P + 1 == PatternSize) return true;
                ++P;
                StarP = P;
                // The star first takes no characters; each back-up at the end of the loop makes it
                // take one more.
                StarT = T + 1;
                continue;
            case TSetToken::AnyChar:
                ++P;
                ++T;
                continue;
            // An invalid set fails the whole match, even when a star could back up past it.
            case TSetToken::InvalidSet:
                return false;
            case TSetToken::Set:
                // All Count characters must be present and be members: "[3:0..9]" fails on "12a"
                // and on "12".
                Ok = T + Token.Count <= TextSize;
                for (qsizetype I = 0; Ok && I < Token.Count; ++I)
                    Ok = Token.Contains(FoldSet(Text[T + I].unicode(), FCaseSensitive));
                if (Ok) {
                    ++P;
                    T += Token.Count;
                    continue;
                }
                break;
            case TSetToken::Literal:
                if (FoldSet(Text[T].unicode(), FCaseSensitive) == Token.Char) {
                    ++P;
                    ++T;
                    continue;
                }
                break;
            }
            // No star to back up to, so the mismatch is final.
            if (StarP < 0) return false;
            P = StarP;
            T = StarT++;
        }
    }

private:
    bool FCaseSensitive;
    bool FIsLoneStar;
    std::vector<TSetToken> FTokens;
};

// Clamps instead of overflowing: Total INT_MAX-1 plus 5 gives INT_MAX.
int AddSaturated(int Total, int Hits)
{
    return Hits > INT_MAX - Total ? INT_MAX : Total + Hits;
}

} // namespace

TQelMatch::TQelMatch(QObject* AOwner)
    : QObject(AOwner)
    , FConvert(new TQelBreakApart(this))
{
    FConvert->SetBreakString(QStringLiteral(";"));
}

TQelMatch::~TQelMatch() = default;

QString TQelMatch::Pattern() const
{
    // Strips the two stars SetPattern added: stored "*abc*" reads back as "abc"; the empty default
    // is returned as it is.
    return FPattern.size() >= 2 ? FPattern.mid(1, FPattern.size() - 2) : FPattern;
}

void TQelMatch::SetPattern(const QString& Value)
{
    FPattern = QLatin1Char('*') + Value + QLatin1Char('*');
}

QString TQelMatch::Source() const
{
    // FConvert's settings are set again on every call because the shared object keeps whatever the
    // last caller set.
    if (!FSourceIsFile) return FStringSource;
    FConvert->SetBreakString(QStringLiteral(";"));
    FConvert->SetAllowEmptyString(false);
    FConvert->SetDoubleQuoteMode(false);
    FConvert->SetStringList(FSource);
    FConvert->ReverseBreakApart();
    return FConvert->BaseString();
}

void TQelMatch::SetSource(const QString& Value)
{
    if (!FSourceIsFile) {
        FStringSource = Value;
        return;
    }
    FConvert->SetBreakString(QStringLiteral(";"));
    FConvert->SetAllowEmptyString(false);
    FConvert->SetDoubleQuoteMode(false);
    FConvert->SetBaseString(Value);
    FConvert->BreakApart();
    FSource = FConvert->StringList();
}

bool TQelMatch::Match()
{
    FHitsCount = 0;
    bool Result = false;
    const QString PatternText = Pattern();
    // The set matcher is used only while counting; otherwise it is built from an empty QString,
    // and SimpleMatch does the matching.
    const TSetPattern Compiled(FHitsCountEnabled ? FPattern : QString(), FCaseSensitive);

    const auto Test = [&](const QString& Text, bool LimitLength) {
        if (FHitsCountEnabled) {
            // While counting, every text is counted even after one has matched.
            if (!Result) Result = Compiled.Matches(Text);
            // Counting uses the pattern text without the added stars, so "*" and "?" in it are
            // counted as literal characters.
            FHitsCount = AddSaturated(FHitsCount, CountHits(Text, PatternText, FCaseSensitive));
        } else if (!Result) {
            // Only file lines are cut to MaxMatchedLineLength; a string source is matched whole.
            const QString Considered = LimitLength ? Text.left(MaxMatchedLineLength) : Text;
            Result = SimpleMatch(Considered, FPattern, FCaseSensitive, FExtraChars);
        }
    };
    // Without counting nothing is left to learn once a text has matched.
    const auto Done = [&] { return Result && !FHitsCountEnabled; };

    if (!FSourceIsFile) {
        Test(FStringSource, false);
        return Result;
    }
    for (const QString& FileName : FSource) {
        // Only regular files count as existing: a FIFO or device could block or never end.
        if (!QFileInfo(FileName).isFile()) continue;
        // IsTextFile throws EQelFileError when an existing file cannot be opened or read.
        if (FSkipBinaryFile && !IsTextFile(FileName)) continue;
        TQelTextLineReader Reader(FileName);
        QString Line;
        if (Done()) {
            // Nothing left to match, but a listed file that cannot be read is still an error:
            // its first chunk is read to find out.
            Reader.ReadLine(Line);
            continue;
        }
        // Without counting, reading stops at the first matching line and later files are only
        // probed.
        while (!Done() && Reader.ReadLine(Line))
            Test(Line, true);
    }
    return Result;
}

bool TQelMatch::SimpleMatch(const QString& Text, const QString& Pattern, bool CaseSensitive, bool ExtraChars)
{
    // Backing up to the most recent star only gives the same answer as trying every run
    // length of every star, without the exponential cost on patterns with many stars.
    const auto Equal = [&](QChar P, QChar T) {
        if (CaseSensitive) return P == T;
        return FoldSimple(P.unicode(), ExtraChars) == FoldSimple(T.unicode(), ExtraChars);
    };
    const qsizetype TextSize = Text.size();
    const qsizetype PatternSize = Pattern.size();
    qsizetype P = 0;
    qsizetype T = 0;
    qsizetype StarP = -1;
    qsizetype StarT = 0;
    while (T < TextSize) {
        // StarP records the token after the star and StarT the text position the star reached.
        if (P < PatternSize && Pattern[P] == u'*') {
            if (P + 1 == PatternSize) return true;
            StarP = ++P;
            StarT = T;
        } else if (P < PatternSize && (Pattern[P] == u'?' || Equal(Pattern[P], Text[T]))) {
            ++P;
            ++T;
        } else if (StarP >= 0) {
            // Back up: the star absorbs one more character. For "*b" on "ab": the star is
            // recorded, 'b' fails on 'a', the match retries at T=1 and matches.
            P = StarP;
            T = ++StarT;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest of the text.
    while (P < PatternSize && Pattern[P] == u'*')
        ++P;
    return P == PatternSize;
}

bool TQelMatch::SetMatch(const QString& Text, const QString& Pattern, bool CaseSensitive)
{
    // The pattern is parsed on every call; Match parses it once for all lines.
    return TSetPattern(Pattern, CaseSensitive).Matches(Text);
}

int TQelMatch::CountHits(const QString& Text, const QString& PatternText, bool CaseSensitive)
{
    // A pattern longer than the text cannot occur, so the count is 0.
    if (PatternText.isEmpty() || Text.isEmpty() || PatternText.size() > Text.size()) return 0;
    const QString Haystack = CaseSensitive ? Text : UpperAZ(Text);
    const QString Needle = CaseSensitive ? PatternText : UpperAZ(PatternText);
    // A single character is counted wherever it occurs, the rule for the last two characters not
    // applying.
    if (Needle.size() == 1) return static_cast<int>(std::min<qsizetype>(Haystack.count(Needle[0]), INT_MAX));

    int Hits = 0;
    qsizetype From = 0;
    for (;;) {
        const qsizetype At = Haystack.indexOf(Needle, From);
        if (At < 0) break;
        Hits = AddSaturated(Hits, 1);
        // An occurrence ending on one of the last two characters ends the count.
        if (At + Needle.size() - 1 >= Haystack.size() - 2) break;
        // Advancing by one counts overlapping hits: "AAAAA" with "AA" gives hits at 0, 1 and 2;
        // the hit at 2 ends on position 3 and stops the count at 3.
        From = At + 1;
    }
    return Hits;
}

bool TQelMatch::IsTextFile(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        throw EQelFileError(QStringLiteral("Cannot open \"%1\": %2").arg(FileName, File.errorString()), FileName);
    const QByteArray Head = File.read(TextTestSize);
    // An empty read is an error only when the file reports one; an empty file counts as text.
    if (Head.isEmpty() && File.error() != QFileDevice::NoError)
        throw EQelFileError(QStringLiteral("Cannot read \"%1\": %2").arg(FileName, File.errorString()), FileName);
    // Any byte of 128 or more, as in UTF-8 accented text, makes the file count as binary.
    return std::none_of(Head.begin(), Head.end(), [](char C) { return static_cast<unsigned char>(C) >= 128; });
}

char16_t TQelMatch::LowerCaseTable(char16_t Code)
{
    // Codes of 256 and above are returned unchanged, so they match only exactly.
    return Code < 256 ? LowerTable()[Code] : Code;
}
