// Settings values under one registry key: typed reads and writes, and form placements.
#include "QelRegistryEnhanced.h"

#include "QelConvert.h"
#include "QelTextFile.h"
#include "RegistryStore.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtEndian>

#include <cstring>

namespace {

// Held once for all instances: setting the language on any instance switches them all.
struct TMessages {
    // Text thrown by RaiseUnknownDataType. It stays empty until SetLangType fills it.
    QString UnknownDataType;
    QString CantOpenFile;
};

// Function-local static, built on first call and shared by every instance. Each constructor calls
// SetLangType(ltEnglish), so constructing another instance switches the shared texts back to
// English for all of them.
TMessages& Messages()
{
    static TMessages Texts;
    return Texts;
}

// Always eight bytes, least significant first, whatever the host byte order. For example, Bits 1
// gives 01 00 00 00 00 00 00 00.
QByteArray LittleEndian64(quint64 Bits)
{
    QByteArray Bytes(8, '\0');
    qToLittleEndian<quint64>(Bits, Bytes.data());
    return Bytes;
}

QByteArray DoubleBytes(double Value)
{
    quint64 Bits;
    // memcpy takes the double's bit pattern without type-punning through a pointer. For example,
    // 1.0 has bits 0x3FF0000000000000 and is stored as 00 00 00 00 00 00 F0 3F.
    std::memcpy(&Bits, &Value, sizeof Bits);
    return LittleEndian64(Bits);
}

// Days since 1899-12-30, the time of day as the fraction (its sign follows the day).
double OleDate(const QDateTime& DateTime)
{
    // For 1900-01-01 12:00, Days is 2 and Fraction is 0.5, giving 2.5. For 1899-12-29 06:00, Days
    // is -1 and Fraction is 0.25, giving -1.25.
    const qint64 Days = QDate(1899, 12, 30).daysTo(DateTime.date());
    const double Fraction = DateTime.time().msecsSinceStartOfDay() / 86400000.0;
    return Days >= 0 ? double(Days) + Fraction : double(Days) - Fraction;
}

// The 24-byte value record: kind code, three reserved words, then the value itself.
// Values held elsewhere (strings, arrays, objects) leave their reference zero: an
// address means nothing once stored.
QByteArray VariantRecord(const QVariant& Value, int Kind)
{
    // The record is zero-filled, so the reserved words and every value slot not written below stay
    // zero. The kind code takes bytes 0–1 and the value starts at offset 8.
    QByteArray Record(24, '\0');
    qToLittleEndian<quint16>(quint16(Kind), Record.data());
    char* Data = Record.data() + 8;
    switch (Kind) {
    // Only the kinds that SetValue passes on to WriteOtherKind get a value here. Kind 4 (Float in
    // VariantKind) copies its four bytes in host order. Kind 21 (ULongLong) is stored as a
    // little-endian 64-bit number.
    case 4: {
        const float F = Value.toFloat();
        std::memcpy(Data, &F, sizeof F);
        break;
    }
    case 21:
        qToLittleEndian<quint64>(Value.toULongLong(), Data);
        break;
    default:
        break;
    }
    return Record;
}

QString AsciiLower(const QString& Text)
{
    QString Out = Text;
    for (QChar& C : Out)
        if (C.unicode() >= 'A' && C.unicode() <= 'Z') C = QChar(char16_t(C.unicode() + 32));
    return Out;
}

// A value's data as search text: strings as stored, DWORDs in decimal, anything else empty.
QString SearchText(const TRegistryValue& Value)
{
    if (Value.Type == RegistryType::String || Value.Type == RegistryType::ExpandString) return Value.AsString();
    // The DWORD is read as signed, so 0xFFFFFFFF is searched as "-1".
    if (Value.Type == RegistryType::DWord) return QString::number(qint32(Value.AsDWord()));
    return {};
}

} // namespace

TQelRegistryEnhanced::TQelRegistryEnhanced(TRegistryStores& Stores, QObject* AOwner)
    : QObject(AOwner)
    , FStores(Stores)
    , FBrkApart(new TQelBreakApart(this))
{
    // Runs before any raise can happen, so the shared messages are never empty once an instance
    // exists.
    SetLangType(ltEnglish);
}

TQelRegistryEnhanced::~TQelRegistryEnhanced() = default;

void TQelRegistryEnhanced::SetLangType(TLangType Value)
{
    FLangType = Value;
    TMessages& Texts = Messages();
    // Any language other than ltFrench falls back to the English texts.
    if (Value == ltFrench) {
        Texts.UnknownDataType = QStringLiteral("Type de donnée inconnu.");
        Texts.CantOpenFile = QStringLiteral("Impossible d'ouvrir le fichier.");
    } else {
        Texts.UnknownDataType = QStringLiteral("Unknown data type.");
        Texts.CantOpenFile = QStringLiteral("Can't open file.");
    }
}

