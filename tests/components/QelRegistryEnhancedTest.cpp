/*
 * Tests for TQelRegistryEnhanced, run against a file-backed registry store in a temporary folder
 * instead of a live registry. Each fixture case builds its own TRegistryStores on a fresh
 * QTemporaryDir and points the object under test at a fixed key below Software. Writes go through
 * the object under test and are checked by reading the raw store, and the reverse. Table-driven
 * cases cover key-path normalisation, how each QVariant kind is stored under each binary type, and
 * search results.
 */
#include "QelConvert.h"
#include "QelRegistryEnhanced.h"
#include "RegistryStore.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Lets gtest show QString values as quoted text in failure messages instead of raw bytes. It is
// picked up by argument-dependent lookup because it sits in QString's namespace.
void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

// This is the normalised form of the key that SetUp selects, with a leading backslash and no
// trailing one. Tests prefix it to expected store paths.
const QString Base = QStringLiteral("\\Software\\Norvane\\Tessaly");

// Builds a value with an arbitrary type code and raw bytes. This is how the tests plant
// MultiString data, which the object under test cannot write itself.
TRegistryValue Typed(const QString& Name, quint32 Type, const QByteArray& Data)
{
    TRegistryValue V;
    V.Name = Name;
    V.Type = Type;
    V.Data = Data;
    return V;
}

// Each case on its own settings folder.
class RegistryEnhanced : public ::testing::Test {
protected:
    // Each case removes the whole Software tree from the current-user hive first. It then selects
    // the key without a leading backslash, so every test also relies on NormalizeKey adding one.
    void SetUp() override
    {
        Store().DeleteKey(QStringLiteral("Software"));
        Reg.SetKey(QStringLiteral("Software\\Norvane\\Tessaly"));
    }

    // Every direct check reads the CurrentUser hive, the same hive the object under test uses
    // unless SetRootKey changes it.
    TRegistryStore& Store() { return Stores.ForHive(TRegistryHive::CurrentUser); }

    std::optional<TRegistryValue> Stored(const QString& Key, const QString& Name)
    {
        return Store().ReadValue(Key, Name);
    }

    // Both steps use fatal assertions, which gtest allows only in a function returning void. A
    // failed create or write aborts this helper, and the test then carries on without the planted
    // value.
    void Put(const QString& Key, const TRegistryValue& Value)
    {
        ASSERT_TRUE(Store().CreateKey(Key));
        ASSERT_TRUE(Store().WriteValue(Key, Value));
    }

    // Declaration order matters here. Dir must exist before Stores takes its path, and Stores
    // before Reg binds to it, because members are built top to bottom.
    QTemporaryDir Dir;
    TRegistryStores Stores{Dir.path()};
    TQelRegistryEnhanced Reg{Stores};
};

// The cases show the rules. An empty key or a lone backslash becomes empty, and a leading
// backslash is added when missing. Only one trailing backslash is dropped, so "a" followed by two
// backslashes becomes "\a\".
TEST(RegistryEnhancedPaths, NormalizeKey)
{
    const std::pair<QString, QString> Cases[] = {
        {"", ""},
        {"\\", ""},
        {"Software\\Norvane\\Tessaly", "\\Software\\Norvane\\Tessaly"},
        {"Options\\", "\\Options"},
        {"\\Options", "\\Options"},
        {"\\\\", "\\"},
        {"a\\\\", "\\a\\"},
    };
    for (const auto& [In, Out] : Cases)
        EXPECT_EQ(TQelRegistryEnhanced::NormalizeKey(In), Out) << In.toStdString();
}

// The trailing-backslash spelling and the leading-backslash spelling must reach the same stored
// key, shown by a second instance reading what the first wrote.
TEST_F(RegistryEnhanced, SpellingsOfTheKeyAddressTheSameKey)
{
    Reg.SetKey(QStringLiteral("Software\\Norvane\\Tessaly\\"));
    Reg.SetValue(QStringLiteral("Version"), QStringLiteral("1.0"));
    TQelRegistryEnhanced Other(Stores);
    Other.SetKey(QStringLiteral("\\Software\\Norvane\\Tessaly"));
    EXPECT_EQ(Other.GetValue(QStringLiteral("Version")), QVariant(QStringLiteral("1.0")));
}

