// The settings store: every value type round-trips, concurrent writers and kills lose nothing,
// damaged files are kept aside.
#include "RegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// All stores here use the current-user hive, whose file is HKEY_CURRENT_USER.reg in the store's
// folder, as File() and AsideFiles expect.
const auto Hive = TRegistryHive::CurrentUser;

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray ReadAll(const QString& FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// The ASSERT here only returns from this helper; the calling test carries on, with the failure
// recorded.
void WriteAll(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Bytes);
}

// Directories are listed as well as files, because a directory standing at the store's file name
// is also moved aside.
QStringList AsideFiles(const QString& Dir)
{
    return QDir(Dir).entryList({QStringLiteral("HKEY_CURRENT_USER.reg.corrupt-*")},
                               QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

// What a piece of code writes to stderr (the file descriptor, as the store writes to it).
QByteArray CaptureStderr(const std::function<void()>& Code)
{
    // The temporary folder is removed only when this function returns, after the captured file has
    // been read back.
    QTemporaryDir Dir;
    const QByteArray Name = QFile::encodeName(Dir.filePath(QStringLiteral("stderr.txt")));
    // Buffered stdio output is flushed before fd 2 is redirected so that earlier text stays out of
    // the capture, and flushed again afterwards so the code's own buffered output lands in the
    // file before fd 2 is restored from the saved copy.
    std::fflush(stderr);
    const int Saved = ::dup(2);
    const int Fd = ::open(Name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(Fd, 2);
    ::close(Fd);
    Code();
    std::fflush(stderr);
    ::dup2(Saved, 2);
    ::close(Saved);
    return ReadAll(QString::fromLocal8Bit(Name));
}

// Each test gets a fresh, empty folder, removed when the test ends.
class RegistryStoreTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString File() const { return Dir.filePath(QStringLiteral("HKEY_CURRENT_USER.reg")); }
};

TEST_F(RegistryStoreTest, EveryValueTypeSurvivesAReopenInOrder)
{
    const QString Awkward = QStringLiteral("q\"uo\"te \\back\\slash\\ \"=\" tab\tcr\rlf\n end ") + QChar(0xD800) +
                            QStringLiteral(" lone, pair ") + QString::fromUcs4(U"\U0001F600") +
                            QStringLiteral(" é ü \\u0041");
    // A string-typed value whose data is 3 bytes, an odd length; like the one-byte dword, the
    // unknown type 0x12345 and the value with only a name, it must come back byte for byte.
    TRegistryValue OddString;
    OddString.Name = QStringLiteral("odd string");
    OddString.Type = RegistryType::String;
    OddString.Data = QByteArray("\x41\x00\x42", 3);
    TRegistryValue ShortDWord;
    ShortDWord.Name = QStringLiteral("short dword");
    ShortDWord.Type = RegistryType::DWord;
    ShortDWord.Data = QByteArray("\x07", 1);
    TRegistryValue Other;
    Other.Name = QStringLiteral("type 0x12345");
    Other.Type = 0x12345;
    Other.Data = QByteArray::fromHex("00ff10");
    TRegistryValue NoneType;
    NoneType.Name = QStringLiteral("none");
    // Sixty bytes, each i*7 cut to a char: for example, i = 40 gives 280, which is stored as 24.
    QByteArray Sixty;
    for (int i = 0; i < 60; ++i)
        Sixty.append(char(i * 7));
    TRegistryValue Multi =
        TRegistryValue::FromString(QStringLiteral("multi"), QStringLiteral("a"), RegistryType::MultiString);
    // Raw bytes are appended after what FromString produced, so the stored data is not just what
    // FromString alone would give.
    Multi.Data += QByteArray("b\0\0\0\0\0", 6);
    TRegistryValue QWord;
    QWord.Name = QStringLiteral("qword");
    QWord.Type = RegistryType::QWord;
    QWord.Data = QByteArray::fromHex("0102030405060708");

    // The default value, which has an empty name, comes first, and ReadTree must give the values
    // back in this same order.
    const QList<TRegistryValue> Values = {
        TRegistryValue::FromString(QString(), QStringLiteral("the default value")),
        TRegistryValue::FromString(Awkward, Awkward),
        TRegistryValue::FromString(QStringLiteral("empty"), QString()),
        TRegistryValue::FromString(QStringLiteral("expand"), QStringLiteral("%HOME%\\x"), RegistryType::ExpandString),
        TRegistryValue::FromDWord(QStringLiteral("dword"), 0xFEDCBA98u),
        TRegistryValue::FromBinary(QStringLiteral("binary 60"), Sixty),
        TRegistryValue::FromBinary(QStringLiteral("binary empty"), QByteArray()),
        Multi,
        QWord,
        OddString,
        ShortDWord,
        Other,
        NoneType,
    };
    // The names are not in sorted order, so the subkeys must keep the order they were created in;
    // brackets, spaces at either end, and non-ASCII letters all have to survive the section
    // headers.
    const QStringList KeyNames = {QStringLiteral("zeta"), QStringLiteral("Alpha ] [x]"), QStringLiteral(" spaced "),
                                  QStringLiteral("ünï")};
    {
        TRegistryStore Store(Dir.path(), Hive);
        // The leading backslash is accepted here, while the writes below name the same key without
        // it.
        ASSERT_TRUE(Store.CreateKey(QStringLiteral("\\Software\\Norvane\\Tessaly")));
        for (const TRegistryValue& V : Values)
            ASSERT_TRUE(Store.WriteValue(QStringLiteral("Software\\Norvane\\Tessaly"), V)) << V.Name.toStdString();
        for (const QString& Name : KeyNames)
            ASSERT_TRUE(
                Store.CreateKey(QStringLiteral("Software\\Norvane\\Tessaly\\") + Name + QStringLiteral("\\Deeper")));
    }
    // The first store was destroyed at the end of the block, so everything checked from here on
    // was read back from the file.
    TRegistryStore Reopened(Dir.path(), Hive);
    const auto Tree = Reopened.ReadTree(QStringLiteral("Software\\Norvane\\Tessaly"));
    ASSERT_TRUE(Tree.has_value());
    ASSERT_EQ(Tree->Values.size(), Values.size());
    for (qsizetype i = 0; i < Values.size(); ++i)
        EXPECT_TRUE(Tree->Values.at(i) == Values.at(i)) << "value " << i << " " << Values.at(i).Name.toStdString();
    EXPECT_EQ(Reopened.SubKeyNames(QStringLiteral("Software\\Norvane\\Tessaly")), KeyNames);
    EXPECT_TRUE(Reopened.KeyExists(QStringLiteral("Software\\Norvane\\Tessaly\\ünï\\Deeper")));
    EXPECT_TRUE(AsideFiles(Dir.path()).isEmpty());

    // Saving what was loaded gives the same text back.
    TRegistryKeyTree Root;
    // ReadTree's result is renamed to Software so that Serialize writes the same section names;
    // the bytes it produces must then equal the saved file exactly.
    Root.SubKeys.append(*Reopened.ReadTree(QStringLiteral("Software")));
    Root.SubKeys[0].Name = QStringLiteral("Software");
    EXPECT_EQ(TRegistryStore::Serialize(Hive, Root), ReadAll(File()));
}

TEST_F(RegistryStoreTest, FileFormatIsRegedit4Text)
{
    TRegistryStore Store(Dir.path(), Hive);
    ASSERT_TRUE(Store.CreateKey(QStringLiteral("Software\\A")));
    ASSERT_TRUE(Store.WriteValue(QStringLiteral("Software\\A"),
                                 TRegistryValue::FromString(QStringLiteral("s\\n"), QStringLiteral("C:\\x \"q\""))));
    ASSERT_TRUE(Store.WriteValue(QStringLiteral("Software\\A"), TRegistryValue::FromDWord(QString(), 0x1A)));
    ASSERT_TRUE(Store.WriteValue(
        QStringLiteral("Software\\A"),
        TRegistryValue::FromString(QStringLiteral("e"), QStringLiteral("A"), RegistryType::ExpandString)));
    // CRLF line ends; a blank line before each section; the parent section [Software] is written
    // even though it holds only a child; backslashes and quotes are escaped; the default value is
    // written as @; a dword is written as 8 uppercase hex digits; and the expand string is written
    // as hex(2) of its UTF-16LE bytes plus a terminator, so "A" becomes 41,00,00,00.
    EXPECT_EQ(ReadAll(File()), QByteArray("REGEDIT4\r\n"
                                          "\r\n[HKEY_CURRENT_USER\\Software]\r\n"
                                          "\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n"
                                          "\"s\\\\n\"=\"C:\\\\x \\\"q\\\"\"\r\n"
                                          "@=dword:0000001A\r\n"
                                          "\"e\"=hex(2):41,00,00,00\r\n"));
}

struct ParseCase {
    const char* Name;
    QByteArray File;
    QString Key;
    QList<TRegistryValue> Expected;
};

// Builds a value with an explicit type and hex data, without going through the From* helpers.
TRegistryValue Typed(const char* Name, quint32 Type, const char* Hex)
{
    TRegistryValue V;
    V.Name = QString::fromUtf8(Name);
    V.Type = Type;
    V.Data = QByteArray::fromHex(Hex);
    return V;
}

const ParseCase RegistryStoreParseCases[] = {
    ParseCase{"ExportStyleUnescapedQuotes",
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"a\"b\"=\"say \"hi\"\"\r\n\"p\"=\"C:\\\\dir\\\\\"\r\n",
              "K",
              {TRegistryValue::FromString("a\"b", "say \"hi\""), TRegistryValue::FromString("p", "C:\\dir\\")}},
    ParseCase{"LfCommentsBlankLinesAndSpaces",
              "\n; a comment\nREGEDIT4\n\n  [HKEY_CURRENT_USER\\K\\L]  \n  \"n\" = dword:ff \n@=\"d\"\n",
              "K\\L",
              {TRegistryValue::FromDWord("n", 255), TRegistryValue::FromString("", "d")}},
    ParseCase{"HexContinuationAndTypes",
              "REGEDIT4\r\n[HKEY_CURRENT_USER\\K]\r\n\"b\"=hex:01,02,\\\r\n  "
              "03,\\\r\n04\r\n\"q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
              "\"m\"=hex(7):61,00,00,00,00,00\r\n\"e\"=hex:\r\n\"t\"=hex(3):0a,\r\n",
              "K",
              {Typed("b", RegistryType::Binary, "01020304"), Typed("q", RegistryType::QWord, "0100000000000000"),
               Typed("m", RegistryType::MultiString, "610000000000"), Typed("e", RegistryType::Binary, ""),
               Typed("t", RegistryType::Binary, "0a")}},
    ParseCase{"LaterValueReplacesEarlier",
              "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"1\"\n\"w\"=\"x\"\n[HKEY_CURRENT_USER\\K]\n\"V\"=\"2\"\n",
              "K",
              {TRegistryValue::FromString("v", "2"), TRegistryValue::FromString("w", "x")}},
    ParseCase{"Utf8BomAndLatin1",
              "\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"\xC3\xA9\"=\"\xE2\x82\xAC\"\n",
              "K",
              {TRegistryValue::FromString(QStringLiteral("é"), QStringLiteral("€"))}},
    ParseCase{"Windows1252WhenNotUtf8",
              "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"\xE9\"=\"\x80\"\n",
              "K",
              {TRegistryValue::FromString(QStringLiteral("é"), QStringLiteral("€"))}},
    ParseCase{"RootValuesAndEmptyFile",
              "REGEDIT4\n[HKEY_CURRENT_USER]\n\"r\"=dword:1\n",
              "",
              {TRegistryValue::FromDWord("r", 1)}},
    ParseCase{"EmptyFileIsEmptyStore", "", "", {}},
};

// Each row gets its own folder; no aside file means the row loaded rather than being rejected.
TEST(RegistryStoreFile, HandWrittenFilesLoad)
{
    for (const ParseCase& Row : RegistryStoreParseCases) {
        SCOPED_TRACE(Row.Name);
        QTemporaryDir Dir;
        WriteAll(Dir.filePath(QStringLiteral("HKEY_CURRENT_USER.reg")), Row.File);
        TRegistryStore Store(Dir.path(), Hive);
        const auto Tree = Store.ReadTree(Row.Key);
        ASSERT_TRUE(Tree.has_value());
        EXPECT_TRUE(Tree->Values == Row.Expected);
        EXPECT_TRUE(AsideFiles(Dir.path()).isEmpty());
    }
}

struct CorruptCase {
    const char* Name;
    QByteArray File;
};

// The loop adds MaxKeyDepth + 1 levels of \k below the hive, one level past the limit.
QByteArray DeepFile()
{
    QByteArray Path = "HKEY_CURRENT_USER";
    for (int i = 0; i <= TRegistryStore::MaxKeyDepth; ++i)
        Path += "\\k";
    return "REGEDIT4\n[" + Path + "]\n";
}

// Among these, nine hex digits overflow a dword, USERS must not match the hive by prefix, =- is
// rejected rather than deleting the value, and the continuation has no next line.
const CorruptCase RegistryStoreCorruptCases[] = {
    CorruptCase{"NoHeader", "[HKEY_CURRENT_USER\\K]\n"},
    CorruptCase{"Binary", QByteArray("\x00\x01\x02REGEDIT4", 11)},
    CorruptCase{"ValueBeforeKey", "REGEDIT4\n\"a\"=\"b\"\n[HKEY_CURRENT_USER\\K]\n"},
    CorruptCase{"OtherHive", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n"},
    CorruptCase{"HiveNamePrefix", "REGEDIT4\n[HKEY_CURRENT_USERS\\K]\n"},
    CorruptCase{"UnclosedSection", "REGEDIT4\n[HKEY_CURRENT_USER\\K\n"},
    CorruptCase{"EmptyKeyName", "REGEDIT4\n[HKEY_CURRENT_USER\\K\\\\L]\n"},
    CorruptCase{"UnclosedName", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a=\"b\n"},
    CorruptCase{"UnclosedString", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"b\n"},
    CorruptCase{"BadDword", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=dword:123456789\n"},
    CorruptCase{"BadHexByte", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex:01,1g\n"},
    CorruptCase{"BadHexType", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex(zz):01\n"},
    CorruptCase{"ContinuationAtEnd", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=hex:01,\\"},
    CorruptCase{"DeleteSyntax", "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=-\n"},
    CorruptCase{"TooDeep", DeepFile()},
};

// A damaged file must leave the store empty but writable; the file is moved aside unchanged and
// the warning names it; the next write starts a new file, and reopening that good file moves
// nothing else aside.
TEST(RegistryStoreFile, UnparseableFilesAreKeptAsideAndNeverOverwritten)
{
    for (const CorruptCase& Row : RegistryStoreCorruptCases) {
        SCOPED_TRACE(Row.Name);
        QTemporaryDir Dir;
        const QString FileName = Dir.filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
        WriteAll(FileName, Row.File);
        // The store is opened inside the capture so that its load warning goes to the redirected
        // fd 2.
        const QByteArray Warning = CaptureStderr([&] {
            TRegistryStore Store(Dir.path(), Hive);
            EXPECT_FALSE(Store.KeyExists(QStringLiteral("K")));
            EXPECT_TRUE(Store.CreateKey(QStringLiteral("New")));
        });
        const QStringList Aside = AsideFiles(Dir.path());
        ASSERT_EQ(Aside.size(), 1);
        EXPECT_TRUE(Warning.contains("cannot be parsed")) << Warning.constData();
        EXPECT_TRUE(Warning.contains(Aside.first().toUtf8())) << Warning.constData();
        EXPECT_EQ(ReadAll(Dir.filePath(Aside.first())), Row.File);
        TRegistryStore Reopened(Dir.path(), Hive);
        EXPECT_TRUE(Reopened.KeyExists(QStringLiteral("New")));
        EXPECT_EQ(AsideFiles(Dir.path()).size(), 1);
    }
}

// Every truncation and many single-byte changes of a valid file: each either loads or is
// kept aside byte for byte; none crashes, hangs or is overwritten.
TEST_F(RegistryStoreTest, DamagedFilesLoadOrAreKeptAside)
{
    // The valid file is the one the store itself wrote, with escaped quotes, backslashes, a
    // newline, binary data and a nested key.
    QByteArray Valid;
    {
        TRegistryStore Store(Dir.path(), Hive);
        ASSERT_TRUE(Store.CreateKey(QStringLiteral("Software\\K\\Sub")));
        QByteArray Bytes;
        for (int i = 0; i < 40; ++i)
            Bytes.append(char(i));
        ASSERT_TRUE(
            Store.WriteValue(QStringLiteral("Software\\K"),
                             TRegistryValue::FromString(QStringLiteral("s \\\""), QStringLiteral("a\"b\\c\n"))));
        ASSERT_TRUE(Store.WriteValue(QStringLiteral("Software\\K"), TRegistryValue::FromDWord(QString(), 42)));
        ASSERT_TRUE(
            Store.WriteValue(QStringLiteral("Software\\K"), TRegistryValue::FromBinary(QStringLiteral("b"), Bytes)));
        ASSERT_TRUE(Store.WriteValue(
            QStringLiteral("Software\\K\\Sub"),
            TRegistryValue::FromString(QStringLiteral("e"), QStringLiteral("x"), RegistryType::ExpandString)));
        Valid = ReadAll(File());
    }
    // Every prefix of the file, plus seven replacement bytes at every third offset: a 300-byte
    // file, for instance, gives 300 + 100 × 7 = 1000 variants.
    QList<QByteArray> Variants;
    for (qsizetype n = 0; n < Valid.size(); ++n)
        Variants << Valid.left(n);
    for (qsizetype i = 0; i < Valid.size(); i += 3)
        for (char C : {'"', '\\', '[', '\n', '\xFF', '\0', '='}) {
            QByteArray Changed = Valid;
            Changed[i] = C;
            Variants << Changed;
        }
    for (const QByteArray& Bytes : Variants) {
        WriteAll(File(), Bytes);
        TRegistryStore Store(Dir.path(), Hive);
        // The result is ignored; the read is made so the file has been loaded before the folder is
        // checked.
        Store.KeyExists(QStringLiteral("Software\\K"));
        const QStringList Aside = AsideFiles(Dir.path());
        // When a file is rejected, it is moved whole, and since nothing was written no new file
        // takes its name; it is removed so the next variant again expects exactly one aside file.
        if (!Aside.isEmpty()) {
            ASSERT_EQ(Aside.size(), 1);
            ASSERT_EQ(ReadAll(Dir.filePath(Aside.first())), Bytes);
            QFile::remove(Dir.filePath(Aside.first()));
            ASSERT_FALSE(QFile::exists(File()));
        } else {
            // A file that loads is left byte for byte as it was; loading alone never rewrites it.
            ASSERT_EQ(ReadAll(File()), Bytes);
        }
    }
}

TEST_F(RegistryStoreTest, OversizedOrOddFilesAreKeptAside)
{
    {
        QFile Big(File());
        ASSERT_TRUE(Big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(Big.resize(TRegistryStore::MaxFileSize + 1)); // sparse: no disk used
    }
    {
        TRegistryStore Store(Dir.path(), Hive);
        EXPECT_FALSE(Store.KeyExists(QStringLiteral("K")));
        EXPECT_TRUE(Store.CreateKey(QStringLiteral("K")));
    }
    ASSERT_EQ(AsideFiles(Dir.path()).size(), 1);
    // The oversized file is moved aside at its full size, not truncated.
    EXPECT_EQ(QFileInfo(Dir.filePath(AsideFiles(Dir.path()).first())).size(), TRegistryStore::MaxFileSize + 1);
    for (const QString& Name : AsideFiles(Dir.path()))
        QFile::remove(Dir.filePath(Name));

    // The largest accepted file, nothing but line ends: loads without a line list in memory.
    WriteAll(File(), "REGEDIT4\n" + QByteArray(TRegistryStore::MaxFileSize - 9, '\n'));
    {
        TRegistryStore Store(Dir.path(), Hive);
        // The root key, named by the empty path, exists once the file has loaded.
        EXPECT_TRUE(Store.KeyExists(QString()));
        EXPECT_TRUE(AsideFiles(Dir.path()).isEmpty());
    }

    ASSERT_TRUE(QFile::remove(File()));
    // A directory where the file belongs is moved aside too, and a regular file is written in its
    // place.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("HKEY_CURRENT_USER.reg")));
    TRegistryStore Store(Dir.path(), Hive);
    EXPECT_TRUE(Store.CreateKey(QStringLiteral("K")));
    EXPECT_EQ(AsideFiles(Dir.path()).size(), 1);
    EXPECT_TRUE(QFileInfo(File()).isFile());
}

TEST_F(RegistryStoreTest, NamesIgnoreCaseAndKeepTheirSpelling)
{
    TRegistryStore Store(Dir.path(), Hive);
    ASSERT_TRUE(Store.CreateKey(QStringLiteral("Software\\HashTypes")));
    // Case differs, and backslashes are added at both ends, yet it still names the same key.
    EXPECT_TRUE(Store.KeyExists(QStringLiteral("\\SOFTWARE\\hashtypes\\")));
    ASSERT_TRUE(Store.WriteValue(QStringLiteral("software"), TRegistryValue::FromDWord(QStringLiteral("MD5"), 1)));
    // md5 replaces the MD5 written just before, since names ignore case, but the stored name keeps
    // its first spelling, MD5, and now holds 0.
    ASSERT_TRUE(Store.WriteValue(QStringLiteral("Software"), TRegistryValue::FromDWord(QStringLiteral("md5"), 0)));
    EXPECT_EQ(Store.ValueNames(QStringLiteral("Software")), QStringList{QStringLiteral("MD5")});
    EXPECT_EQ(Store.ReadValue(QStringLiteral("Software"), QStringLiteral("Md5"))->AsDWord(), 0u);
    // An empty path component (two backslashes in a row) and a line break are refused in key
    // names.
    EXPECT_FALSE(Store.CreateKey(QStringLiteral("Software\\\\Gap")));
    EXPECT_FALSE(Store.CreateKey(QStringLiteral("Software\\Line\nBreak")));
    EXPECT_FALSE(Store.KeyExists(QStringLiteral("Software\\\\HashTypes")));
}

TEST_F(RegistryStoreTest, DeleteRenameAndCopy)
{
    TRegistryStore Store(Dir.path(), Hive);
    ASSERT_TRUE(Store.CreateKey(QStringLiteral("A\\B\\C")));
    ASSERT_TRUE(Store.WriteValue(QStringLiteral("A\\B"), TRegistryValue::FromDWord(QStringLiteral("x"), 1)));
    ASSERT_TRUE(Store.WriteValue(QStringLiteral("A\\B"), TRegistryValue::FromDWord(QStringLiteral("y"), 2)));
    ASSERT_TRUE(Store.WriteValue(QStringLiteral("A\\B\\C"),
                                 TRegistryValue::FromString(QStringLiteral("s"), QStringLiteral("t"))));

    // Renaming x to Y fails because y already exists under a name that differs only in case;
    // renaming to z keeps x's position, so z is listed before y.
    EXPECT_FALSE(Store.RenameValue(QStringLiteral("A\\B"), QStringLiteral("x"), QStringLiteral("Y")));
    EXPECT_FALSE(Store.RenameValue(QStringLiteral("A\\B"), QStringLiteral("missing"), QStringLiteral("z")));
    EXPECT_TRUE(Store.RenameValue(QStringLiteral("A\\B"), QStringLiteral("x"), QStringLiteral("z")));
    EXPECT_EQ(Store.ValueNames(QStringLiteral("A\\B")), (QStringList{QStringLiteral("z"), QStringLiteral("y")}));

    // A copy into the key's own subtree copies what was there before the copy began.
    EXPECT_TRUE(Store.CopyKey(QStringLiteral("A\\B"), QStringLiteral("A\\B\\C\\Copy")));
    // The copy holds B's two values z and y, and one subkey C whose own copy is empty.
    const auto Copy = Store.ReadTree(QStringLiteral("A\\B\\C\\Copy"));
    ASSERT_TRUE(Copy.has_value());
    EXPECT_EQ(Copy->Values.size(), 2);
    ASSERT_EQ(Copy->SubKeys.size(), 1);
    EXPECT_TRUE(Copy->SubKeys.at(0).SubKeys.isEmpty());
    EXPECT_FALSE(Store.CopyKey(QStringLiteral("Missing"), QStringLiteral("Other")));

    // The root key cannot be deleted under either spelling; x is gone after the rename; deleting
    // a\b ignores case and removes C with it, while A stays.
    EXPECT_FALSE(Store.DeleteKey(QString()));
    EXPECT_FALSE(Store.DeleteKey(QStringLiteral("\\")));
    EXPECT_FALSE(Store.DeleteValue(QStringLiteral("A\\B"), QStringLiteral("x")));
    EXPECT_TRUE(Store.DeleteValue(QStringLiteral("A\\B"), QStringLiteral("z")));
    EXPECT_TRUE(Store.DeleteKey(QStringLiteral("a\\b")));
    EXPECT_FALSE(Store.KeyExists(QStringLiteral("A\\B\\C")));
    EXPECT_TRUE(Store.KeyExists(QStringLiteral("A")));
}

TEST_F(RegistryStoreTest, SecondInstanceSeesChangesAndLosesNoWrite)
{
    // Two stores on one folder behave like two processes: each reloads what the other saved.
    TRegistryStore First(Dir.path(), Hive);
    // The second store is opened before the first one writes anything, so each write it makes must
    // start from what the other saved; the writes alternate, giving 20 + 20 = 40 names.
    TRegistryStore Second(Dir.path(), Hive);
    ASSERT_TRUE(First.CreateKey(QStringLiteral("K")));
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(First.WriteValue(QStringLiteral("K"), TRegistryValue::FromDWord(QStringLiteral("a%1").arg(i), i)));
        ASSERT_TRUE(Second.WriteValue(QStringLiteral("K"), TRegistryValue::FromDWord(QStringLiteral("b%1").arg(i), i)));
    }
    EXPECT_EQ(First.ValueNames(QStringLiteral("K"))->size(), 40);
    EXPECT_EQ(Second.ValueNames(QStringLiteral("K"))->size(), 40);
    ASSERT_TRUE(Second.DeleteKey(QStringLiteral("K")));
    EXPECT_FALSE(First.KeyExists(QStringLiteral("K")));
}

TEST_F(RegistryStoreTest, KeyHandleHonoursAccessAndTypes)
{
    TRegistryStores Stores(Dir.path());
    TRegistryKey Key;
    // Passing false fails while the key does not exist; the same call passing true then succeeds
    // and leaves an open handle.
    EXPECT_FALSE(Key.Open(Stores.ForHive(Hive), QStringLiteral("Software\\Handle"), false));
    ASSERT_TRUE(Key.Open(Stores.ForHive(Hive), QStringLiteral("Software\\Handle"), true));
    EXPECT_TRUE(Key.WriteString(QStringLiteral("s"), QStringLiteral("text")));
    EXPECT_TRUE(Key.WriteInteger(QStringLiteral("i"), -5));
    EXPECT_EQ(Key.ReadString(QStringLiteral("s")), QStringLiteral("text"));
    EXPECT_EQ(Key.ReadInteger(QStringLiteral("i")), -5);
    // A missing value reads as an empty string, but as an integer it throws; a value of the other
    // type throws either way.
    EXPECT_EQ(Key.ReadString(QStringLiteral("missing")), QString());
    EXPECT_THROW(Key.ReadInteger(QStringLiteral("missing")), ERegistryStore);
    EXPECT_THROW(Key.ReadInteger(QStringLiteral("s")), ERegistryStore);
    EXPECT_THROW(Key.ReadString(QStringLiteral("i")), ERegistryStore);

    TRegistryKey ReadOnly;
    // Read access refuses writes and deletes by returning false, not by throwing; Write access
    // cannot see values, so ValueExists is false even for i.
    ASSERT_TRUE(ReadOnly.Open(Stores.ForHive(Hive), QStringLiteral("Software\\Handle"), false, TRegistryAccess::Read));
    EXPECT_FALSE(ReadOnly.WriteInteger(QStringLiteral("i"), 1));
    EXPECT_EQ(ReadOnly.ReadInteger(QStringLiteral("i")), -5);
    EXPECT_FALSE(ReadOnly.DeleteValue(QStringLiteral("i")));
    TRegistryKey WriteOnly;
    ASSERT_TRUE(
        WriteOnly.Open(Stores.ForHive(Hive), QStringLiteral("Software\\Handle"), false, TRegistryAccess::Write));
    EXPECT_FALSE(WriteOnly.ValueExists(QStringLiteral("i")));
    EXPECT_EQ(Stores.ForHive(Hive).FileName(), File());
}

TEST_F(RegistryStoreTest, StoresGiveOneSharedStorePerHiveInTheirFolder)
{
    // The folder is cleaned as text: sub/.. and the trailing slash drop out, leaving Dir.path().
    TRegistryStores Stores(Dir.path() + QStringLiteral("/sub/../"));
    EXPECT_EQ(Stores.Directory(), Dir.path());
    TRegistryStore& User = Stores.ForHive(Hive);
    EXPECT_EQ(&Stores.ForHive(Hive), &User); // everything handed these stores sees one copy
    EXPECT_EQ(User.FileName(), File());
    TRegistryStore& Machine = Stores.ForHive(TRegistryHive::LocalMachine);
    EXPECT_NE(&Machine, &User);
    EXPECT_EQ(Machine.FileName(), Dir.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")));
    ASSERT_TRUE(User.CreateKey(QStringLiteral("Software")));
    // Each hive has its own file, so a key in one is absent from the other.
    EXPECT_FALSE(Machine.KeyExists(QStringLiteral("Software")));

    // Two stores objects on one folder are two copies that see each other's saves, as two processes do.
    TRegistryStores Again(Dir.path());
    // A separate stores object owns a separate store, which reads the earlier save back from the
    // file.
    EXPECT_NE(&Again.ForHive(Hive), &User);
    EXPECT_TRUE(Again.ForHive(Hive).KeyExists(QStringLiteral("Software")));
}

TEST(RegistryStores, DefaultDirectoryFollowsXdgConfigHome)
{
    const QByteArray Saved = qgetenv("XDG_CONFIG_HOME");
    const QString Home = QDir::homePath();
    const std::pair<QByteArray, QString> Cases[] = {
        {"/x/config", QStringLiteral("/x/config/qel-registry")},
        {"relative/config", Home + QStringLiteral("/.config/qel-registry")},
        {"", Home + QStringLiteral("/.config/qel-registry")},
    };
    // An absolute XDG_CONFIG_HOME is used as it is; a relative or empty one falls back to .config
    // under the home folder.
    for (const auto& [Config, Expected] : Cases) {
        qputenv("XDG_CONFIG_HOME", Config);
        EXPECT_EQ(TRegistryStores::DefaultDirectory(), Expected) << Config.constData();
    }
    qputenv("XDG_CONFIG_HOME", Saved);
}

// ---------------------------------------------------------------------------------------
// Several processes: the test program runs itself as a writer.

constexpr int ChildWrites = 40;

// Runs this same test program with a filter that selects only the writer test, passing the folder,
// tag and round count in the environment; the child's stderr is passed through, and the caller
// owns the returned QProcess.
QProcess* StartWriter(const QString& Dir, const QString& Tag, const QString& Loops)
{
    auto* Child = new QProcess;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("REGISTRY_STORE_TEST_DIR"), Dir);
    Env.insert(QStringLiteral("REGISTRY_STORE_TEST_TAG"), Tag);
    Env.insert(QStringLiteral("REGISTRY_STORE_TEST_LOOPS"), Loops);
    Child->setProcessEnvironment(Env);
    Child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RegistryStoreWriter.Run")});
    return Child;
}

// Does nothing unless started by the tests below.
TEST(RegistryStoreWriter, Run)
{
    const QString Dir = qEnvironmentVariable("REGISTRY_STORE_TEST_DIR");
    // The writer test is skipped in an ordinary run, where the variable is not set.
    if (Dir.isEmpty()) GTEST_SKIP() << "only run as a child writer";
    const QString Tag = qEnvironmentVariable("REGISTRY_STORE_TEST_TAG");
    const int Loops = qEnvironmentVariableIntValue("REGISTRY_STORE_TEST_LOOPS");
    TRegistryStore Store(Dir, Hive);
    ASSERT_TRUE(Store.CreateKey(QStringLiteral("Shared")));
    // Loops of 0 means the writer never stops, for the kill test; in each round TagN is written
    // before TagLast = N, so a TagLast of N means every value up to N was already written.
    for (int i = 0; Loops == 0 || i < Loops; ++i) {
        ASSERT_TRUE(Store.WriteValue(QStringLiteral("Shared"), TRegistryValue::FromDWord(Tag + QString::number(i), i)));
        ASSERT_TRUE(
            Store.WriteValue(QStringLiteral("Shared"), TRegistryValue::FromDWord(Tag + QStringLiteral("Last"), i)));
    }
}

// Forty rounds each give a0 to a39 and aLast, and the same for b: 2 × 41 = 82 names in all. An
// update lost between the two processes would show up as a missing name.
TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceBothEndUpStored)
{
    std::unique_ptr<QProcess> A(StartWriter(Dir.path(), QStringLiteral("a"), QString::number(ChildWrites)));
    std::unique_ptr<QProcess> B(StartWriter(Dir.path(), QStringLiteral("b"), QString::number(ChildWrites)));
    ASSERT_TRUE(A->waitForFinished(120000));
    ASSERT_TRUE(B->waitForFinished(120000));
    EXPECT_EQ(A->exitCode(), 0);
    EXPECT_EQ(B->exitCode(), 0);
    TRegistryStore Store(Dir.path(), Hive);
    const auto Names = Store.ValueNames(QStringLiteral("Shared"));
    ASSERT_TRUE(Names.has_value());
    EXPECT_EQ(Names->size(), 2 * (ChildWrites + 1));
    for (int i = 0; i < ChildWrites; ++i) {
        EXPECT_TRUE(Names->contains(QStringLiteral("a%1").arg(i)));
        EXPECT_TRUE(Names->contains(QStringLiteral("b%1").arg(i)));
    }
}

// The writer runs with no end; the loop below waits up to 6000 × 10 ms = 60 s for kLast to reach
// 15.
TEST_F(RegistryStoreTest, KillDuringWritesLeavesALoadableStore)
{
    std::unique_ptr<QProcess> Child(StartWriter(Dir.path(), QStringLiteral("k"), QStringLiteral("0")));
    ASSERT_TRUE(Child->waitForStarted(60000));
    TRegistryStore Store(Dir.path(), Hive);
    // Wait until the writer is well into its loop, then kill it wherever it is.
    for (int Tries = 0; Tries < 6000; ++Tries) {
        const auto Last = Store.ReadValue(QStringLiteral("Shared"), QStringLiteral("kLast"));
        if (Last && Last->AsDWord() >= 15) break;
        QThread::msleep(10);
    }
    ::kill(pid_t(Child->processId()), SIGKILL);
    Child->waitForFinished(60000);
    // Invalidate is called before reading again, so the reads below reflect the file as the kill
    // left it.
    Store.Invalidate();
    const auto Last = Store.ReadValue(QStringLiteral("Shared"), QStringLiteral("kLast"));
    ASSERT_TRUE(Last.has_value());
    const quint32 N = Last->AsDWord();
    EXPECT_GE(N, 15u);
    // Since kLast = N was written after kN, every value k0 to kN must be present.
    for (quint32 i = 0; i <= N; ++i)
        EXPECT_TRUE(Store.ReadValue(QStringLiteral("Shared"), QStringLiteral("k%1").arg(i)).has_value()) << i;
    EXPECT_TRUE(AsideFiles(Dir.path()).isEmpty());
    // The next writer cleans up a temporary file the killed one may have left.
    ASSERT_TRUE(Store.WriteValue(QStringLiteral("Shared"), TRegistryValue::FromDWord(QStringLiteral("after"), 1)));
    TRegistryStore Fresh(Dir.path(), Hive);
    EXPECT_TRUE(Fresh.ReadValue(QStringLiteral("Shared"), QStringLiteral("after")).has_value());
    // Hidden files are listed too, in case a temporary file's name starts with a dot.
    EXPECT_TRUE(QDir(Dir.path()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace

#include <QRandomGenerator>

namespace {

// The options the kill test writes, in the order the writer writes them.
const QStringList KillOptionNames = {QStringLiteral("CRC32"),       QStringLiteral("MD5"),
                                     QStringLiteral("SHA1"),        QStringLiteral("Case"),
                                     QStringLiteral("ProxyServer"), QStringLiteral("FileSizeWarningThresold"),
                                     QStringLiteral("Placement"),   QStringLiteral("LastFile")};
const QString KillKey = QStringLiteral("Software\\Norvane\\Tessaly\\Options");

// The generation a stored option holds: a number, or a text "gen <n> ..." for every other name.
int GenerationOf(TRegistryStore& Store, const QString& Name)
{
    // A missing value counts as generation 0; odd positions in the list hold dwords, and the rest
    // hold text whose second word is the number, so gen 12 xxx… gives 12.
    const auto Value = Store.ReadValue(KillKey, Name);
    if (!Value) return 0;
    if (KillOptionNames.indexOf(Name) % 2 == 1) return int(Value->AsDWord());
    return Value->AsString().section(u' ', 1, 1).toInt();
}

// Does nothing unless started by the kill test: writes every option of the next generation,
// one after the other, for ever, and says on stdout after each write.
TEST(RegistryStoreWriter, Options)
{
    const QString Dir = qEnvironmentVariable("REGISTRY_STORE_OPTIONS_DIR");
    if (Dir.isEmpty()) GTEST_SKIP() << "only run as a child writer";
    TRegistryStore Store(Dir, Hive);
    ASSERT_TRUE(Store.CreateKey(KillKey));
    // The generation after the last complete one, so a round cut short by a kill is finished.
    for (int Generation = GenerationOf(Store, KillOptionNames.last()) + 1;; ++Generation) {
        for (qsizetype I = 0; I < KillOptionNames.size(); ++I) {
            // Long strings too, so the file is more than one block.
            const QString& Name = KillOptionNames[I];
            // Odd positions get a dword and even ones get a 600-character string, matching how
            // GenerationOf reads them back.
            ASSERT_TRUE(Store.WriteValue(
                KillKey, I % 2 == 1 ? TRegistryValue::FromDWord(Name, quint32(Generation))
                                    : TRegistryValue::FromString(Name, QStringLiteral("gen %1 ").arg(Generation) +
                                                                           QString(600, u'x'))));
            // A line after each write tells the parent that writing has begun; it is flushed at
            // once so the parent sees it without delay.
            std::fputs("w\n", stdout);
            std::fflush(stdout);
        }
    }
}

TEST_F(RegistryStoreTest, HundredsOfKillsWhileWritingOptionsLeaveEveryValueOldOrNew)
{
    // Three hundred runs of the writer are started and killed one after another in the same
    // folder, each resuming from what the last one stored.
    constexpr int Kills = 300;
    // The kill moments come from a seed that is printed, so a failing run can be repeated with
    // REGISTRY_KILL_SEED set to it.
    const quint32 Seed = qEnvironmentVariableIsSet("REGISTRY_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("REGISTRY_KILL_SEED"))
                             : QRandomGenerator::global()->generate();
    std::printf("kill moments from REGISTRY_KILL_SEED=%u\n", unsigned(Seed));
    RecordProperty("KillSeed", std::to_string(Seed));
    QRandomGenerator Moments(Seed);
    // The first option's generation from the previous kill; it must never go down.
    int LastFirst = 0;
    for (int Kill = 0; Kill < Kills; ++Kill) {
        QProcess Child;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("REGISTRY_STORE_OPTIONS_DIR"), Dir.path());
        Child.setProcessEnvironment(Env);
        Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RegistryStoreWriter.Options")});
        ASSERT_TRUE(Child.waitForStarted(60000));
        // Once it is writing (its first "w", not the test runner's own banner), let it run a
        // random moment (often mid-write), then kill it.
        QByteArray Output;
        // The leading newline makes sure w is a line of its own, not just a w inside the runner's
        // other output.
        while (!Output.contains("\nw\n")) {
            ASSERT_TRUE(Child.waitForReadyRead(60000)) << "writer " << Kill << " never wrote";
            Output += Child.readAllStandardOutput();
        }
        // A pause of 0 to 3999 µs, drawn from the seeded generator, sets where the kill falls.
        QThread::usleep(Moments.bounded(4000));
        ::kill(pid_t(Child.processId()), SIGKILL);
        ASSERT_TRUE(Child.waitForFinished(60000));

        // A fresh reader: every option holds the generation before or the one being written,
        // the earlier names never behind the later ones.
        TRegistryStore Store(Dir.path(), Hive);
        // The writer stores options in list order within each generation, so reading down the list
        // the generation can only fall, and by one at most: being killed after three writes of
        // generation 5 gives 5,5,5,4,4,4,4,4.
        QList<int> Generations;
        for (const QString& Name : KillOptionNames)
            Generations << GenerationOf(Store, Name);
        for (qsizetype I = 1; I < Generations.size(); ++I) {
            EXPECT_LE(Generations[I], Generations[I - 1]) << "kill " << Kill << ", seed " << Seed;
            EXPECT_GE(Generations[I], Generations.first() - 1) << "kill " << Kill << ", seed " << Seed;
        }
        EXPECT_GE(Generations.first(), LastFirst) << "nothing written before a kill is lost";
        LastFirst = Generations.first();
        ASSERT_TRUE(AsideFiles(Dir.path()).isEmpty()) << "kill " << Kill;
        // The loop stops at the first failure, so that one bad kill is not reported 300 times.
        if (HasFailure()) break;
    }
    // At least one full write of the first option must have happened across all the kills.
    EXPECT_GT(LastFirst, 0);
}

} // namespace