QString TQelRegistryEnhanced::UnknownDataTypeMessage()
{
    return Messages().UnknownDataType;
}

QString TQelRegistryEnhanced::CantOpenFileMessage()
{
    return Messages().CantOpenFile;
}

void TQelRegistryEnhanced::RaiseUnknownDataType() const
{
    throw ERegistryEnhanced(UnknownDataTypeMessage());
}

// ---------------------------------------------------------------------------------------
// Paths

QString TQelRegistryEnhanced::NormalizeKey(const QString& Key)
{
    // Both "" and "\" mean no key. Otherwise exactly one trailing backslash is dropped and one
    // leading backslash is ensured, so "Software\App\" becomes "\Software\App".
    if (Key.isEmpty() || Key == QLatin1String("\\")) return {};
    QString Result = Key;
    if (Result.endsWith(QLatin1Char('\\'))) Result.chop(1);
    if (!Result.startsWith(QLatin1Char('\\'))) Result.prepend(QLatin1Char('\\'));
    return Result;
}

TQelRegistryEnhanced::TValuePath TQelRegistryEnhanced::SplitValuePath(const QString& ValuePath)
{
    // The breaker's options are set again on every call because LoadKeyContentFromFile reuses the
    // same breaker with other settings.
    FBrkApart->SetAllowEmptyString(false);
    FBrkApart->SetBreakString(QStringLiteral("\\"));
    FBrkApart->SetDoubleQuoteMode(false);
    FBrkApart->SetBaseString(ValuePath);
    FBrkApart->BreakApart();
    QStringList Pieces = FBrkApart->StringList();
    // With fewer than two pieces, the whole ValuePath becomes the name and the key part stays
    // empty. For example, "Left" gives {"", "Left"}.
    if (Pieces.size() < 2) return {QString(), ValuePath};
    const QString Name = Pieces.takeLast();
    // "Forms\Main\Left" gives the key part "\Forms\Main" and the name "Left".
    return {QLatin1Char('\\') + Pieces.join(QLatin1Char('\\')), Name};
}

QString TQelRegistryEnhanced::FullKey(const QString& SubKey) const
{
    // With FKey "Software\App" and SubKey "Forms", the result is "\Software\App\Forms". An empty
    // FKey leaves paths relative to the hive root.
    return NormalizeKey(FKey) + NormalizeKey(SubKey);
}

TRegistryHive TQelRegistryEnhanced::Hive() const
{
    return static_cast<TRegistryHive>(FRootKey);
}

TRegistryStore& TQelRegistryEnhanced::HiveStore() const
{
    return FStores.ForHive(Hive());
}

bool TQelRegistryEnhanced::OpenKey(TRegistryKey& Reg, const QString& Path, bool Create) const
{
    return Reg.Open(HiveStore(), Path, Create, static_cast<TRegistryAccess>(FAccess));
}

bool TQelRegistryEnhanced::CanWrite() const
{
    // Only these two access values allow deletion, copying and renaming of keys.
    return FAccess == kAllAccess || FAccess == kWrite;
}

// ---------------------------------------------------------------------------------------
// Values

int TQelRegistryEnhanced::VariantKind(const QVariant& Value)
{
    // An invalid QVariant maps to kind 0, which WriteOtherKind writes as an empty string in expand
    // mode.
    if (!Value.isValid()) return 0;
    const int Id = Value.metaType().id();
    // Checked before the switch because a registered type's id is known only at run time and
    // cannot be a case label.
    if (Id == qMetaTypeId<TQelCurrency>()) return 6;
    switch (Id) {
    case QMetaType::Nullptr:
        return 1;
    case QMetaType::Short:
        return 2;
    case QMetaType::Int:
        return 3;
    case QMetaType::Float:
        return 4;
    case QMetaType::Double:
        return 5;
    case QMetaType::QDateTime:
        return 7;
    case QMetaType::Bool:
        return 11;
    case QMetaType::SChar:
    case QMetaType::Char:
        return 16;
    case QMetaType::UChar:
        return 17;
    case QMetaType::UShort:
    case QMetaType::Char16:
        return 18;
    case QMetaType::UInt:
        return 19;
    case QMetaType::LongLong:
    case QMetaType::Long:
        return 20;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return 21;
    case QMetaType::QByteArray:
        return 256;
    case QMetaType::QString:
    case QMetaType::QChar:
        return 258;
    case QMetaType::QStringList:
        return 0x2008;
    case QMetaType::QVariantList:
        return 0x200C;
    default:
        // Any type not listed falls here, including user types other than TQelCurrency.
        return 13; // an object reference
    }
}

