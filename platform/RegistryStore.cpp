// The settings store: REGEDIT4 files per hive, locked, reloaded when changed and saved atomically.
#include "RegistryStore.h"

#include "AnsiText.h"
#include "ByteOrderMark.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// RegistryHiveName indexes this by the hive's integer value, so this order is tied to the enum's
// order.
const char* const HiveNames[] = {
    "HKEY_CLASSES_ROOT",  "HKEY_CURRENT_CONFIG",   "HKEY_CURRENT_USER", "HKEY_DYN_DATA",
    "HKEY_LOCAL_MACHINE", "HKEY_PERFORMANCE_DATA", "HKEY_USERS",
};

// Every name index is keyed by the case-folded name, so lookups of keys and values ignore case
// while the stored names keep their spelling.
QString Fold(const QString& Name)
{
    return Name.toCaseFolded();
}

// A key name is 1 to 255 UTF-16 units with no control character, DEL, backslash or unpaired
// surrogate. The backslash is excluded because it separates the pieces of a path.
bool IsAllowedKeyName(const QString& Name)
{
    if (Name.isEmpty() || Name.size() > 255) return false;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const QChar C = Name.at(i);
        if (C.unicode() < 0x20 || C.unicode() == 0x7F || C == QLatin1Char('\\')) return false;
        if (C.isHighSurrogate()) {
            if (i + 1 >= Name.size() || !Name.at(i + 1).isLowSurrogate()) return false;
            ++i;
        } else if (C.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// "\a\b\" -> {a, b}; "" or "\" -> {}; nullopt when a piece is empty ("a\\b") or too deep.
std::optional<QStringList> SplitKeyPath(const QString& Path)
{
    // Only one leading and one trailing backslash are dropped. "\\\\a" keeps one backslash, splits
    // into "" and "a", and is refused.
    QString P = Path;
    if (P.startsWith(QLatin1Char('\\'))) P.remove(0, 1);
    if (P.endsWith(QLatin1Char('\\'))) P.chop(1);
    if (P.isEmpty()) return QStringList{};
    QStringList Pieces = P.split(QLatin1Char('\\'));
    // Depth is counted in pieces, so "a\\b\\c" has depth 3.
    if (Pieces.size() > TRegistryStore::MaxKeyDepth) return std::nullopt;
    for (const QString& Piece : std::as_const(Pieces))
        if (Piece.isEmpty()) return std::nullopt;
    return Pieces;
}

// ASCII hex digits only; toUInt with base 16 reads exactly these.
bool IsHexDigit(QChar C)
{
    const char16_t U = C.unicode();
    return (U >= '0' && U <= '9') || (U >= 'a' && U <= 'f') || (U >= 'A' && U <= 'F');
}

// Quotes and backslashes escaped; control characters and unpaired surrogates as \uXXXX so
// that every UTF-16 string survives a trip through a UTF-8 line-based file.
QString EscapeQuoted(const QString& Text)
{
    QString Out;
    Out.reserve(Text.size() + 2);
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar C = Text.at(i);
        const char16_t U = C.unicode();
        bool Unit = U < 0x20 || U == 0x7F;
        if (C.isHighSurrogate()) {
            if (i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
                Out += C;
                Out += Text.at(++i);
                continue;
            }
            // A high surrogate without its low half is escaped like a control character.
            Unit = true;
        } else if (C.isLowSurrogate()) {
            Unit = true;
        }
        if (Unit)
            Out += QStringLiteral("\\u%1").arg(unsigned(U), 4, 16, QLatin1Char('0'));
        else if (C == QLatin1Char('\\'))
            Out += QLatin1String("\\\\");
        else if (C == QLatin1Char('"'))
            Out += QLatin1String("\\\"");
        else
            Out += C;
    }
    return Out;
}

// The reverse of EscapeQuoted. A backslash before anything else stays as it is, so
// hand-written files with single backslashes still load.
QString Unescape(QStringView Text)
{
    QString Out;
    Out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar C = Text.at(i);
        // A backslash at the very end is copied as it is.
        if (C == QLatin1Char('\\') && i + 1 < Text.size()) {
            const QChar N = Text.at(i + 1);
            if (N == QLatin1Char('\\') || N == QLatin1Char('"')) {
                Out += N;
                ++i;
                continue;
            }
            if (N == QLatin1Char('u') && i + 5 < Text.size()) {
                bool Ok = true;
                for (int k = 2; k < 6; ++k)
                    Ok = Ok && IsHexDigit(Text.at(i + k));
                if (Ok) {
                    Out += QChar(char16_t(Text.mid(i + 2, 4).toUInt(nullptr, 16)));
                    i += 5;
                    continue;
                }
            }
        }
        Out += C;
    }
    return Out;
}

// The clean text of a string value, or nullopt when its data is not exactly a
// zero-terminated UTF-16 string (such data is kept as hex(1) bytes instead).
std::optional<QString> CleanString(const QByteArray& Data)
{
    // The data needs at least the terminating unit and a whole number of units.
    if (Data.size() < 2 || Data.size() % 2 != 0) return std::nullopt;
    const qsizetype Units = Data.size() / 2;
    QString Text(Units - 1, Qt::Uninitialized);
    for (qsizetype i = 0; i < Units; ++i) {
        const char16_t U = qFromLittleEndian<quint16>(Data.constData() + 2 * i);
        // The only zero unit must be the last one. 41 00 00 00 gives "A"; 41 00 (no terminator)
        // and 41 00 00 00 42 00 00 00 (an inner zero) give nullopt.
        if ((U == 0) != (i == Units - 1)) return std::nullopt;
        if (i < Units - 1) Text[i] = QChar(U);
    }
    return Text;
}