TEST_F(RegistryEnhanced, ValuePathsResolveToKeyAndName)
{
    struct Case {
        QString Path;
        QString Key;
        QString Name;
    };
    // A path splits at its last backslash into key and name, and a doubled separator collapses
    // ("a\\b\c" gives key a\b, name c). A single leading backslash with no other separator stays
    // part of the name ("\Version"). A trailing backslash is dropped before splitting.
    const Case Cases[] = {
        {"Options\\HashCase", Base + "\\Options", "HashCase"},
        {"Version", Base, "Version"},
        {"a\\\\b\\c", Base + "\\a\\b", "c"},
        {"\\Version", Base, "\\Version"},
        {"\\x\\y\\", Base + "\\x", "y"},
    };
    for (const Case& C : Cases) {
        Reg.SetValue(C.Path, 7);
        const auto Value = Stored(C.Key, C.Name);
        ASSERT_TRUE(Value.has_value()) << C.Path.toStdString();
        EXPECT_EQ(Value->AsDWord(), 7u);
        EXPECT_TRUE(Reg.ValueExists(C.Path));
    }
}

// Data holds the expected raw bytes, compared as hex so that a mismatch prints readably.
struct WriteCase {
    const char* Name;
    QVariant Value;
    TBinaryType Type;
    std::optional<quint32> StoredType; // nullopt: nothing written
    QByteArray Data;
};

// Yields the bytes that TRegistryValue itself produces for a String value. The expected text
// encoding therefore follows the store rather than being spelled out here.
QByteArray Utf16z(const QString& Text)
{
    return TRegistryValue::FromString(QString(), Text).Data;
}

// Builds a 24-byte zeroed record. The kind goes in bytes 0 and 1, low byte first, and the value
// bytes start at offset 8. For example, Record(21, eight bytes) fills offsets 8 to 15 and leaves
// the rest zero.
QByteArray Record(int Kind, const QByteArray& Value = {})
{
    QByteArray R(24, '\0');
    R[0] = char(Kind & 0xFF);
    R[1] = char(Kind >> 8);
    R.replace(8, Value.size(), Value);
    return R;
}

// Every integer kind and bool is stored as a DWord, low byte first. Int16 -2 is sign-extended to
// fe ff ff ff, and Int64 0x100000005 keeps only its low 32 bits, 05 00 00 00. Currency 15000 is
// written as eight bytes, 98 3a then zeros. A string under btExpandString is still stored as
// String, while a float under it becomes ExpandString text "1.5". Entries with nullopt must leave
// no value behind.
const WriteCase RegistryEnhancedWriteCases[] = {
    WriteCase{"Int16", QVariant::fromValue<short>(-2), btNone, RegistryType::DWord, QByteArray::fromHex("feffffff")},
    WriteCase{"Int32", QVariant(0x01020304), btNone, RegistryType::DWord, QByteArray::fromHex("04030201")},
    WriteCase{"Int8", QVariant::fromValue<signed char>(-1), btNone, RegistryType::DWord,
              QByteArray::fromHex("ffffffff")},
    WriteCase{"UInt8", QVariant::fromValue<uchar>(200), btNone, RegistryType::DWord, QByteArray::fromHex("c8000000")},
    WriteCase{"UInt16", QVariant::fromValue<ushort>(65535), btNone, RegistryType::DWord,
              QByteArray::fromHex("ffff0000")},
    WriteCase{"UInt32", QVariant::fromValue<uint>(0xFFFFFFFFu), btNone, RegistryType::DWord,
              QByteArray::fromHex("ffffffff")},
    WriteCase{"Int64", QVariant::fromValue<qlonglong>(0x100000005LL), btNone, RegistryType::DWord,
              QByteArray::fromHex("05000000")},
    WriteCase{"BoolTrue", QVariant(true), btNone, RegistryType::DWord, QByteArray::fromHex("01000000")},
    WriteCase{"BoolFalse", QVariant(false), btNone, RegistryType::DWord, QByteArray::fromHex("00000000")},
    WriteCase{"Double", QVariant(1.5), btNone, RegistryType::Binary, QByteArray::fromHex("000000000000f83f")},
    WriteCase{"Currency", QVariant::fromValue(TQelCurrency{15000}), btNone, RegistryType::Binary,
              QByteArray::fromHex("983a000000000000")},
    WriteCase{"DateTime", QVariant(QDateTime(QDate(1899, 12, 31), QTime(12, 0))), btNone, RegistryType::Binary,
              QByteArray::fromHex("000000000000f83f")},
    WriteCase{"String", QVariant(QStringLiteral("C:\\é")), btNone, RegistryType::String,
              Utf16z(QStringLiteral("C:\\é"))},
    WriteCase{"ByteString", QVariant(QByteArray("abc")), btNone, RegistryType::String, Utf16z(QStringLiteral("abc"))},
    WriteCase{"StringUnderExpand", QVariant(QStringLiteral("%X%")), btExpandString, RegistryType::String,
              Utf16z(QStringLiteral("%X%"))},
    WriteCase{"FloatUnderNone", QVariant(1.5f), btNone, std::nullopt, {}},
    WriteCase{"EmptyUnderNone", QVariant(), btNone, std::nullopt, {}},
    WriteCase{"FloatUnderEncrypt", QVariant(1.5f), btEncryptString, std::nullopt, {}},
    WriteCase{"FloatUnderExpand", QVariant(1.5f), btExpandString, RegistryType::ExpandString,
              Utf16z(QStringLiteral("1.5"))},
    WriteCase{"UInt64UnderExpand", QVariant::fromValue<qulonglong>(18446744073709551615ULL), btExpandString,
              RegistryType::ExpandString, Utf16z(QStringLiteral("18446744073709551615"))},
    WriteCase{"EmptyUnderExpand", QVariant(), btExpandString, RegistryType::ExpandString, Utf16z(QString())},
    WriteCase{"ListUnderExpand", QVariant(QVariantList{1, 2}), btExpandString, std::nullopt, {}},
    WriteCase{"FloatUnder32BitMax", QVariant(1.5f), btBinary32BitMax, RegistryType::Binary,
              QByteArray::fromHex("04000000")},
    WriteCase{"FloatUnder32BitMin", QVariant(1.5f), btBinary32BitMin, RegistryType::Binary,
              Record(4, QByteArray::fromHex("0000c03f"))},
    WriteCase{"UInt64Under32BitMin", QVariant::fromValue<qulonglong>(0x0102030405060708ULL), btBinary32BitMin,
              RegistryType::Binary, Record(21, QByteArray::fromHex("0807060504030201"))},
    WriteCase{"ListUnder32BitMin", QVariant(QVariantList{1}), btBinary32BitMin, RegistryType::Binary, Record(0x200C)},
};