void TQelRegistryEnhanced::SetValue(const QString& ValuePath, const QVariant& Value)
{
    // With no key set, nothing is written, so values never land directly under the hive root.
    if (FKey.isEmpty()) return;
    const TValuePath Path = SplitValuePath(ValuePath);
    TRegistryKey Reg;
    // The key is opened with Create true, so missing keys on the path are made.
    if (!OpenKey(Reg, FullKey(Path.KeyPart), true)) return;
    const int Kind = VariantKind(Value);
    switch (Kind) {
    case 2:
    case 3:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        // Wider numbers keep their low 32 bits, so an unsigned 32-bit value round-trips bit for bit.
        Reg.WriteInteger(Path.Name, qint32(quint32(Value.toULongLong())));
        break;
    case 11:
        Reg.WriteInteger(Path.Name, Value.toBool() ? 1 : 0);
        break;
    // Doubles and dates go in as eight little-endian bytes built by DoubleBytes.
    case 5:
        Reg.WriteBinary(Path.Name, DoubleBytes(Value.toDouble()));
        break;
    case 6:
        // The currency's Scaled integer is stored as 64 raw bits.
        Reg.WriteBinary(Path.Name, LittleEndian64(quint64(Value.value<TQelCurrency>().Scaled)));
        break;
    case 7:
        Reg.WriteBinary(Path.Name, DoubleBytes(OleDate(Value.toDateTime())));
        break;
    case 256:
    case 258: {
        // A byte array is decoded as UTF-8 and stored as a string. In btEncryptString mode the
        // text is scrambled first.
        const QString Text = Kind == 256 ? QString::fromUtf8(Value.toByteArray()) : Value.toString();
        Reg.WriteString(Path.Name, FBinaryType == btEncryptString ? Scramble(Text) : Text);
        break;
    }
    default:
        WriteOtherKind(Reg, Path.Name, Value, Kind);
        break;
    }
}

void TQelRegistryEnhanced::WriteOtherKind(TRegistryKey& Reg, const QString& Name, const QVariant& Value, int Kind)
{
    // Reached only for kinds 0, 1, 4, 13, 21, 0x2008 and 0x200C. What happens depends on the
    // binary mode set by a typed call.
    switch (FBinaryType) {
    case btNone:
        // Without FRaiseExceptions, the value is dropped silently.
        if (FRaiseExceptions) RaiseUnknownDataType();
        break;
    case btEncryptString:
        break;
    case btExpandString: {
        // Kinds without a text form (arrays, objects) write nothing.
        QString Text;
        // Kinds 0 and 1 (invalid and null) write an empty expand string.
        if (Kind == 0 || Kind == 1)
            Text.clear();
        else if (Kind == 4)
            Text = QString::number(Value.toFloat());
        else if (Kind == 21)
            Text = QString::number(Value.toULongLong());
        else if (Kind != 0x2008 && Kind != 0x200C && Value.canConvert<QString>())
            Text = Value.toString();
        else {
            if (FRaiseExceptions) RaiseUnknownDataType();
            break;
        }
        Reg.WriteExpandString(Name, Text);
        break;
    }
    case btBinary32BitMax:
        // The first four bytes are the 16-bit kind code followed by the first reserved word. For
        // example, kind 21 gives 15 00 00 00, and ReadBinary in the same mode returns 21.
        Reg.WriteBinary(Name, VariantRecord(Value, Kind).left(4));
        break;
    case btBinary32BitMin:
        // The whole 24-byte record, including the value at offset 8.
        Reg.WriteBinary(Name, VariantRecord(Value, Kind));
        break;
    }
}

void TQelRegistryEnhanced::SetTypedValue(const QString& ValuePath, const QVariant& Value, TBinaryType Type)
{
    FBinaryType = Type;
    // Back to no binary type whichever way the call ends.
    const auto Reset = qScopeGuard([this] { FBinaryType = btNone; });
    SetValue(ValuePath, Value);
}

// Copies a binary value into the read buffer, never past its end; returns the bytes copied.
qsizetype TQelRegistryEnhanced::FillBuffer(const QByteArray& Data)
{
    // Empty data copies nothing and leaves earlier buffer contents in place.
    const qsizetype Count = qMin<qsizetype>(Data.size(), qsizetype(FBuffer.size()));
    if (Count > 0) std::memcpy(FBuffer.data(), Data.constData(), size_t(Count));
    return Count;
}