// Byte-order mark first; otherwise UTF-8 when valid, else Windows-1252.
QString DecodeFileText(const QByteArray& Bytes)
{
    // The byte-order mark is cut off before decoding, so it never shows up in the text.
    const TSniffedByteOrderMark Bom =
        SniffByteOrderMark(std::string_view(Bytes.constData(), std::size_t(Bytes.size())));
    const QByteArray Text = Bytes.mid(qsizetype(Bom.Size));
    switch (Bom.Mark) {
    case TByteOrderMark::Utf8:
        return QString::fromUtf8(Text);
    case TByteOrderMark::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE).decode(Text);
    case TByteOrderMark::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE).decode(Text);
    case TByteOrderMark::None:
        break;
    }
    // Without a mark, Bom.Size is 0 and Bytes equals Text.
    return DecodeUtf8OrWindows1252(Bytes);
}

} // namespace

QString RegistryHiveName(TRegistryHive Hive)
{
    return QString::fromLatin1(HiveNames[static_cast<int>(Hive)]);
}

// ---------------------------------------------------------------------------------------
// Values

TRegistryValue TRegistryValue::FromString(const QString& Name, const QString& Text, quint32 Type)
{
    // The data always ends in a zero unit, so "" is two zero bytes. This is the form CleanString
    // accepts back as a clean string.
    TRegistryValue V;
    V.Name = Name;
    V.Type = Type;
    V.Data.resize((Text.size() + 1) * 2);
    for (qsizetype i = 0; i < Text.size(); ++i)
        qToLittleEndian<quint16>(Text.at(i).unicode(), V.Data.data() + 2 * i);
    qToLittleEndian<quint16>(0, V.Data.data() + 2 * Text.size());
    return V;
}

TRegistryValue TRegistryValue::FromDWord(const QString& Name, quint32 Number)
{
    // Four bytes, little-endian.
    TRegistryValue V;
    V.Name = Name;
    V.Type = RegistryType::DWord;
    V.Data.resize(4);
    qToLittleEndian<quint32>(Number, V.Data.data());
    return V;
}

TRegistryValue TRegistryValue::FromBinary(const QString& Name, const QByteArray& Bytes)
{
    TRegistryValue V;
    V.Name = Name;
    V.Type = RegistryType::Binary;
    V.Data = Bytes;
    return V;
}

// Reads units up to the first zero unit or the end; an odd last byte is ignored.
QString TRegistryValue::AsString() const
{
    QString Text;
    const qsizetype Units = Data.size() / 2;
    Text.reserve(Units);
    for (qsizetype i = 0; i < Units; ++i) {
        const char16_t U = qFromLittleEndian<quint16>(Data.constData() + 2 * i);
        if (U == 0) break;
        Text += QChar(U);
    }
    return Text;
}

quint32 TRegistryValue::AsDWord() const
{
    // Short data is padded with zero bytes and bytes past the fourth are ignored. Data 01 02 gives
    // 0x0201.
    unsigned char Bytes[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < 4 && i < Data.size(); ++i)
        Bytes[i] = static_cast<unsigned char>(Data.at(i));
    return qFromLittleEndian<quint32>(Bytes);
}

// SubKeys are compared as lists, so the same keys in another order are not equal.
bool TRegistryKeyTree::operator==(const TRegistryKeyTree& Other) const
{
    return Name == Other.Name && Values == Other.Values && SubKeys == Other.SubKeys;
}

// ---------------------------------------------------------------------------------------
// The in-memory tree

namespace {

// One key in memory. ValueIndex and SubKeyIndex map each folded name to a position in Values or
// SubKeys, so they must be rebuilt whenever a removal shifts the later positions.
struct TNode {
    QString Name;
    QList<TRegistryValue> Values;
    QHash<QString, qsizetype> ValueIndex;
    std::vector<std::unique_ptr<TNode>> SubKeys;
    QHash<QString, qsizetype> SubKeyIndex;

    TNode* FindSub(const QString& KeyName) const
    {
        const auto It = SubKeyIndex.constFind(Fold(KeyName));
        return It == SubKeyIndex.cend() ? nullptr : SubKeys[size_t(*It)].get();
    }

    TNode* AddSub(const QString& KeyName)
    {
        // A name that matches an existing key in any case returns that key, which keeps its first
        // spelling.
        if (TNode* Found = FindSub(KeyName)) return Found;
        auto Node = std::make_unique<TNode>();
        Node->Name = KeyName;
        SubKeyIndex.insert(Fold(KeyName), qsizetype(SubKeys.size()));
        SubKeys.push_back(std::move(Node));
        return SubKeys.back().get();
    }

    bool RemoveSub(const QString& KeyName)
    {
        const auto It = SubKeyIndex.constFind(Fold(KeyName));
        if (It == SubKeyIndex.cend()) return false;
        // Erasing shifts every later subkey down one place, so the whole index is rebuilt.
        SubKeys.erase(SubKeys.begin() + *It);
        SubKeyIndex.clear();
        for (size_t i = 0; i < SubKeys.size(); ++i)
            SubKeyIndex.insert(Fold(SubKeys[i]->Name), qsizetype(i));
        return true;
    }

    const TRegistryValue* FindValue(const QString& ValueName) const
    {
        const auto It = ValueIndex.constFind(Fold(ValueName));
        return It == ValueIndex.cend() ? nullptr : &Values.at(*It);
    }

    // Replaces the data of an existing value in place (its name keeps its first spelling).
    void SetValue(const TRegistryValue& Value)
    {
        const QString Key = Fold(Value.Name);
        const auto It = ValueIndex.constFind(Key);
        if (It != ValueIndex.cend()) {
            Values[*It].Type = Value.Type;
            Values[*It].Data = Value.Data;
            return;
        }
        // A new value goes at the end, so values keep their insertion order.
        ValueIndex.insert(Key, Values.size());
        Values.append(Value);
    }

    void ReindexValues()
    {
        ValueIndex.clear();
        for (qsizetype i = 0; i < Values.size(); ++i)
            ValueIndex.insert(Fold(Values.at(i).Name), i);
    }

    bool RemoveValue(const QString& ValueName)
    {
        const auto It = ValueIndex.constFind(Fold(ValueName));
        if (It == ValueIndex.cend()) return false;
        Values.removeAt(*It);
        // Values after the removed one moved down, so their indexes changed.
        ReindexValues();
        return true;
    }