// A single fixture runs all rows, so it starts each row from an empty Software tree. Without that
// reset, a value left by an earlier row would make a later "nothing written" row fail.
TEST_F(RegistryEnhanced, SetValueStoresEachKind)
{
    for (const WriteCase& C : RegistryEnhancedWriteCases) {
        SCOPED_TRACE(C.Name);
        Store().DeleteKey(QStringLiteral("Software"));
        Reg.SetBinaryType(C.Type);
        Reg.SetValue(QStringLiteral("Options\\V"), C.Value);
        const auto Value = Stored(Base + "\\Options", QStringLiteral("V"));
        // The key must exist even for rows that store nothing, so SetValue creates the key before
        // it decides whether it can encode the value.
        EXPECT_TRUE(Store().KeyExists(Base + "\\Options"));
        if (!C.StoredType) {
            EXPECT_FALSE(Value.has_value());
            continue;
        }
        ASSERT_TRUE(Value.has_value());
        EXPECT_EQ(Value->Type, *C.StoredType);
        EXPECT_EQ(Value->Data.toHex(), C.Data.toHex());
    }
}

// The first call, with exceptions off, must return quietly. The same float under btEncryptString
// stays silent even with exceptions on, although the write table shows it stores nothing.
TEST_F(RegistryEnhanced, UnknownKindRaisesOnlyWhenAsked)
{
    Reg.SetValue(QStringLiteral("F"), QVariant(1.5f));
    Reg.SetRaiseExceptions(true);
    try {
        Reg.SetValue(QStringLiteral("F"), QVariant(1.5f));
        FAIL() << "no exception";
    } catch (const ERegistryEnhanced& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Unknown data type."));
    }
    Reg.SetBinaryType(btEncryptString);
    EXPECT_NO_THROW(Reg.SetValue(QStringLiteral("F"), QVariant(1.5f)));
}