QVariant TQelRegistryEnhanced::ReadBinary(const TRegistryValue& Value)
{
    if (FBinaryType == btBinary32BitMax) {
        FillBuffer(Value.Data);
        // The first four buffer bytes are read as a little-endian qint32.
        return QVariant::fromValue(qFromLittleEndian<qint32>(FBuffer.data()));
    }
    if (FBinaryType == btBinary32BitMin) {
        FillBuffer(Value.Data);
        // Only the first buffer byte is returned, as a uchar.
        return QVariant::fromValue<uchar>(FBuffer[0]);
    }
    // In any other mode a binary value reads as an invalid QVariant.
    return {};
}

QVariant TQelRegistryEnhanced::GetValue(const QString& ValuePath)
{
    if (FKey.isEmpty()) return {};
    const TValuePath Path = SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (!OpenKey(Reg, FullKey(Path.KeyPart), false)) return {};
    const std::optional<TRegistryValue> Value = Reg.Value(Path.Name);
    if (!Value) return {};
    switch (Value->Type) {
    case RegistryType::String:
        // Unscramble may throw EQelConvertError. GetValue lets it pass, while GetValueDefault
        // turns it into the default.
        return FBinaryType == btEncryptString ? Unscramble(Value->AsString()) : Value->AsString();
    case RegistryType::ExpandString:
        return Value->AsString();
    case RegistryType::DWord:
        return QVariant::fromValue(qint32(Value->AsDWord()));
    case RegistryType::Binary:
        return ReadBinary(*Value);
    default:
        if (FRaiseExceptions) RaiseUnknownDataType();
        return {};
    }
}

QVariant TQelRegistryEnhanced::GetTypedValue(const QString& ValuePath, TBinaryType Type)
{
    FBinaryType = Type;
    const auto Reset = qScopeGuard([this] { FBinaryType = btNone; });
    return GetValue(ValuePath);
}

QVariant TQelRegistryEnhanced::GetValueDefault(const QString& ValuePath, const QVariant& Default)
{
    // With no key set, the result is an invalid QVariant rather than Default.
    if (FKey.isEmpty()) return {};
    const TValuePath Path = SplitValuePath(ValuePath);
    TRegistryKey Reg;
    if (!OpenKey(Reg, FullKey(Path.KeyPart), false)) return Default;
    const std::optional<TRegistryValue> Value = Reg.Value(Path.Name);
    if (!Value) return Default;
    try {
        switch (Value->Type) {
        case RegistryType::String:
            return FBinaryType == btEncryptString ? Unscramble(Value->AsString()) : Value->AsString();
        case RegistryType::ExpandString:
            return Value->AsString();
        case RegistryType::DWord:
            return QVariant::fromValue(qint32(Value->AsDWord()));
        case RegistryType::Binary:
            // Returns the number of bytes copied into the read buffer, capped at the buffer's
            // size, not the bytes themselves.
            return QVariant::fromValue(qint32(FillBuffer(Value->Data)));
        default:
            break;
        }
    } catch (const EQelConvertError&) {
        return Default;
    }
    // Only unsupported registry types reach here. Every handled type has returned above.
    if (FRaiseExceptions) RaiseUnknownDataType();
    return Default;
}

QVariant TQelRegistryEnhanced::GetTypedValueDefault(const QString& ValuePath, const QVariant& Default, TBinaryType Type)
{
    FBinaryType = Type;
    const auto Reset = qScopeGuard([this] { FBinaryType = btNone; });
    return GetValueDefault(ValuePath, Default);
}

// ---------------------------------------------------------------------------------------
// Scrambler

void TQelRegistryEnhanced::SetEncryptionParameters(const QString& BaseKey, qint32 DecryptKey)
{
    FBaseKey = BaseKey;
    FDecryptKey = DecryptKey;
}

// Key characters and the start number are taken modulo 256 so every step stays two hex
// digits; without a base key the key character counts as 0 instead of dividing by zero.
QString TQelRegistryEnhanced::Scramble(const QString& Text) const
{
    // For example, with DecryptKey 0x12 and no base key, K starts at 18, written "12". The text
    // "A" (65) gives (18+65)%255 = 83, written "53", so the result is "1253". Each character adds
    // two hex digits.
    int K = FDecryptKey & 0xFF;
    QString Out = QStringLiteral("%1").arg(K, 2, 16, QLatin1Char('0')).toUpper();
    for (qsizetype j = 0; j < Text.size(); ++j) {
        const int KeyChar = FBaseKey.isEmpty() ? 0 : (FBaseKey.at(j % FBaseKey.size()).unicode() & 0xFF);
        K = ((K + Text.at(j).unicode()) % 255) ^ KeyChar;
        Out += QStringLiteral("%1").arg(K, 2, 16, QLatin1Char('0')).toUpper();
    }
    return Out;
}

