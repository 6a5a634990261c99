// Loading key/value definitions from a text file and answering look-ups by key and pattern.
#include "QelFlatFile.h"

#include "QelBreakApart.h"
#include "QelTextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <pcre2.h>

#include <memory>

namespace {

QString Pcre2Message(int ErrorCode)
{
    PCRE2_UCHAR16 Buffer[256];
    const int Length = pcre2_get_error_message_16(ErrorCode, Buffer, sizeof Buffer / sizeof Buffer[0]);
    if (Length < 0) return QStringLiteral("regular expression error %1").arg(ErrorCode);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(Buffer), Length);
}

struct TCodeDeleter {
    void operator()(pcre2_code_16* Code) const { pcre2_code_free_16(Code); }
};
struct TMatchDataDeleter {
    void operator()(pcre2_match_data_16* Data) const { pcre2_match_data_free_16(Data); }
};
struct TCompileContextDeleter {
    void operator()(pcre2_compile_context_16* Context) const { pcre2_compile_context_free_16(Context); }
};

// One compiled expression: UTF-16 mode, CR, LF or CR LF as newline.
class TRegularExpression {
public:
    TRegularExpression(const QString& Expression, bool CaseSensitive)
    {
        std::unique_ptr<pcre2_compile_context_16, TCompileContextDeleter> Context(
            pcre2_compile_context_create_16(nullptr));
        if (!Context) throw std::bad_alloc();
        pcre2_set_newline_16(Context.get(), PCRE2_NEWLINE_ANYCRLF);
        // Entries with broken UTF-16 (a lone surrogate) simply fail to match instead of
        // making the whole search fail.
        uint32_t Options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
        if (!CaseSensitive) Options |= PCRE2_CASELESS;
        int ErrorCode = 0;
        PCRE2_SIZE ErrorOffset = 0;
        FCode.reset(pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(Expression.utf16()),
                                     static_cast<PCRE2_SIZE>(Expression.size()), Options, &ErrorCode, &ErrorOffset,
                                     Context.get()));
        if (!FCode) {
            const QString Message = Pcre2Message(ErrorCode);
            throw ERegularExpressionError(QStringLiteral("%1 at offset %2").arg(Message).arg(ErrorOffset),
                                          static_cast<qsizetype>(ErrorOffset));
        }
        FMatchData.reset(pcre2_match_data_create_from_pattern_16(FCode.get(), nullptr));
        if (!FMatchData) throw std::bad_alloc();
    }

    bool MatchesAnywhere(const QString& Subject) const
    {
        const int Result = pcre2_match_16(FCode.get(), reinterpret_cast<PCRE2_SPTR16>(Subject.utf16()),
                                          static_cast<PCRE2_SIZE>(Subject.size()), 0, 0, FMatchData.get(), nullptr);
        if (Result >= 0) return true;
        if (Result == PCRE2_ERROR_NOMATCH) return false;
        // Resource limits (runaway backtracking) end the search rather than giving a wrong answer.
        throw ERegularExpressionError(Pcre2Message(Result), -1);
    }

private:
    std::unique_ptr<pcre2_code_16, TCodeDeleter> FCode;
    std::unique_ptr<pcre2_match_data_16, TMatchDataDeleter> FMatchData;
};

} // namespace

ERegularExpressionError::ERegularExpressionError(const QString& Message, qsizetype Offset)
    : ETextError(Message)
    , FOffset(Offset)
{
}

TQelFlatFile::TQelFlatFile(QObject* AOwner)
    : QObject(AOwner)
    , FSeparator(QStringLiteral("\t"))
    , FWildcard(u'*')
    , FConvert(new TQelBreakApart(this))
{
}

TQelFlatFile::~TQelFlatFile()
{
    Clear();
}

void TQelFlatFile::Clear()
{
    FSearchResults.clear();
    FStringList.clear();
    FList.clear();
}

void TQelFlatFile::Initialize()
{
    Clear();
    // Only a regular file counts: a folder or a FIFO at FileName is as good as no file.
    if (QFileInfo(FFileName).isFile()) {
        // No half-loaded table when reading or parsing throws: Count and the entries stay in step.
        auto Undo = qScopeGuard([this] {
            Clear();
            FCount = 0;
        });
        TQelTextLineReader Reader(FFileName, QelBytesForCharacters(MaxTextLength));
        QString Line;
        qsizetype Total = 0;
        while (Total < MaxTextLength && Reader.ReadLine(Line)) {
            Total += Line.size() + 1;
            ParseLine(Line.left(MaxTextLength));
        }
        Undo.dismiss();
    }
    FCount = static_cast<int>(FList.size());
}

QString TQelFlatFile::FirstPiece(const QString& Text, const QString& BreakString) const
{
    FConvert->SetBaseString(Text);
    FConvert->SetBreakString(BreakString);
    FConvert->SetAllowEmptyString(false);
    FConvert->SetCaseSensitive(false); // the splitter's default: a letter separator cuts in either case
    FConvert->SetDoubleQuoteMode(false);
    FConvert->BreakApart();
    return FConvert->StringList().isEmpty() ? QString() : FConvert->StringList().first();
}