// The values are planted straight into the store so that each stored type is read back exactly as
// written.
TEST_F(RegistryEnhanced, GetValueByStoredType)
{
    QByteArray Big(3000, '\x01');
    Put(Base, TRegistryValue::FromString("s", "text"));
    Put(Base, TRegistryValue::FromString("e", "%PATH%", RegistryType::ExpandString));
    Put(Base, TRegistryValue::FromDWord("d", 0xFFFFFFFEu));
    Put(Base, TRegistryValue::FromBinary("b4", QByteArray::fromHex("aabbccdd")));
    Put(Base, TRegistryValue::FromBinary("b1", QByteArray::fromHex("11")));
    Put(Base, TRegistryValue::FromBinary("big", Big));
    Put(Base, Typed("m", RegistryType::MultiString, QByteArray("a\0\0\0\0\0", 6)));

    EXPECT_EQ(Reg.GetValue("s"), QVariant(QStringLiteral("text")));
    EXPECT_EQ(Reg.GetValue("e"), QVariant(QStringLiteral("%PATH%")));
    // The DWord 0xFFFFFFFE comes back as signed qint32 -2, not as an unsigned number.
    EXPECT_EQ(Reg.GetValue("d"), QVariant(qint32(-2)));
    EXPECT_FALSE(Reg.GetValue("b4").isValid());
    EXPECT_FALSE(Reg.GetValue("m").isValid());
    EXPECT_FALSE(Reg.GetValue("missing").isValid());

    // Bytes beyond a shorter value come from what the read buffer held before.
    EXPECT_EQ(Reg.GetTypedValue("b4", btBinary32BitMax), QVariant(qint32(0xDDCCBBAA)));
    // The single stored byte 0x11 replaces only the low byte of the previous read. The upper bytes
    // BB CC DD are left over from b4.
    EXPECT_EQ(Reg.GetTypedValue("b1", btBinary32BitMax), QVariant(qint32(0xDDCCBB11)));
    EXPECT_EQ(Reg.GetTypedValue("b4", btBinary32BitMin), QVariant::fromValue<uchar>(0xAA));
    // A typed read must put the binary type back to btNone afterwards, so the next plain GetValue
    // is unaffected.
    EXPECT_EQ(Reg.BinaryType(), btNone);
    // A value longer than the read buffer is cut to it.
    EXPECT_EQ(Reg.GetValueDefault("big", 0), QVariant(qint32(2048)));

    Reg.SetRaiseExceptions(true);
    EXPECT_FALSE(Reg.GetValue("missing").isValid());
    // A missing value stays an invalid QVariant even when raising is on. An unsupported stored
    // type such as MultiString throws instead.
    EXPECT_THROW(Reg.GetValue("m"), ERegistryEnhanced);
}

TEST_F(RegistryEnhanced, GetValueDefaultFallsBackToTheDefault)
{
    Reg.SetValue(QStringLiteral("Options\\UseProxyServer"), true);
    EXPECT_EQ(Reg.GetValueDefault(QStringLiteral("Options\\UseProxyServer"), false), QVariant(qint32(1)));
    Reg.SetValue(QStringLiteral("Options\\Ratio"), 2.5);
    // A double written under btNone is stored as eight binary bytes, and this default-taking read
    // yields qint32 8 for it, not 2.5.
    EXPECT_EQ(Reg.GetValueDefault(QStringLiteral("Options\\Ratio"), 0), QVariant(qint32(8)));
    EXPECT_EQ(Reg.GetValueDefault(QStringLiteral("Missing\\X"), QStringLiteral("d")), QVariant(QStringLiteral("d")));
    EXPECT_EQ(Reg.GetValueDefault(QStringLiteral("Options\\X"), 10), QVariant(10));
    Put(Base + "\\Options", Typed("Multi", RegistryType::MultiString, QByteArray("a\0\0\0\0\0", 6)));
    // With raising off, a stored type that cannot be read falls back to the given default, just as
    // a missing value does.
    EXPECT_EQ(Reg.GetValueDefault(QStringLiteral("Options\\Multi"), 3), QVariant(3));
    // A stored text that cannot be unscrambled gives the default.
    Reg.SetValue(QStringLiteral("Plain"), QStringLiteral("zz"));
    EXPECT_EQ(Reg.GetTypedValueDefault(QStringLiteral("Plain"), QStringLiteral("d"), btEncryptString),
              QVariant(QStringLiteral("d")));
    Reg.SetRaiseExceptions(true);
    try {
        Reg.GetValueDefault(QStringLiteral("Options\\Multi"), 3);
        FAIL() << "no exception";
    } catch (const ERegistryEnhanced& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Unknown data type."));
    }

    // With no key selected, the result is invalid rather than the default 10.
    Reg.SetKey(QString());
    EXPECT_FALSE(Reg.GetValueDefault(QStringLiteral("Options\\X"), 10).isValid());
}