    // A deep copy with values and subkeys in stored order; nothing in it points back into the
    // tree.
    TRegistryKeyTree Snapshot() const
    {
        TRegistryKeyTree Tree;
        Tree.Name = Name;
        Tree.Values = Values;
        for (const auto& Sub : SubKeys)
            Tree.SubKeys.append(Sub->Snapshot());
        return Tree;
    }

    // Merges a snapshot in; false when a key name is not allowed or the tree gets too deep.
    bool Merge(const TRegistryKeyTree& Tree, int Depth)
    {
        // Values are merged before subkeys, so when a deeper key fails, the values and keys merged
        // before it stay in this tree.
        for (const TRegistryValue& V : Tree.Values)
            SetValue(V);
        for (const TRegistryKeyTree& Sub : Tree.SubKeys) {
            if (Depth + 1 > TRegistryStore::MaxKeyDepth || !IsAllowedKeyName(Sub.Name)) return false;
            if (!AddSub(Sub.Name)->Merge(Sub, Depth + 1)) return false;
        }
        return true;
    }
};

// A key without subkeys has depth 0; one level of subkeys gives 1.
int TreeDepth(const TRegistryKeyTree& Tree)
{
    int Deepest = 0;
    for (const TRegistryKeyTree& Sub : Tree.SubKeys)
        Deepest = std::max(Deepest, 1 + TreeDepth(Sub));
    return Deepest;
}

TNode* FindNode(TNode& Root, const QStringList& Pieces)
{
    // An empty path finds the root itself.
    TNode* Node = &Root;
    for (const QString& Piece : Pieces) {
        Node = Node->FindSub(Piece);
        if (!Node) return nullptr;
    }
    return Node;
}

// ---------------------------------------------------------------------------------------
// Reading the text format

class TParser {
public:
    // Keeps a reference to Text, so the text must outlive the parser.
    TParser(const QString& Text, TRegistryHive Hive, TNode& Root)
        : FText(Text)
        , FHiveName(RegistryHiveName(Hive))
        , FRoot(Root)
    {
    }

    // Fills the root; on failure gives the reason with its line number.
    bool Run(QString& Error)
    {
        // The header must be the first line that is neither blank nor a ';' comment. Blank and
        // comment lines are skipped everywhere.
        bool SeenHeader = false;
        while (HasLine()) {
            const QString Line = TakeLine();
            const QString Trimmed = Line.trimmed();
            if (Trimmed.isEmpty() || Trimmed.startsWith(QLatin1Char(';'))) continue;
            if (!SeenHeader) {
                if (Trimmed != QLatin1String("REGEDIT4"))
                    return Fail(Error, QStringLiteral("the file does not start with REGEDIT4"));
                SeenHeader = true;
                continue;
            }
            if (Trimmed.startsWith(QLatin1Char('['))) {
                if (!Section(Trimmed, Error)) return false;
                continue;
            }
            // FCurrent stays null until a key line, so a value cannot come before it.
            if (!FCurrent) return Fail(Error, QStringLiteral("a value before the first key"));
            if (!Entry(Trimmed, Error)) return false;
        }
        return true;
    }

private:
    // Lines are taken one at a time rather than split up front: a file of nothing but
    // line ends would otherwise become millions of list entries.
    bool HasLine() const { return FPos <= FText.size(); }

    // FPos passes the size only after the last line is taken. A text ending in a line end
    // therefore yields one more empty line. "REGEDIT4\n" gives "REGEDIT4", then "", then stops.
    QString TakeLine()
    {
        qsizetype End = FText.indexOf(QLatin1Char('\n'), FPos);
        if (End < 0) End = FText.size();
        QString Line = FText.mid(FPos, End - FPos);
        FPos = End + 1;
        ++FLine;
        // CRLF files lose the CR here, so the checks below see the same text either way.
        if (Line.endsWith(QLatin1Char('\r'))) Line.chop(1);
        return Line;
    }

    bool Fail(QString& Error, const QString& Why) const
    {
        // FLine was counted up as each line was taken, so it is the 1-based number of the line at
        // fault.
        Error = QStringLiteral("line %1: %2").arg(FLine).arg(Why);
        return false;
    }

    bool Section(const QString& Line, QString& Error)
    {
        if (!Line.endsWith(QLatin1Char(']')))
            return Fail(Error, QStringLiteral("a key line without a closing bracket"));
        const QString Path = Line.mid(1, Line.size() - 2);
        // The hive name matches in any case and must end the path or be followed by a backslash,
        // so a key outside this hive is refused.
        if (!Path.startsWith(FHiveName, Qt::CaseInsensitive) ||
            (Path.size() > FHiveName.size() && Path.at(FHiveName.size()) != QLatin1Char('\\')))
            return Fail(Error, QStringLiteral("a key outside %1").arg(FHiveName));
        const QString Rest = Path.mid(FHiveName.size());
        // Checked apart because SplitKeyPath would turn a lone "\\" into the root.
        if (Rest == QLatin1String("\\")) return Fail(Error, QStringLiteral("an empty key name"));
        const std::optional<QStringList> Pieces = SplitKeyPath(Rest);
        if (!Pieces) return Fail(Error, QStringLiteral("an empty key name or a key nested too deeply"));
        TNode* Node = &FRoot;
        for (const QString& Piece : *Pieces) {
            if (!IsAllowedKeyName(Piece)) return Fail(Error, QStringLiteral("a key name that is not allowed"));
            // Missing parent keys are made. A key line that appears twice reopens the same key, so
            // their values are merged.
            Node = Node->AddSub(Piece);
        }
        FCurrent = Node;
        return true;
    }