QString TQelRegistryEnhanced::Unscramble(const QString& Scrambled) const
{
    auto Pair = [&](qsizetype At) {
        bool Ok = false;
        const QString Digits = Scrambled.mid(At, 2);
        const uint Value = Digits.toUInt(&Ok, 16);
        // Rejects a pair that is not exactly two hex digits, including one that starts with a sign
        // that toUInt would accept.
        if (!Ok || Digits.size() != 2 || Digits.startsWith(QLatin1Char('+')) || Digits.startsWith(QLatin1Char('-')))
            throw EQelConvertError(QStringLiteral("'%1' is not a valid scrambled text").arg(Scrambled));
        return int(Value);
    };
    // At least the start pair plus one character pair, and an even count. So "1253" passes but
    // "125" and "12" throw.
    if (Scrambled.size() < 4 || Scrambled.size() % 2 != 0)
        throw EQelConvertError(QStringLiteral("'%1' is not a valid scrambled text").arg(Scrambled));
    int P = Pair(0);
    QString Out;
    for (qsizetype At = 2, j = 0; At < Scrambled.size(); At += 2, ++j) {
        const int Value = Pair(At);
        const int KeyChar = FBaseKey.isEmpty() ? 0 : (FBaseKey.at(j % FBaseKey.size()).unicode() & 0xFF);
        const int E = Value ^ KeyChar;
        // This reverses Scramble's addition modulo 255. For "1253": P is 18 and E is 83, so 83-18
        // = 65 gives 'A'. If E is not above P, 255 is added back.
        Out += QChar(char16_t(P < E ? E - P : E - P + 255));
        // Each step is chained to the previous scrambled byte, not to the decoded character,
        // mirroring how Scramble updates K.
        P = Value;
    }
    return Out;
}

// ---------------------------------------------------------------------------------------
// Existence and enumeration (from the root key while Key is empty)

void TQelRegistryEnhanced::GetValueNames(const QString& SubKey, QStringList& List)
{
    TRegistryKey Reg;
    // If the key cannot be opened, List is left as the caller passed it.
    if (OpenKey(Reg, FullKey(SubKey), false)) List = Reg.ValueNames();
}

int TQelRegistryEnhanced::CountValueNames(const QString& SubKey)
{
    TRegistryKey Reg;
    return OpenKey(Reg, FullKey(SubKey), false) ? int(Reg.ValueNames().size()) : 0;
}

void TQelRegistryEnhanced::GetSubKeys(const QString& SubKey, QStringList& List)
{
    TRegistryKey Reg;
    if (OpenKey(Reg, FullKey(SubKey), false)) List = Reg.SubKeyNames();
}

int TQelRegistryEnhanced::CountSubKeys(const QString& SubKey)
{
    TRegistryKey Reg;
    return OpenKey(Reg, FullKey(SubKey), false) ? int(Reg.SubKeyNames().size()) : 0;
}

bool TQelRegistryEnhanced::KeyExists(const QString& SubKey)
{
    // Does not require FKey, so with an empty key it checks paths from the hive root.
    return HiveStore().KeyExists(FullKey(SubKey));
}

bool TQelRegistryEnhanced::ValueExists(const QString& ValuePath)
{
    const TValuePath Path = SplitValuePath(ValuePath);
    TRegistryKey Reg;
    return OpenKey(Reg, FullKey(Path.KeyPart), false) && Reg.ValueExists(Path.Name);
}

// ---------------------------------------------------------------------------------------
// Deletion, copy and rename

bool TQelRegistryEnhanced::DeleteKey(const QString& KeyName)
{
    if (FKey.isEmpty()) return false;
    TRegistryKey Reg;
    // The store's own key must exist and the access must allow writing before anything is deleted.
    if (!OpenKey(Reg, FullKey(QString()), false) || !CanWrite()) return false;
    // An empty name would delete the store's own key (or the whole hive): refused.
    if (NormalizeKey(KeyName).isEmpty()) return false;
    // A name starting with a backslash is taken from the hive root, so "\Other" stays "\Other".
    // Otherwise it is relative to FKey: with FKey "Software\App", "Old" becomes
    // "\Software\App\Old".
    const QString Target = KeyName.startsWith(QLatin1Char('\\')) ? NormalizeKey(KeyName) : FullKey(KeyName);
    return HiveStore().DeleteKey(Target);
}