// Writes, reads and deletes need a selected key and touch nothing without one. The value under
// Software is therefore planted directly to show that GetValue still ignores it.
TEST_F(RegistryEnhanced, OperationsDoNothingWithoutAKey)
{
    Reg.SetKey(QString());
    Reg.SetValue(QStringLiteral("Software\\V"), 1);
    EXPECT_FALSE(Store().KeyExists(QStringLiteral("Software")));
    Put(QStringLiteral("Software"), TRegistryValue::FromDWord("V", 1));
    EXPECT_FALSE(Reg.GetValue(QStringLiteral("Software\\V")).isValid());
    EXPECT_FALSE(Reg.DeleteValue(QStringLiteral("Software\\V")));
    EXPECT_FALSE(Reg.DeleteKey(QStringLiteral("Software")));
    // Existence and enumeration work from the root key.
    EXPECT_TRUE(Reg.KeyExists(QStringLiteral("Software")));
    EXPECT_TRUE(Reg.ValueExists(QStringLiteral("Software\\V")));
    EXPECT_EQ(Reg.CountValueNames(QStringLiteral("Software")), 1);
    // The check is only for at least one subkey, since other keys may sit at the root of the
    // store.
    EXPECT_GE(Reg.CountSubKeys(QString()), 1);
}

// Both the typed write and the typed read reset the binary type to btNone, even when it was set to
// something else beforehand.
TEST_F(RegistryEnhanced, TypedOperationsResetTheBinaryType)
{
    Reg.SetBinaryType(btBinary32BitMax);
    Reg.SetTypedValue(QStringLiteral("S"), QStringLiteral("x"), btExpandString);
    EXPECT_EQ(Reg.BinaryType(), btNone);
    EXPECT_EQ(Stored(Base, "S")->Type, RegistryType::String);
    Reg.SetBinaryType(btBinary32BitMin);
    Reg.GetTypedValueDefault(QStringLiteral("S"), 0, btEncryptString);
    EXPECT_EQ(Reg.BinaryType(), btNone);
}

TEST_F(RegistryEnhanced, Scrambler)
{
    Reg.SetEncryptionParameters(QStringLiteral("K"), 0);
    // With seed 0, "A" becomes "000A": a two-digit prefix followed by two hex digits per
    // character. Unscramble rejects an empty payload, non-hex digits ("00GG") and an odd length
    // ("000") by throwing EQelConvertError.
    EXPECT_EQ(Reg.Scramble(QStringLiteral("A")), QStringLiteral("000A"));
    EXPECT_EQ(Reg.Unscramble(QStringLiteral("000A")), QStringLiteral("A"));
    EXPECT_THROW(Reg.Unscramble(Reg.Scramble(QString())), EQelConvertError);
    EXPECT_THROW(Reg.Unscramble(QStringLiteral("00GG")), EQelConvertError);
    EXPECT_THROW(Reg.Unscramble(QStringLiteral("000")), EQelConvertError);

    QString Every;
    // Characters 1 to 254 are used so that each one fits in two hex digits. This is why the stored
    // length is checked as 2 + 2 × 254.
    for (char16_t C = 1; C <= 254; ++C)
        Every += QChar(C);
    Reg.SetEncryptionParameters(QStringLiteral("a longer key ÿ"), 200);
    Reg.SetTypedValue(QStringLiteral("Secret"), Every, btEncryptString);
    const QString StoredText = Stored(Base, "Secret")->AsString();
    EXPECT_EQ(StoredText.size(), 2 + 2 * Every.size());
    // The prefix is the seed 200 written as two hex digits, C8.
    EXPECT_TRUE(StoredText.startsWith(QStringLiteral("C8")));
    EXPECT_EQ(Reg.GetTypedValue(QStringLiteral("Secret"), btEncryptString), QVariant(Every));

    // Without a base key the text still round-trips.
    Reg.SetEncryptionParameters(QString(), 7);
    EXPECT_EQ(Reg.Unscramble(Reg.Scramble(QStringLiteral("plain"))), QStringLiteral("plain"));
}

TEST_F(RegistryEnhanced, EnumerationKeepsOrderAndLeavesListOnMissingKey)
{
    // The names are inserted out of alphabetical order on purpose, to show that enumeration
    // returns insertion order rather than sorted order.
    for (const char* Name : {"zeta", "alpha", "mid"})
        Reg.SetValue(QStringLiteral("List\\") + QLatin1String(Name), 1);
    Reg.SetValue(QStringLiteral("List\\Sub2\\x"), 1);
    Reg.SetValue(QStringLiteral("List\\Sub1\\x"), 1);
    // The list is filled in beforehand to show that a successful enumeration replaces its
    // contents, dropping "old".
    QStringList Names{QStringLiteral("old")};
    Reg.GetValueNames(QStringLiteral("List"), Names);
    EXPECT_EQ(Names, (QStringList{"zeta", "alpha", "mid"}));
    Reg.GetSubKeys(QStringLiteral("List\\"), Names);
    EXPECT_EQ(Names, (QStringList{"Sub2", "Sub1"}));
    // For a missing key, the previous contents of Names stay as they were, so callers must not
    // assume the list was cleared.
    Reg.GetSubKeys(QStringLiteral("Missing"), Names);
    EXPECT_EQ(Names, (QStringList{"Sub2", "Sub1"}));
    EXPECT_EQ(Reg.CountValueNames(QStringLiteral("List")), 3);
    EXPECT_EQ(Reg.CountSubKeys(QStringLiteral("Missing")), 0);
}