    bool Entry(const QString& Line, QString& Error)
    {
        qsizetype Pos = 0;
        QString Name;
        if (Line.startsWith(QLatin1Char('@'))) {
            // "@" is the default value, whose name is empty.
            Pos = 1;
        } else if (Line.startsWith(QLatin1Char('"'))) {
            // The name ends at the first unescaped quote that is followed by "=".
            qsizetype End = -1;
            // An escaped character is skipped, and a quote ends the name only when optional spaces
            // or tabs and '=' follow it. In "a"b"="1", the quote after a is passed over and the
            // name is a"b.
            for (qsizetype i = 1; i < Line.size(); ++i) {
                if (Line.at(i) == QLatin1Char('\\')) {
                    ++i;
                    continue;
                }
                if (Line.at(i) == QLatin1Char('"')) {
                    qsizetype j = i + 1;
                    while (j < Line.size() && (Line.at(j) == QLatin1Char(' ') || Line.at(j) == QLatin1Char('\t')))
                        ++j;
                    if (j < Line.size() && Line.at(j) == QLatin1Char('=')) {
                        End = i;
                        break;
                    }
                }
            }
            if (End < 0) return Fail(Error, QStringLiteral("a value name without its closing quote and \"=\""));
            Name = Unescape(QStringView(Line).mid(1, End - 1));
            Pos = End + 1;
        } else {
            return Fail(Error, QStringLiteral("a line that is neither a key nor a value"));
        }
        // Spaces are allowed on both sides of '='.
        while (Pos < Line.size() && Line.at(Pos).isSpace())
            ++Pos;
        if (Pos >= Line.size() || Line.at(Pos) != QLatin1Char('='))
            return Fail(Error, QStringLiteral("a value without \"=\""));
        ++Pos;
        while (Pos < Line.size() && Line.at(Pos).isSpace())
            ++Pos;
        const QString Data = Line.mid(Pos);

        TRegistryValue Value;
        // Kept for the hex form, which fills Value in place; the string and dword forms replace
        // Value whole, with the name.
        Value.Name = Name;
        if (Data.startsWith(QLatin1Char('"'))) {
            // The data must also end in the closing quote, so text after it fails. The size check
            // catches a lone quote.
            if (Data.size() < 2 || !Data.endsWith(QLatin1Char('"')))
                return Fail(Error, QStringLiteral("a string without its closing quote"));
            Value = TRegistryValue::FromString(Name, Unescape(QStringView(Data).mid(1, Data.size() - 2)));
        } else if (Data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QString Digits = Data.mid(6).trimmed();
            // At most 8 digits, so the number always fits in 32 bits.
            bool Ok = !Digits.isEmpty() && Digits.size() <= 8;
            for (QChar C : Digits)
                Ok = Ok && IsHexDigit(C);
            if (!Ok) return Fail(Error, QStringLiteral("a dword that is not 1 to 8 hexadecimal digits"));
            Value = TRegistryValue::FromDWord(Name, Digits.toUInt(nullptr, 16));
        } else if (Data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            if (!HexEntry(Data, Value, Error)) return false;
        } else {
            return Fail(Error, QStringLiteral("a value of an unknown form"));
        }
        // A name seen twice in one key keeps its first spelling and takes the last data.
        FCurrent->SetValue(Value);
        return true;
    }

    // "hex:" (binary) or "hex(N):" (type N), bytes separated by commas, continued on the
    // next line after a trailing backslash.
    bool HexEntry(const QString& Data, TRegistryValue& Value, QString& Error)
    {
        // Pos is just past "hex"; without a type the value is binary.
        qsizetype Pos = 3;
        Value.Type = RegistryType::Binary;
        if (Pos < Data.size() && Data.at(Pos) == QLatin1Char('(')) {
            const qsizetype Close = Data.indexOf(QLatin1Char(')'), Pos);
            const QString Digits = Data.mid(Pos + 1, Close - Pos - 1);
            // Close > 0 refuses a missing ')': indexOf gives -1 then.
            bool Ok = Close > 0 && !Digits.isEmpty() && Digits.size() <= 8;
            for (QChar C : Digits)
                Ok = Ok && IsHexDigit(C);
            if (!Ok) return Fail(Error, QStringLiteral("a hex(N) type that is not 1 to 8 hexadecimal digits"));
            Value.Type = Digits.toUInt(nullptr, 16);
            Pos = Close + 1;
        }
        if (Pos >= Data.size() || Data.at(Pos) != QLatin1Char(':'))
            return Fail(Error, QStringLiteral("a hex value without \":\""));
        QString Bytes = Data.mid(Pos + 1).trimmed();
        // The following lines are taken from the parser here, so FLine keeps counting them. A
        // backslash on the file's last line fails.
        while (Bytes.endsWith(QLatin1Char('\\'))) {
            Bytes.chop(1);
            if (!HasLine()) return Fail(Error, QStringLiteral("a hex value continued past the end of the file"));
            Bytes += TakeLine().trimmed();
        }
        const QStringList Tokens = Bytes.split(QLatin1Char(','));
        QByteArray Out;
        Out.reserve(Tokens.size());
        for (qsizetype i = 0; i < Tokens.size(); ++i) {
            const QString Token = Tokens.at(i).trimmed();
            // Only the last token may be empty. "hex:" gives no bytes, and "01,02," gives two, but
            // "01,,02" fails.
            if (Token.isEmpty() && (i == Tokens.size() - 1)) break; // "hex:" with no bytes, or a trailing comma
            bool Ok = !Token.isEmpty() && Token.size() <= 2;
            for (QChar C : Token)
                Ok = Ok && IsHexDigit(C);
            if (!Ok) return Fail(Error, QStringLiteral("a byte that is not one or two hexadecimal digits"));
            Out.append(char(Token.toUInt(nullptr, 16)));
        }
        Value.Data = Out;
        return true;
    }

    // A reference to the text given to the constructor, not a copy.
    const QString& FText;
    qsizetype FPos = 0;
    // The number of the line last taken, counted from 1.
    qsizetype FLine = 0;
    QString FHiveName;
    TNode& FRoot;
    // The key that value lines go into; set by each key line.
    TNode* FCurrent = nullptr;
};

// ---------------------------------------------------------------------------------------
// Writing the text format

void AppendHexBytes(QString& Out, const QByteArray& Bytes)
{
    static const char Digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < Bytes.size(); ++i) {
        const auto B = static_cast<unsigned char>(Bytes.at(i));
        Out += QLatin1Char(Digits[B >> 4]);
        Out += QLatin1Char(Digits[B & 15]);
        if (i + 1 < Bytes.size()) {
            Out += QLatin1Char(',');
            // A backslash and line end follow the comma after byte index 25, 50, and so on, so 40
            // bytes are split after the 26th.
            if (i > 0 && i % 25 == 0) Out += QLatin1String("\\\r\n");
        }
    }
}