bool TQelRegistryEnhanced::DeleteValue(const QString& ValuePath)
{
    if (FKey.isEmpty()) return false;
    const TValuePath Path = SplitValuePath(ValuePath);
    TRegistryKey Reg;
    return OpenKey(Reg, FullKey(Path.KeyPart), false) && Reg.DeleteValue(Path.Name);
}

bool TQelRegistryEnhanced::CopyKey(const QString& OldKeyName, const QString& NewKeyName)
{
    if (FKey.isEmpty() || !CanWrite()) return false;
    TRegistryStore& Store = HiveStore();
    // An existing destination is refused rather than merged into.
    if (Store.KeyExists(FullKey(NewKeyName))) return false;
    Store.CopyKey(FullKey(OldKeyName), FullKey(NewKeyName));
    // Success is judged by the destination existing after the copy.
    return Store.KeyExists(FullKey(NewKeyName));
}

bool TQelRegistryEnhanced::RenameKey(const QString& OldKeyName, const QString& NewKeyName)
{
    if (FKey.isEmpty() || !CanWrite()) return false;
    // Moving a key below itself would delete the copy together with the original.
    const QString Old = FullKey(OldKeyName) + QLatin1Char('\\');
    // The appended backslash keeps sibling names from matching. Old "A" becomes "\K\A\", so new
    // "A\B" ("\K\A\B\") is refused, but "AB" ("\K\AB\") is not. The comparison ignores case.
    if ((FullKey(NewKeyName) + QLatin1Char('\\')).startsWith(Old, Qt::CaseInsensitive)) return false;
    if (!CopyKey(OldKeyName, NewKeyName)) return false;
    // The original is removed only after CopyKey has confirmed the copy.
    HiveStore().DeleteKey(FullKey(OldKeyName));
    return KeyExists(NewKeyName);
}

bool TQelRegistryEnhanced::CopyValue(const QString& OldValuePath, const QString& NewValuePath)
{
    if (FKey.isEmpty()) return false;
    const TValuePath OldPath = SplitValuePath(OldValuePath);
    const TValuePath NewPath = SplitValuePath(NewValuePath);
    TRegistryKey Reg;
    if (!OpenKey(Reg, FullKey(OldPath.KeyPart), false)) return false;
    std::optional<TRegistryValue> Value = Reg.Value(OldPath.Name);
    if (!Value) return false;
    // Binary values are not copied: only strings, expand strings and DWORDs are.
    if (Value->Type != RegistryType::String && Value->Type != RegistryType::ExpandString &&
        Value->Type != RegistryType::DWord) {
        if (FRaiseExceptions) RaiseUnknownDataType();
        return false;
    }
    // Closed before reopening because the destination may be a different key, created if missing.
    Reg.Close();
    if (!OpenKey(Reg, FullKey(NewPath.KeyPart), true)) return false;
    // The value keeps its type and data; only its name changes.
    Value->Name = NewPath.Name;
    Reg.WriteValue(*Value);
    return Reg.ValueExists(NewPath.Name);
}

bool TQelRegistryEnhanced::RenameValue(const QString& OldValuePath, const QString& NewValuePath)
{
    if (FKey.isEmpty()) return false;
    const TValuePath OldPath = SplitValuePath(OldValuePath);
    const TValuePath NewPath = SplitValuePath(NewValuePath);
    // Across keys, the value is copied and then deleted. Within one key, it is renamed in place,
    // and the rename is refused if the new name is already taken.
    if (OldPath.KeyPart.compare(NewPath.KeyPart, Qt::CaseInsensitive) != 0) {
        if (!CopyValue(OldValuePath, NewValuePath)) return false;
        return DeleteValue(OldValuePath);
    }
    TRegistryKey Reg;
    if (!OpenKey(Reg, FullKey(OldPath.KeyPart), false) || Reg.ValueExists(NewPath.Name)) return false;
    Reg.RenameValue(OldPath.Name, NewPath.Name);
    return Reg.ValueExists(NewPath.Name);
}

// ---------------------------------------------------------------------------------------
// Search

void TQelRegistryEnhanced::Search(const QString& SubKey, const QString& Text, TSearchOption Option, bool Recursive)
{
    // With no key set, earlier results are kept. With write-only access they are cleared and
    // nothing is found.
    if (FKey.isEmpty()) return;
    FEntriesFound.clear();
    if (FAccess == kWrite) return;
    const QString Start = FullKey(SubKey);
    const std::optional<TRegistryKeyTree> Tree = HiveStore().ReadTree(Start);
    // Text is lowered once here and each name per comparison, so matching ignores ASCII case only.
    if (Tree) SearchTree(Start, *Tree, AsciiLower(Text), Option, Recursive);
}