TEST_F(RegistryEnhanced, DeleteKeysAndValues)
{
    Reg.SetValue(QStringLiteral("A\\B\\C\\v"), 1);
    Reg.SetValue(QStringLiteral("Keep"), 1);
    // An empty name and a lone backslash both normalise to the root and are refused, so a caller
    // cannot wipe the selected key's parent this way.
    EXPECT_FALSE(Reg.DeleteKey(QString()));
    EXPECT_FALSE(Reg.DeleteKey(QStringLiteral("\\")));
    EXPECT_TRUE(Reg.DeleteKey(QStringLiteral("A\\B")));
    EXPECT_FALSE(Reg.KeyExists(QStringLiteral("A\\B\\C")));
    EXPECT_TRUE(Reg.KeyExists(QStringLiteral("A")));
    // Deleting a key removes its whole subtree but not its parent. A second delete of the same key
    // reports false.
    EXPECT_FALSE(Reg.DeleteKey(QStringLiteral("A\\B")));
    // A name starting with a backslash is taken from the root key.
    Put(QStringLiteral("\\Other\\Key"), TRegistryValue::FromDWord("v", 1));
    EXPECT_TRUE(Reg.DeleteKey(QStringLiteral("\\Other")));
    EXPECT_FALSE(Store().KeyExists(QStringLiteral("Other")));
    EXPECT_TRUE(Reg.DeleteValue(QStringLiteral("Keep")));
    EXPECT_FALSE(Reg.DeleteValue(QStringLiteral("Keep")));
    EXPECT_FALSE(Reg.DeleteValue(QStringLiteral("Nowhere\\Keep")));
    Reg.SetKey(QStringLiteral("Software\\Missing"));
    // Once a missing key is selected, even a name that exists under the old key reports false.
    EXPECT_FALSE(Reg.DeleteKey(QStringLiteral("A")));
}

TEST_F(RegistryEnhanced, CopyAndRenameKeys)
{
    Reg.SetValue(QStringLiteral("Old\\v"), 1);
    Reg.SetValue(QStringLiteral("Old\\Sub\\w"), QStringLiteral("x"));
    Reg.SetValue(QStringLiteral("Taken\\t"), 2);
    // A copy onto an existing key fails without merging anything into it, and a rename onto it
    // fails while leaving the source in place.
    EXPECT_FALSE(Reg.CopyKey(QStringLiteral("Old"), QStringLiteral("Taken")));
    EXPECT_FALSE(Reg.ValueExists(QStringLiteral("Taken\\v")));
    EXPECT_FALSE(Reg.RenameKey(QStringLiteral("Old"), QStringLiteral("Taken")));
    EXPECT_TRUE(Reg.KeyExists(QStringLiteral("Old")));
    EXPECT_FALSE(Reg.CopyKey(QStringLiteral("Missing"), QStringLiteral("New")));

    EXPECT_TRUE(Reg.CopyKey(QStringLiteral("Old"), QStringLiteral("Copy")));
    EXPECT_EQ(Reg.GetValue(QStringLiteral("Copy\\Sub\\w")), QVariant(QStringLiteral("x")));
    EXPECT_TRUE(Reg.KeyExists(QStringLiteral("Old")));
    // Moving a key below itself would lose it.
    EXPECT_FALSE(Reg.RenameKey(QStringLiteral("Old"), QStringLiteral("Old\\Inner")));
    // After the refused move below itself, the source key and its values must still be intact.
    EXPECT_TRUE(Reg.ValueExists(QStringLiteral("Old\\v")));
    EXPECT_TRUE(Reg.RenameKey(QStringLiteral("Old"), QStringLiteral("Moved")));
    EXPECT_FALSE(Reg.KeyExists(QStringLiteral("Old")));
    EXPECT_EQ(Reg.GetValue(QStringLiteral("Moved\\v")), QVariant(qint32(1)));
}