void TQelFlatFile::ParseLine(const QString& Line)
{
    if (Line.isEmpty() || Line.front() == u'#') return;
    FConvert->SetBaseString(Line);
    FConvert->SetBreakString(FSeparator);
    FConvert->SetAllowEmptyString(false);
    FConvert->SetCaseSensitive(false); // the splitter's default: a letter separator cuts in either case
    FConvert->SetDoubleQuoteMode(false);
    FConvert->BreakApart();
    const QStringList Pieces = FConvert->StringList();
    // A line made only of separators has no key and is skipped.
    if (Pieces.isEmpty() || Pieces.first().isEmpty()) return;
    QString ValueData = Pieces.size() > 1 ? Pieces.at(1) : QString();
    if (ValueData.contains(u'#')) {
        // A value made only of "#" characters ends up empty.
        ValueData = FirstPiece(ValueData, QStringLiteral("#"));
        ValueData = FirstPiece(ValueData, QStringLiteral("\t"));
    }
    FList.push_back(TFlatFileData{Pieces.first(), ValueData});
    FStringList.append(Pieces.first());
}

void TQelFlatFile::Persist()
{
    if (FFileName.isEmpty() || FList.empty()) return;
    QString Text;
    for (const TFlatFileData& Entry : FList)
        Text += Entry.Value + FSeparator + Entry.ValueData + QStringLiteral("\r\n");
    QelWriteTextFile(FFileName, Text);
}

bool TQelFlatFile::AddVolatileData(const QString& Value, const QString& ValueData, bool AllowOverride)
{
    if (Value.isEmpty()) return false;
    for (TFlatFileData& Entry : FList) {
        if (Entry.Value == Value) {
            if (!AllowOverride) return false;
            Entry.Value = Value;
            Entry.ValueData = ValueData;
            return true;
        }
    }
    FList.push_back(TFlatFileData{Value, ValueData});
    FStringList.append(Value);
    // Counted from the entries, so an entry added before the first Initialize gives 1, not 0.
    FCount = static_cast<int>(FList.size());
    return true;
}

QString TQelFlatFile::GetValue(const QString& ValueData) const
{
    for (const TFlatFileData& Entry : FList)
        if (Entry.ValueData == ValueData && !Entry.Value.isEmpty()) return Entry.Value;
    // Every value contains the empty string; an empty argument only finds empty values.
    if (ValueData.isEmpty()) return QString();
    for (const TFlatFileData& Entry : FList)
        if (Entry.ValueData.contains(ValueData, Qt::CaseSensitive)) return Entry.Value;
    return QString();
}

QString TQelFlatFile::GetValueByIndex(int Index) const
{
    if (Index < 0 || static_cast<size_t>(Index) >= FList.size()) return QString();
    return FList[Index].Value;
}

QString TQelFlatFile::GetValueData(const QString& Value) const
{
    for (const TFlatFileData& Entry : FList)
        if (Entry.Value == Value) return Entry.ValueData;
    return QString();
}

QString TQelFlatFile::GetValueDataByIndex(int Index) const
{
    if (Index < 0 || static_cast<size_t>(Index) >= FList.size()) return QString();
    return FList[Index].ValueData;
}

QString TQelFlatFile::GetValueDataWildcard(const QString& Value) const
{
    for (const TFlatFileData& Entry : FList) {
        const QString& Key = Entry.Value;
        if (Key.size() != Value.size()) continue;
        bool Same = true;
        for (qsizetype I = 0; Same && I < Key.size(); ++I)
            Same = Key[I] == FWildcard || Key[I] == Value[I];
        if (Same) return Entry.ValueData;
    }
    return QString();
}

int TQelFlatFile::SearchValue(const QString& RegEx, bool CaseSensitive)
{
    return Search(RegEx, CaseSensitive, true);
}

int TQelFlatFile::SearchValueData(const QString& RegEx, bool CaseSensitive)
{
    return Search(RegEx, CaseSensitive, false);
}

int TQelFlatFile::Search(const QString& RegEx, bool CaseSensitive, bool TestKeys)
{
    FSearchResults.clear();
    if (RegEx.isEmpty() || FList.empty()) return 0;
    const TRegularExpression Expression(RegEx, CaseSensitive);
    for (const TFlatFileData& Entry : FList) {
        if (Expression.MatchesAnywhere(TestKeys ? Entry.Value : Entry.ValueData))
            FSearchResults.append(TestKeys ? Entry.ValueData : Entry.Value);
    }
    return static_cast<int>(FSearchResults.size());
}

QString TQelFlatFile::LocateDataFile(const QString& Name)
{
    const QString ProgramDir = QCoreApplication::applicationDirPath();
    const QString Beside = QDir(ProgramDir).filePath(Name);
    if (QFileInfo(Beside).isFile()) return Beside;
    // An installed program finds it under <prefix>/share/tessaly whatever the prefix is.
    const QString Relative = QDir(ProgramDir).filePath(QStringLiteral("../share/tessaly/") + Name);
    if (QFileInfo(Relative).isFile()) return QDir::cleanPath(Relative);
    const QString Installed =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("tessaly/") + Name);
    return Installed.isEmpty() ? Beside : Installed;
}