void AppendValue(QString& Out, const TRegistryValue& V)
{
    // An empty name is written as '@', which the parser reads back as an empty name.
    if (V.Name.isEmpty())
        Out += QLatin1Char('@');
    else
        Out += QLatin1Char('"') + EscapeQuoted(V.Name) + QLatin1Char('"');
    Out += QLatin1Char('=');
    if (V.Type == RegistryType::String) {
        // Only data that CleanString accepts is written in quotes. Other string data falls through
        // to the hex(N) form so that no byte of it is lost.
        if (const std::optional<QString> Text = CleanString(V.Data)) {
            Out += QLatin1Char('"') + EscapeQuoted(*Text) + QLatin1String("\"\r\n");
            return;
        }
    }
    // A dword is written as 8 uppercase digits only when its data is exactly 4 bytes; any other
    // size keeps its bytes in hex(N).
    if (V.Type == RegistryType::DWord && V.Data.size() == 4) {
        Out += QLatin1String("dword:") + QStringLiteral("%1").arg(V.AsDWord(), 8, 16, QLatin1Char('0')).toUpper() +
               QLatin1String("\r\n");
        return;
    }
    if (V.Type == RegistryType::Binary)
        Out += QLatin1String("hex:");
    else
        Out += QStringLiteral("hex(%1):").arg(V.Type, 0, 16);
    AppendHexBytes(Out, V.Data);
    Out += QLatin1String("\r\n");
}

void AppendKey(QString& Out, const QString& Header, const TRegistryKeyTree& Tree, bool Always)
{
    // Keys with no values are still written, so empty keys survive a save. The only exception is
    // the root, which is written only when it holds values.
    if (Always || !Tree.Values.isEmpty()) {
        Out += QLatin1String("\r\n[") + Header + QLatin1String("]\r\n");
        for (const TRegistryValue& V : Tree.Values)
            AppendValue(Out, V);
    }
    for (const TRegistryKeyTree& Sub : Tree.SubKeys)
        AppendKey(Out, Header + QLatin1Char('\\') + Sub.Name, Sub, true);
}

} // namespace

QString RegistryHexBytes(const QByteArray& Bytes)
{
    QString Out;
    AppendHexBytes(Out, Bytes);
    return Out;
}

QByteArray TRegistryStore::Serialize(TRegistryHive Hive, const TRegistryKeyTree& Root)
{
    QString Out = QStringLiteral("REGEDIT4\r\n");
    AppendKey(Out, RegistryHiveName(Hive), Root, false);
    return Out.toUtf8();
}

// ---------------------------------------------------------------------------------------
// The file, its lock and its in-memory copy

class TRegistryStore::TImpl {
public:
    TImpl(const QString& Directory, TRegistryHive Hive)
        : FDirectory(Directory)
        , FHive(Hive)
        , FFileName(QDir(Directory).filePath(RegistryHiveName(Hive) + QLatin1String(".reg")))
    {
    }

    ~TImpl()
    {
        // Closing the descriptor also drops any lock still held on it.
        if (FLockFd >= 0) ::close(FLockFd);
    }