TEST_F(RegistryEnhanced, CopyAndRenameValues)
{
    Reg.SetValue(QStringLiteral("K\\a"), QStringLiteral("A"));
    Reg.SetValue(QStringLiteral("K\\b"), 2);
    Reg.SetValue(QStringLiteral("K\\bin"), 2.0);
    Put(Base + "\\K", TRegistryValue::FromString("exp", "%X%", RegistryType::ExpandString));

    // A rename onto an existing value name fails. A target in another key moves the value across
    // keys and creates that key.
    EXPECT_FALSE(Reg.RenameValue(QStringLiteral("K\\a"), QStringLiteral("K\\b")));
    EXPECT_TRUE(Reg.RenameValue(QStringLiteral("K\\a"), QStringLiteral("K\\c")));
    EXPECT_FALSE(Reg.ValueExists(QStringLiteral("K\\a")));
    EXPECT_EQ(Reg.GetValue(QStringLiteral("K\\c")), QVariant(QStringLiteral("A")));

    EXPECT_TRUE(Reg.RenameValue(QStringLiteral("K\\c"), QStringLiteral("Other\\c")));
    EXPECT_FALSE(Reg.ValueExists(QStringLiteral("K\\c")));
    EXPECT_EQ(Reg.GetValue(QStringLiteral("Other\\c")), QVariant(QStringLiteral("A")));

    EXPECT_TRUE(Reg.CopyValue(QStringLiteral("K\\exp"), QStringLiteral("New\\exp2")));
    // Copying keeps the stored ExpandString type rather than rewriting the value as a plain
    // String.
    EXPECT_EQ(Stored(Base + "\\New", "exp2")->Type, RegistryType::ExpandString);
    EXPECT_TRUE(Reg.CopyValue(QStringLiteral("K\\b"), QStringLiteral("K\\b2")));
    EXPECT_EQ(Reg.GetValue(QStringLiteral("K\\b2")), QVariant(qint32(2)));
    // A binary value holding a double cannot be copied. This fails quietly and throws once raising
    // is on.
    EXPECT_FALSE(Reg.CopyValue(QStringLiteral("K\\bin"), QStringLiteral("K\\bin2")));
    EXPECT_FALSE(Reg.CopyValue(QStringLiteral("Missing\\x"), QStringLiteral("K\\x")));
    Reg.SetRaiseExceptions(true);
    EXPECT_THROW(Reg.CopyValue(QStringLiteral("K\\bin"), QStringLiteral("K\\bin2")), ERegistryEnhanced);
}

struct SearchCase {
    const char* Name;
    QString SubKey;
    QString Text;
    TSearchOption Option;
    bool Recursive;
    QStringList Expected;
};

// Results are full store paths. Keys are listed parent before child and in creation order. Value
// matches list the value path. Only ASCII letters fold case ("HASH" finds HashCase, but "été"
// misses "ÉTÉ"), and a DWord is matched as decimal text ("808" finds 8080).
const SearchCase RegistryEnhancedSearchCases[] = {
    SearchCase{"AllKeysParentFirst", "", "", opKey, true, {"\\Options", "\\Options\\Deep", "\\HashTypes"}},
    SearchCase{"KeysNotRecursive", "", "", opKey, false, {"\\Options", "\\HashTypes"}},
    // Only value names count, not the name of the key HashTypes.
    SearchCase{"ValueNameFoldsAsciiCase", "", "HASH", opValue, true, {"\\Options\\HashCase"}},
    SearchCase{"DataAsText", "", "proxy", opData, true, {"\\Options\\ProxyAddress"}},
    SearchCase{"DwordInDecimal", "", "808", opData, true, {"\\Options\\Deep\\Port"}},
    SearchCase{"NameOrData", "", "1", opValueData, true, {"\\Version", "\\Options\\HashCase", "\\HashTypes\\MD5"}},
    SearchCase{"OnlyAsciiFolds", "", "été", opData, true, {}},
    SearchCase{"EveryValueOfOneKey",
               "Options",
               "",
               opValue,
               false,
               {"\\Options\\HashCase", "\\Options\\ProxyAddress", "\\Options\\Accent"}},
    SearchCase{"MissingKey", "Nothing", "", opKey, true, {}},
};