void TQelRegistryEnhanced::SearchTree(const QString& Path, const TRegistryKeyTree& Tree, const QString& Text,
                                      TSearchOption Option, bool Recursive)
{
    if (Option != opKey) {
        for (const TRegistryValue& Value : Tree.Values) {
            // Empty search text matches every value, and under opKey every subkey.
            bool Match = Text.isEmpty();
            if (!Match && (Option == opValue || Option == opValueData)) Match = AsciiLower(Value.Name).contains(Text);
            if (!Match && (Option == opData || Option == opValueData))
                Match = AsciiLower(SearchText(Value)).contains(Text);
            if (Match) FEntriesFound.append(Path + QLatin1Char('\\') + Value.Name);
        }
    }
    for (const TRegistryKeyTree& Sub : Tree.SubKeys) {
        const QString SubPath = Path + QLatin1Char('\\') + Sub.Name;
        // Subkeys are listed only under opKey. Recursion happens for every option, so value
        // searches also reach nested keys.
        if (Option == opKey && (Text.isEmpty() || AsciiLower(Sub.Name).contains(Text))) FEntriesFound.append(SubPath);
        if (Recursive) SearchTree(SubPath, Sub, Text, Option, Recursive);
    }
}

QRect QelFitPlacement(const QRect& Outer, const QList<QRect>& Available)
{
    if (Available.isEmpty()) return Outer;
    // If no candidate overlaps Outer, the first available area is used.
    QRect Area = Available.first();
    qint64 Best = 0;
    for (const QRect& Candidate : Available) {
        const QRect Common = Candidate.intersected(Outer);
        const qint64 Shared = qint64(Common.width()) * Common.height();
        if (Shared > Best) {
            Best = Shared;
            Area = Candidate;
        }
    }
    // The size is shrunk to the chosen area first, so after the shifts both edges fit. For
    // example, Outer at left 1900 with width 400 (right 2299) in a 1920-wide area at 0 is moved
    // right to 1919, giving left 1520.
    QRect Fitted(Outer.topLeft(), Outer.size().boundedTo(Area.size()));
    if (Fitted.right() > Area.right()) Fitted.moveRight(Area.right());
    if (Fitted.bottom() > Area.bottom()) Fitted.moveBottom(Area.bottom());
    if (Fitted.left() < Area.left()) Fitted.moveLeft(Area.left());
    if (Fitted.top() < Area.top()) Fitted.moveTop(Area.top());
    return Fitted;
}