    // Takes the exclusive lock; false when the lock file cannot be made (then nothing is saved).
    bool Lock()
    {
        // The lock is kept on a separate ".lock" file. The store file itself is replaced by rename
        // on every save, so a lock on it would be left on the old file.
        if (FLockFd < 0) {
            QDir().mkpath(FDirectory);
            const QByteArray LockName = QFile::encodeName(FFileName + QLatin1String(".lock"));
            FLockFd = ::open(LockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (FLockFd < 0) return false;
        }
        // Blocks until any other holder lets go; an interrupted wait is retried.
        while (::flock(FLockFd, LOCK_EX) != 0) {
            if (errno != EINTR) return false;
        }
        FLocked = true;
        return true;
    }

    void Unlock()
    {
        if (FLocked) ::flock(FLockFd, LOCK_UN);
        FLocked = false;
    }

    void Refresh()
    {
        // Another process's save gives the file a new inode and times, so a changed stamp means
        // the copy in memory is old and the file is read again.
        const TStamp Now = StampOf(FFileName);
        if (FLoaded && Now == FStamp) return;
        Load(Now);
    }

    bool Save()
    {
        // Nothing is saved without the lock, or while the file on disk could not be read or moved
        // aside.
        if (FBlocked || !FLocked) return false;
        const QByteArray Bytes = Serialize(FHive, FRoot.Snapshot());
        // The process id and a counter make the temporary name unique, and O_EXCL refuses one that
        // already exists.
        const QString Temp = FFileName + QStringLiteral(".tmp-%1-%2").arg(::getpid()).arg(++FTempCounter);
        const QByteArray TempName = QFile::encodeName(Temp);
        const int Fd = ::open(TempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (Fd < 0) return false;
        bool Ok = true;
        qsizetype Done = 0;
        // Short writes are continued from where they stopped; a write of 0 bytes counts as a
        // failure.
        while (Ok && Done < Bytes.size()) {
            const ssize_t N = ::write(Fd, Bytes.constData() + Done, size_t(Bytes.size() - Done));
            if (N < 0 && errno == EINTR) continue;
            Ok = N > 0;
            Done += Ok ? N : 0;
        }
        // The data reaches the disk before the rename, so the store file is always either the old
        // content or the whole new content.
        Ok = Ok && ::fsync(Fd) == 0;
        // Written so that close runs even after a failed write or fsync.
        Ok = (::close(Fd) == 0) && Ok;
        Ok = Ok && ::rename(TempName.constData(), QFile::encodeName(FFileName).constData()) == 0;
        if (!Ok) {
            ::unlink(TempName.constData());
            return false;
        }
        // Flushing the folder records the rename itself on disk; a failure here is ignored, since
        // the file is already in place.
        const int DirFd = ::open(QFile::encodeName(FDirectory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (DirFd >= 0) {
            ::fsync(DirFd);
            ::close(DirFd);
        }
        // Taking the stamp of our own save keeps the next Refresh from reading it back.
        FStamp = StampOf(FFileName);
        return true;
    }

    // The tree, whether it matches the disk, and whether the lock is held; TSession and the
    // store's operations use these directly.
    TNode FRoot;
    bool FLoaded = false;
    bool FLocked = false;

private:
    // Identifies one version of the file: the device and inode change on rename, and the size and
    // times on a change in place.
    struct TStamp {
        bool Exists = false;
        bool Regular = false;
        dev_t Dev = 0;
        ino_t Ino = 0;
        off_t Size = 0;
        qint64 MTime = 0;
        qint64 CTime = 0;
        bool operator==(const TStamp&) const = default;
    };

    static TStamp StampOf(const QString& FileName)
    {
        TStamp S;
        struct stat St;
        // A missing or unreachable file gives a stamp with Exists false.
        if (::stat(QFile::encodeName(FileName).constData(), &St) != 0) return S;
        S.Exists = true;
        S.Regular = S_ISREG(St.st_mode);
        S.Dev = St.st_dev;
        S.Ino = St.st_ino;
        S.Size = St.st_size;
        S.MTime = qint64(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
        S.CTime = qint64(St.st_ctim.tv_sec) * 1000000000 + St.st_ctim.tv_nsec;
        return S;
    }

    static void Warn(const QString& Text)
    {
        std::fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
        std::fflush(stderr);
    }

    void Load(const TStamp& Now)
    {
        // Cleared first, so any failure below leaves empty settings.
        FRoot = TNode();
        FLoaded = true;
        FBlocked = false;
        FStamp = Now;
        RemoveStaleTemporaries();
        // No file means empty settings that may be saved; the first save creates the file.
        if (!Now.Exists) return;
        QString Reason;
        QFile File(FFileName);
        if (!Now.Regular) {
            Reason = QStringLiteral("it is not a regular file");
        } else if (Now.Size > MaxFileSize) {
            Reason = QStringLiteral("it is larger than %1 bytes").arg(MaxFileSize);
        } else if (!File.open(QIODevice::ReadOnly)) {
            // Unreadable but present: keep it untouched and refuse to write over it.
            Warn(QStringLiteral("Tessaly: the settings store \"%1\" cannot be read (%2); settings will not be saved.")
                     .arg(FFileName, File.errorString()));
            FBlocked = true;
            return;
        } else {
            // Asking for exactly what is there avoids a buffer of the maximum size.
            const QByteArray Bytes = File.read(qMin<qint64>(File.size(), MaxFileSize) + 1);
            File.close();
            if (Bytes.size() > MaxFileSize) {
                Reason = QStringLiteral("it is larger than %1 bytes").arg(MaxFileSize);
            } else {
                const QString Text = DecodeFileText(Bytes);
                TParser Parser(Text, FHive, FRoot);
                // On a parse failure the tree may hold what was read before the bad line, so it is
                // cleared below.
                if (Parser.Run(Reason)) return;
            }
        }
        FRoot = TNode();
        SetAside(Reason);
    }

    void SetAside(const QString& Reason)
    {
        // The new name carries the UTC date and time, then "-2" up to "-999" when that name is
        // taken.
        const QString Base = FFileName + QLatin1String(".corrupt-") +
                             QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString Target = Base;
        for (int n = 2; QFileInfo::exists(Target) && n < 1000; ++n)
            Target = Base + QStringLiteral("-%1").arg(n);
        // The file is moved only under the lock and only to a free name. Otherwise it stays where
        // it is and the store is blocked.
        if (FLocked && !QFileInfo::exists(Target) &&
            ::rename(QFile::encodeName(FFileName).constData(), QFile::encodeName(Target).constData()) == 0) {
            Warn(QStringLiteral("Tessaly: the settings store \"%1\" cannot be parsed (%2); it was moved to \"%3\" "
                                "and empty settings are used.")
                     .arg(FFileName, Reason, Target));
            // Now the stamp is of the missing file, so the next Refresh does not try to load
            // again.
            FStamp = StampOf(FFileName);
            return;
        }
        Warn(QStringLiteral("Tessaly: the settings store \"%1\" cannot be parsed (%2) and cannot be moved aside; "
                            "empty settings are used and nothing will be saved.")
                 .arg(FFileName, Reason));
        // While blocked, Save refuses, so the file that could not be parsed is never overwritten.
        // The next Load clears this.
        FBlocked = true;
    }

    // Temporary files are live only while their writer holds the lock, which we now hold.
    void RemoveStaleTemporaries()
    {
        // Without the lock, a temporary file may belong to a save in progress in another process.
        if (!FLocked) return;
        // A plain prefix test: a name filter would compile a pattern on every start.
        const QString Prefix = QFileInfo(FFileName).fileName() + QLatin1String(".tmp-");
        QDir Dir(FDirectory);
        for (const QString& Name : Dir.entryList(QDir::Files | QDir::Hidden))
            if (Name.startsWith(Prefix)) Dir.remove(Name);
    }

    QString FDirectory;
    TRegistryHive FHive;
    QString FFileName;
    int FLockFd = -1;
    // Counts saves, so each temporary file of this process gets a new name.
    int FTempCounter = 0;
    // Set when the file cannot be read or moved aside.
    bool FBlocked = false;
    TStamp FStamp;
};

// ---------------------------------------------------------------------------------------
// The store's operations

namespace {

// One operation: the process mutex and the file lock held, the in-memory copy current.
class TSession {
public:
    // The order is the process mutex, then the file lock, then the refresh, so the tree is read
    // while no other writer can change the file. Lock's result is not checked; without the lock
    // FLocked stays false and Save refuses.
    TSession(QMutex& Mutex, TRegistryStore::TImpl& Impl)
        : FGuard(&Mutex)
        , FImpl(Impl)
    {
        FImpl.Lock();
        FImpl.Refresh();
    }
    // The file lock is released in the body, before the member guard releases the mutex.
    ~TSession() { FImpl.Unlock(); }

    TNode& Root() { return FImpl.FRoot; }

    // Saves a change; on failure the in-memory copy is dropped so it is read again.
    bool Commit()
    {
        // After a failed save the next session reads the disk again, so the unsaved change is gone
        // from memory as well.
        if (FImpl.Save()) return true;
        FImpl.FLoaded = false;
        return false;
    }

private:
    QMutexLocker<QMutex> FGuard;
    TRegistryStore::TImpl& FImpl;
};

} // namespace

TRegistryStores::TRegistryStores(const QString& Directory)
    : FDirectory(QDir::cleanPath(QDir(Directory).absolutePath()))
{
}

TRegistryStores::~TRegistryStores() = default;

QString TRegistryStores::DefaultDirectory()
{
    // A relative XDG_CONFIG_HOME is treated as unset, as the XDG base directory rules say.
    QString Config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (Config.isEmpty() || !QDir::isAbsolutePath(Config)) Config = QDir::homePath() + QLatin1String("/.config");
    return Config + QLatin1String("/qel-registry");
}

TRegistryStore& TRegistryStores::ForHive(TRegistryHive Hive)
{
    // One store per hive, made on first use. The store is owned through unique_ptr, so the
    // returned reference does not move when more hives are added.
    QMutexLocker Guard(&FMutex);
    auto& Slot = FStores[Hive];
    if (!Slot) Slot = std::make_unique<TRegistryStore>(FDirectory, Hive);
    return *Slot;
}

TRegistryStore::TRegistryStore(const QString& Directory, TRegistryHive Hive)
    : FHive(Hive)
    , FImpl(std::make_unique<TImpl>(Directory, Hive))
{
    // Built the same way as TImpl's file name.
    FFileName = QDir(Directory).filePath(RegistryHiveName(Hive) + QLatin1String(".reg"));
}

TRegistryStore::~TRegistryStore() = default;

void TRegistryStore::Invalidate()
{
    // The next operation reads the file again even if its stamp has not changed.
    QMutexLocker Guard(&FMutex);
    FImpl->FLoaded = false;
}

bool TRegistryStore::KeyExists(const QString& Path)
{
    const auto Pieces = SplitKeyPath(Path);
    if (!Pieces) return false;
    TSession S(FMutex, *FImpl);
    return FindNode(S.Root(), *Pieces) != nullptr;
}

bool TRegistryStore::CreateKey(const QString& Path)
{
    const auto Pieces = SplitKeyPath(Path);
    // Every piece is checked before the lock is taken, so a bad name changes nothing.
    if (!Pieces) return false;
    for (const QString& Piece : *Pieces)
        if (!IsAllowedKeyName(Piece)) return false;
    TSession S(FMutex, *FImpl);
    // An existing key, or the empty path (the root), succeeds without a save.
    if (FindNode(S.Root(), *Pieces)) return true;
    TNode* Node = &S.Root();
    for (const QString& Piece : *Pieces)
        Node = Node->AddSub(Piece);
    return S.Commit();
}

std::optional<TRegistryValue> TRegistryStore::ReadValue(const QString& Path, const QString& Name)
{
    const auto Pieces = SplitKeyPath(Path);
    if (!Pieces) return std::nullopt;
    TSession S(FMutex, *FImpl);
    const TNode* Node = FindNode(S.Root(), *Pieces);
    const TRegistryValue* Value = Node ? Node->FindValue(Name) : nullptr;
    if (!Value) return std::nullopt;
    // A copy, not a pointer into the tree.
    return *Value;
}

bool TRegistryStore::WriteValue(const QString& Path, const TRegistryValue& Value)
{
    const auto Pieces = SplitKeyPath(Path);
    if (!Pieces) return false;
    TSession S(FMutex, *FImpl);
    TNode* Node = FindNode(S.Root(), *Pieces);
    // The key must exist already; values never make keys.
    if (!Node) return false;
    // An equal value (same type and data) succeeds without writing the file.
    if (const TRegistryValue* Old = Node->FindValue(Value.Name);
        Old && Old->Type == Value.Type && Old->Data == Value.Data)
        return true;
    // A value that exists in another case keeps its old spelling.
    Node->SetValue(Value);
    return S.Commit();
}

std::optional<QStringList> TRegistryStore::ValueNames(const QString& Path)
{
    const auto Pieces = SplitKeyPath(Path);
    if (!Pieces) return std::nullopt;
    TSession S(FMutex, *FImpl);
    const TNode* Node = FindNode(S.Root(), *Pieces);
    if (!Node) return std::nullopt;
    QStringList Names;
    // In the order the values were added or read.
    for (const TRegistryValue& V : Node->Values)
        Names.append(V.Name);
    return Names;
}

std::optional<QStringList> TRegistryStore::SubKeyNames(const QString& Path)
{
    const auto Pieces = SplitKeyPath(Path);
    if (!Pieces) return std::nullopt;
    TSession S(FMutex, *FImpl);
    const TNode* Node = FindNode(S.Root(), *Pieces);
    if (!Node) return std::nullopt;
    QStringList Names;
    for (const auto& Sub : Node->SubKeys)
        Names.append(Sub->Name);
    return Names;
}

bool TRegistryStore::DeleteValue(const QString& Path, const QString& Name)
{
    const auto Pieces = SplitKeyPath(Path);
    if (!Pieces) return false;
    TSession S(FMutex, *FImpl);
    TNode* Node = FindNode(S.Root(), *Pieces);
    if (!Node || !Node->RemoveValue(Name)) return false;
    return S.Commit();
}

bool TRegistryStore::DeleteKey(const QString& Path)
{
    auto Pieces = SplitKeyPath(Path);
    // The empty path is the root, which cannot be deleted.
    if (!Pieces || Pieces->isEmpty()) return false;
    const QString Last = Pieces->takeLast();
    TSession S(FMutex, *FImpl);
    TNode* Parent = FindNode(S.Root(), *Pieces);
    // The whole subtree goes with the key.
    if (!Parent || !Parent->RemoveSub(Last)) return false;
    return S.Commit();
}

bool TRegistryStore::RenameValue(const QString& Path, const QString& OldName, const QString& NewName)
{
    const auto Pieces = SplitKeyPath(Path);
    if (!Pieces) return false;
    TSession S(FMutex, *FImpl);
    TNode* Node = FindNode(S.Root(), *Pieces);
    if (!Node) return false;
    const auto Old = Node->ValueIndex.constFind(Fold(OldName));
    if (Old == Node->ValueIndex.cend()) return false;
    const auto Taken = Node->ValueIndex.constFind(Fold(NewName));
    // A name already used by another value is refused. A change of case alone ("Foo" to "FOO")
    // finds the same value and is allowed.
    if (Taken != Node->ValueIndex.cend() && *Taken != *Old) return false;
    Node->Values[*Old].Name = NewName;
    Node->ReindexValues();
    return S.Commit();
}

bool TRegistryStore::CopyKey(const QString& From, const QString& To)
{
    const auto FromPieces = SplitKeyPath(From);
    const auto ToPieces = SplitKeyPath(To);
    if (!FromPieces || !ToPieces) return false;
    for (const QString& Piece : *ToPieces)
        if (!IsAllowedKeyName(Piece)) return false;
    TSession S(FMutex, *FImpl);
    const TNode* Source = FindNode(S.Root(), *FromPieces);
    if (!Source) return false;
    // Copy first, so that copying a key into its own subtree cannot recurse.
    const TRegistryKeyTree Tree = Source->Snapshot();
    // The target path's pieces plus the depth below the copied key. A target of 3 pieces and a
    // tree of depth 2 reach depth 5.
    if (ToPieces->size() + TreeDepth(Tree) > MaxKeyDepth) return false;
    TNode* Target = &S.Root();
    for (const QString& Piece : *ToPieces)
        Target = Target->AddSub(Piece);
    if (!Target->Merge(Tree, int(ToPieces->size()))) {
        // Merge may have added part of the tree already; the next session reads the file again,
        // which drops that part.
        FImpl->FLoaded = false; // drop the half-made copy
        return false;
    }
    return S.Commit();
}

std::optional<TRegistryKeyTree> TRegistryStore::ReadTree(const QString& Path)
{
    const auto Pieces = SplitKeyPath(Path);
    if (!Pieces) return std::nullopt;
    TSession S(FMutex, *FImpl);
    const TNode* Node = FindNode(S.Root(), *Pieces);
    if (!Node) return std::nullopt;
    // The empty path gives the whole hive.
    return Node->Snapshot();
}

// ---------------------------------------------------------------------------------------
// TRegistryKey

bool TRegistryKey::Open(TRegistryStore& Store, const QString& Path, bool Create, TRegistryAccess Access)
{
    Close();
    // The key is only checked or made here, not held. If it is deleted later, its reads find
    // nothing and its writes fail.
    if (!(Create ? Store.CreateKey(Path) : Store.KeyExists(Path))) return false;
    FStore = &Store;
    FPath = Path;
    FAccess = Access;
    return true;
}

void TRegistryKey::Close()
{
    FStore = nullptr;
    FPath.clear();
}

bool TRegistryKey::CanRead() const
{
    // Every access but Write can read.
    return FStore && FAccess != TRegistryAccess::Write;
}

bool TRegistryKey::CanWrite() const
{
    // Only AllAccess and Write can write.
    return FStore && (FAccess == TRegistryAccess::AllAccess || FAccess == TRegistryAccess::Write);
}

bool TRegistryKey::ValueExists(const QString& Name) const
{
    return Value(Name).has_value();
}

std::optional<TRegistryValue> TRegistryKey::Value(const QString& Name) const
{
    if (!CanRead()) return std::nullopt;
    return FStore->ReadValue(FPath, Name);
}

QStringList TRegistryKey::ValueNames() const
{
    if (!CanRead()) return {};
    return FStore->ValueNames(FPath).value_or(QStringList{});
}

QStringList TRegistryKey::SubKeyNames() const
{
    if (!CanRead()) return {};
    return FStore->SubKeyNames(FPath).value_or(QStringList{});
}

QString TRegistryKey::ReadString(const QString& Name) const
{
    const std::optional<TRegistryValue> V = Value(Name);
    // A missing value or a key that cannot be read gives an empty string; only a value of another
    // type throws.
    if (!V) return {};
    if (V->Type != RegistryType::String && V->Type != RegistryType::ExpandString)
        throw ERegistryStore(QStringLiteral("Invalid data type for '%1'").arg(Name));
    return V->AsString();
}

qint32 TRegistryKey::ReadInteger(const QString& Name) const
{
    const std::optional<TRegistryValue> V = Value(Name);
    // Unlike ReadString, a missing value also throws.
    if (!V || V->Type != RegistryType::DWord)
        throw ERegistryStore(QStringLiteral("Invalid data type for '%1'").arg(Name));
    return qint32(V->AsDWord());
}

bool TRegistryKey::WriteValue(const TRegistryValue& Value)
{
    return CanWrite() && FStore->WriteValue(FPath, Value);
}

bool TRegistryKey::WriteString(const QString& Name, const QString& Text)
{
    return WriteValue(TRegistryValue::FromString(Name, Text));
}

bool TRegistryKey::WriteExpandString(const QString& Name, const QString& Text)
{
    return WriteValue(TRegistryValue::FromString(Name, Text, RegistryType::ExpandString));
}

bool TRegistryKey::WriteInteger(const QString& Name, qint32 Number)
{
    return WriteValue(TRegistryValue::FromDWord(Name, quint32(Number)));
}

bool TRegistryKey::WriteBinary(const QString& Name, const QByteArray& Bytes)
{
    return WriteValue(TRegistryValue::FromBinary(Name, Bytes));
}

bool TRegistryKey::DeleteValue(const QString& Name)
{
    return CanWrite() && FStore->DeleteValue(FPath, Name);
}

bool TRegistryKey::RenameValue(const QString& OldName, const QString& NewName)
{
    return CanWrite() && FStore->RenameValue(FPath, OldName, NewName);
}
