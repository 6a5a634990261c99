// Cutting a string at a separator and joining the pieces back.
#include "QelBreakApart.h"

namespace {

// Only double quotes count; an odd count marks a piece that opens or closes a quoted run.
qsizetype CountQuotes(const QString& Piece)
{
    return Piece.count(QLatin1Char('"'));
}

// Maps each UTF-16 unit on its own, so positions in the copy match the original.
QString LowerPerUnit(const QString& Text)
{
    QString Result(Text);
    for (QChar& C : Result)
        C = C.toLower();
    return Result;
}

} // namespace

TQelBreakApart::TQelBreakApart(QObject* AOwner)
    : QObject(AOwner)
{
}

TQelBreakApart::~TQelBreakApart() = default;

// Case is ignored only when matching is not case sensitive and the separator is made only of
// letters; any other separator is matched exactly.
bool TQelBreakApart::UseCaseInsensitiveMatch() const
{
    if (FCaseSensitive || FBreakString.isEmpty()) return false;
    for (QChar C : FBreakString)
        if (!C.isLetter()) return false;
    return true;
}

// Empty pieces are dropped unless FAllowEmptyString is set.
void TQelBreakApart::AddPiece(const QString& Piece)
{
    if (!Piece.isEmpty() || FAllowEmptyString) FStringList.append(Piece);
}

void TQelBreakApart::BreakApart()
{
    FStringList.clear();
    // The search runs in a lowered copy, but the pieces are cut from FBaseString at the same
    // positions, so they keep their case. An empty separator leaves the whole string as one piece.
    const bool Folded = UseCaseInsensitiveMatch();
    const QString Haystack = Folded ? LowerPerUnit(FBaseString) : FBaseString;
    const QString Needle = Folded ? LowerPerUnit(FBreakString) : FBreakString;

    qsizetype Start = 0;
    if (!Needle.isEmpty()) {
        for (;;) {
            const qsizetype Found = Haystack.indexOf(Needle, Start, Qt::CaseSensitive);
            if (Found < 0) break;
            AddPiece(FBaseString.mid(Start, Found - Start));
            Start = Found + Needle.size();
        }
    }
    AddPiece(FBaseString.mid(Start));

    if (FDoubleQuoteMode) GlueQuotedRuns();
}

// Trace with separator ",": pieces "\"x", "y\"", "z". "\"x" has one quote, starts with one and is
// not last, so the run opens; it is glued to "y\"" as "\"x,y\"", which closes the run and is
// trimmed to "x,y". Then "z" is kept, giving "x,y" and "z".
void TQelBreakApart::GlueQuotedRuns()
{
    const QString Pair(QStringLiteral("\"\""));
    const QChar Quote(QLatin1Char('"'));
    qsizetype i = 0;
    bool Inside = false;
    while (i < FStringList.size()) {
        if (!FAllowEmptyString && FStringList.at(i) == Pair) {
            FStringList.removeAt(i);
            if (i >= FStringList.size()) break;
        }
        {
            const QString& Piece = FStringList.at(i);
            if (!Inside && CountQuotes(Piece) % 2 == 1 && Piece.startsWith(Quote) && i != FStringList.size() - 1) {
                Inside = true;
                ++i;
            }
        }
        if (Inside) {
            const QString Piece = FStringList.at(i);
            QString Glued = FStringList.at(i - 1) + FBreakString + Piece;
            if (CountQuotes(Piece) % 2 == 1 && Piece.endsWith(Quote)) {
                Glued = TrimQuotes(Glued);
                Inside = false;
            }
            FStringList[i - 1] = Glued;
            FStringList.removeAt(i);
        } else {
            QString& Piece = FStringList[i];
            if (Piece.size() > 1 && Piece.startsWith(Quote) && Piece.endsWith(Quote)) Piece = TrimQuotes(Piece);
            ++i;
        }
    }
}

// Empty pieces are skipped unless they are allowed. In quote mode every piece is wrapped in double
// quotes.
void TQelBreakApart::ReverseBreakApart()
{
    QString Result;
    bool First = true;
    for (const QString& Piece : std::as_const(FStringList)) {
        if (Piece.isEmpty() && !FAllowEmptyString) continue;
        if (!First) Result += FBreakString;
        First = false;
        if (FDoubleQuoteMode)
            Result += QLatin1Char('"') + Piece + QLatin1Char('"');
        else
            Result += Piece;
    }
    FBaseString = Result;
}

// Removes one pair of matching outer quotes, double or single; "'a\"" and a single character come
// back unchanged.
QString TQelBreakApart::TrimQuotes(const QString& Piece)
{
    if (Piece.size() >= 2) {
        const QChar First = Piece.front();
        if (First == Piece.back() && (First == QLatin1Char('"') || First == QLatin1Char('\'')))
            return Piece.mid(1, Piece.size() - 2);
    }
    return Piece;
}