TEST_F(RegistryEnhanced, SearchFindsEntries)
{
    Reg.SetValue(QStringLiteral("Options\\HashCase"), 1);
    Reg.SetValue(QStringLiteral("Options\\ProxyAddress"), QStringLiteral("Proxy.Example"));
    Reg.SetValue(QStringLiteral("Options\\Accent"), QStringLiteral("ÉTÉ"));
    Reg.SetValue(QStringLiteral("Options\\Deep\\Port"), 8080);
    Reg.SetValue(QStringLiteral("HashTypes\\MD5"), 1);
    Reg.SetValue(QStringLiteral("Version"), QStringLiteral("1.0"));
    for (const SearchCase& Row : RegistryEnhancedSearchCases) {
        SCOPED_TRACE(Row.Name);
        // Each search replaces EntriesFound, so rows do not accumulate. A missing start key yields
        // an empty list.
        Reg.Search(Row.SubKey, Row.Text, Row.Option, Row.Recursive);
        QStringList Expected;
        for (const QString& E : Row.Expected)
            Expected << Base + E;
        EXPECT_EQ(Reg.EntriesFound(), Expected);
    }
}

// The language setting is shared: setting French on Reg changes the message that Other throws, and
// the static accessors return the French text too.
TEST_F(RegistryEnhanced, MessagesAreSharedByAllInstances)
{
    TQelRegistryEnhanced Other(Stores);
    Other.SetKey(Reg.Key());
    Other.SetRaiseExceptions(true);
    Reg.SetLangType(ltFrench);
    EXPECT_EQ(TQelRegistryEnhanced::CantOpenFileMessage(), QStringLiteral("Impossible d'ouvrir le fichier."));
    try {
        Other.SetValue(QStringLiteral("F"), QVariant(1.5f));
        FAIL() << "no exception";
    } catch (const ERegistryEnhanced& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Type de donnée inconnu."));
    }
    // Constructing an instance resets the shared texts to English, affecting every existing
    // instance as well.
    TQelRegistryEnhanced Third(Stores); // every new instance starts the texts in English again
    EXPECT_EQ(TQelRegistryEnhanced::UnknownDataTypeMessage(), QStringLiteral("Unknown data type."));
    EXPECT_EQ(TQelRegistryEnhanced::CantOpenFileMessage(), QStringLiteral("Can't open file."));
}

TEST_F(RegistryEnhanced, ReadOnlyAccessCannotWrite)
{
    Reg.SetValue(QStringLiteral("V"), 1);
    Reg.SetAccess(kRead);
    EXPECT_EQ(Reg.GetValue(QStringLiteral("V")), QVariant(qint32(1)));
    // Under read-only access, a write neither throws nor changes the stored value. Both deletes
    // report false.
    EXPECT_NO_THROW(Reg.SetValue(QStringLiteral("V"), 2));
    EXPECT_EQ(Reg.GetValue(QStringLiteral("V")), QVariant(qint32(1)));
    EXPECT_FALSE(Reg.DeleteValue(QStringLiteral("V")));
    EXPECT_FALSE(Reg.DeleteKey(QStringLiteral("X")));
}

// The text with quotes and backslashes checks that the file format escapes them and reads them
// back unchanged.
TEST_F(RegistryEnhanced, SettingsSurviveAFreshStore)
{
    Reg.SetValue(QStringLiteral("Options\\RememberLastOpenedFile"), true);
    Reg.SetValue(QStringLiteral("Options\\FileSizeWarningThresold"), 10);
    Reg.SetValue(QStringLiteral("Options\\ProxyAddress"), QStringLiteral("proxy \"corp\"\\x"));
    Reg.SetValue(QStringLiteral("LastOpenedFile"), QStringLiteral("/home/u/setup.exe"));
    // A second store on the same folder reads the file afresh, as a new process would.
    TRegistryStore Fresh(Dir.path(), TRegistryHive::CurrentUser);
    EXPECT_EQ(Fresh.ReadValue(Base + "\\Options", "ProxyAddress")->AsString(), QStringLiteral("proxy \"corp\"\\x"));
    EXPECT_EQ(Fresh.ReadValue(Base + "\\Options", "RememberLastOpenedFile")->AsDWord(), 1u);
    EXPECT_EQ(Fresh.ReadValue(Base, "LastOpenedFile")->AsString(), QStringLiteral("/home/u/setup.exe"));
}

TEST_F(RegistryEnhanced, OtherRootKeysAreOtherFiles)
{
    // Switching the root key sends writes to the LocalMachine store, which is a separate file, and
    // the current-user store stays untouched.
    Reg.SetRootKey(hkLocalMachine);
    Reg.SetValue(QStringLiteral("V"), 1);
    EXPECT_TRUE(Stores.ForHive(TRegistryHive::LocalMachine).KeyExists(Base));
    EXPECT_FALSE(Store().KeyExists(Base));
    // SetUp clears only the current-user hive, so this test removes what it wrote to LocalMachine
    // itself.
    Stores.ForHive(TRegistryHive::LocalMachine).DeleteKey(QStringLiteral("Software"));
}

} // namespace