namespace {

// Text from From up to (not including) To; empty when To comes first.
QString Between(const QString& Text, qsizetype From, qsizetype To)
{
    // For example, Between("abcdef", 3, 1) is empty, while Between("abcdef", 1, 3) is "bc".
    return To > From ? Text.mid(From, To - From) : QString();
}

QString DoubleBackslashes(const QString& Text)
{
    QString Out = Text;
    // Backslashes are doubled for quoted .reg text, so C:\x becomes C:\\x.
    return Out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

// Turns a file error into false so callers decide whether to raise.
bool WriteTextFile(const QString& FileName, const QString& Text)
{
    try {
        QelWriteTextFile(FileName, Text);
        return true;
    } catch (const EQelFileError&) {
        return false;
    }
}

void AppendRegKey(QString& Out, const QString& Root, const QString& Path, const TRegistryKeyTree& Tree)
{
    // Each key section is preceded by a blank line, with CRLF line ends throughout.
    Out += QLatin1String("\r\n[") + Root + Path + QLatin1String("]\r\n");
    for (const TRegistryValue& Value : Tree.Values) {
        // A value with an empty name is the key's default and is written as @.
        Out += Value.Name.isEmpty() ? QStringLiteral("@")
                                    : QLatin1Char('"') + DoubleBackslashes(Value.Name) + QLatin1Char('"');
        Out += QLatin1Char('=');
        switch (Value.Type) {
        case RegistryType::String:
        case RegistryType::ExpandString:
            Out += QLatin1Char('"') + DoubleBackslashes(Value.AsString()) + QLatin1Char('"');
            break;
        case RegistryType::DWord:
            Out +=
                QLatin1String("dword:") + QStringLiteral("%1").arg(Value.AsDWord(), 8, 16, QLatin1Char('0')).toUpper();
            break;
        case RegistryType::Binary:
            Out += QLatin1String("hex:") + RegistryHexBytes(Value.Data);
            break;
        default:
            // Other types are written as an empty string.
            Out += QLatin1String("\"\"");
            break;
        }
        Out += QLatin1String("\r\n");
    }
    // Depth-first: a key's section comes before its subkeys'.
    for (const TRegistryKeyTree& Sub : Tree.SubKeys)
        AppendRegKey(Out, Root, Path + QLatin1Char('\\') + Sub.Name, Sub);
}

} // namespace

// Deletes the subkey with everything beneath it and creates it again. An empty subkey
// would address the store's whole key, so it is refused.
bool TQelRegistryEnhanced::ReplaceSubKey(const QString& SubKey, TRegistryKey& Reg)
{
    // An empty subkey would address FKey itself, so it is refused.
    if (FKey.isEmpty() || NormalizeKey(SubKey).isEmpty()) return false;
    // Without write access the delete is skipped, and the existing key, with its old contents, is
    // opened instead.
    if (CanWrite()) HiveStore().DeleteKey(FullKey(SubKey));
    return OpenKey(Reg, FullKey(SubKey), true);
}

// ---------------------------------------------------------------------------------------
// Key content files and .reg export

void TQelRegistryEnhanced::SaveKeyContentToFile(const QString& SubKey, const QString& FileName,
                                                const QString& Separator)
{
    // Write-only access cannot read the tree, so nothing is saved.
    if (FKey.isEmpty() || FAccess == kWrite) return;
    const std::optional<TRegistryKeyTree> Tree = HiveStore().ReadTree(FullKey(SubKey));
    if (!Tree) return;
    QString Text;
    for (const TRegistryValue& Value : Tree->Values) {
        Text += Value.Name + Separator;
        // Each line reads Name, Separator, data. Binary and other types get an empty data part.
        if (Value.Type == RegistryType::String || Value.Type == RegistryType::ExpandString)
            Text += Value.AsString();
        else if (Value.Type == RegistryType::DWord)
            Text += QString::number(qint32(Value.AsDWord()));
        Text += QLatin1String("\r\n");
    }
    // A failed write raises only when FRaiseExceptions is set.
    if (!WriteTextFile(FileName, Text) && FRaiseExceptions) throw ERegistryEnhanced(CantOpenFileMessage());
}

void TQelRegistryEnhanced::LoadKeyContentFromFile(const QString& SubKey, const QString& FileName,
                                                  const QString& Separator)
{
    if (FKey.isEmpty()) return;
    // Only a regular file: a FIFO would block for ever, a device such as /dev/zero never end.
    if (!QFileInfo(FileName).isFile()) {
        if (FRaiseExceptions) throw ERegistryEnhanced(CantOpenFileMessage());
        return;
    }
    TRegistryKey Reg;
    try {
        // Line by line, so a huge file is never held in memory as a whole.
        TQelTextLineReader Reader(FileName);
        QString Line;
        while (Reader.ReadLine(Line)) {
            // Set on every line because SplitValuePath, called below, switches the shared breaker
            // to splitting on backslashes with empty pieces dropped.
            FBrkApart->SetAllowEmptyString(true);
            FBrkApart->SetBreakString(Separator);
            FBrkApart->SetCaseSensitive(false);
            FBrkApart->SetDoubleQuoteMode(false);
            FBrkApart->SetBaseString(Line);
            FBrkApart->BreakApart();
            const QStringList Pieces = FBrkApart->StringList();
            // Lines that do not split into exactly two pieces are skipped. For example, "a=b=c"
            // with "=" gives three.
            if (Pieces.size() != 2) continue;
            // Only the last path component is kept as the value's name.
            const QString Name = SplitValuePath(Pieces.at(0)).Name;
            // The key is created only when the first usable line arrives. A file with none leaves
            // the store untouched.
            if (!Reg.IsOpen() && !OpenKey(Reg, FullKey(SubKey), true)) return;
            // Every value is written as a string, even one that was saved from a DWORD.
            Reg.WriteString(Name, Pieces.at(1));
        }
    } catch (const EQelFileError&) {
        if (FRaiseExceptions) throw ERegistryEnhanced(CantOpenFileMessage());
    }
}

void TQelRegistryEnhanced::ExportKeyToRegFile(const QString& SubKey, const QString& FileName)
{
    if (FKey.isEmpty() || FAccess == kWrite) return;
    const QString Path = FullKey(SubKey);
    const std::optional<TRegistryKeyTree> Tree = HiveStore().ReadTree(Path);
    if (!Tree) return;
    // The header line comes first. Each section is named by the hive's name followed by the full
    // key path.
    QString Text = QStringLiteral("REGEDIT4\r\n");
    AppendRegKey(Text, RegistryHiveName(Hive()), Path, *Tree);
    // The write result is not checked here, so a failed write raises nothing.
    WriteTextFile(FileName, Text);
}
