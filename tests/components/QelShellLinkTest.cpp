/*
 * Tests TQelShellLink, which writes and reads shortcut files in the binary layout that the helpers
 * here build byte by byte, along with its file-name, shell-folder, hot-key and message functions.
 * Free functions at the top assemble little-endian header, ID-list, link-info, counted-string and
 * extra-block bytes, so the reader tests do not depend on the writer. A fixture gives each test a
 * temporary folder, one reused link object, and helpers that write or read files, snapshot every
 * property Read sets and catch the component's exception. The tests cover round trips, hand-built
 * files, header fields, truncated and corrupted input, refused file kinds, both message languages,
 * and path and key conversions.
 */
#include "QelFileIcon.h"
#include "QelShellLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <sys/stat.h>

// Readable strings in failure messages.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

// ---- Shortcut bytes built by hand, field by field, from the format documentation ----

QByteArray U16(quint32 Value)
{
    // Bytes are little-endian, low byte first. Only the low 16 bits of Value are written, and any
    // higher bits are dropped.
    QByteArray Bytes;
    Bytes.append(char(Value & 0xFF));
    Bytes.append(char(Value >> 8 & 0xFF));
    return Bytes;
}

QByteArray U32(quint32 Value)
{
    // Two 16-bit halves, low half first, give the four little-endian bytes. For example,
    // 0x1234ABCD becomes CD AB 34 12.
    return U16(Value & 0xFFFF) + U16(Value >> 16);
}

QByteArray Utf16(const QString& Text)
{
    QByteArray Bytes;
    // Each QChar is one UTF-16 code unit, so a character such as U+1D11E becomes a surrogate pair:
    // two units and four bytes. No terminating zero is added.
    for (QChar C : Text)
        Bytes += U16(C.unicode());
    return Bytes;
}

QByteArray Header(quint32 Flags, qint32 IconIndex = 0, quint32 ShowCommand = 1, quint16 HotKey = 0)
{
    // The header starts with its own size, and the fields below add up to it: 4 + 16 + 4 + 4 + 24
    // + 4 + 4 + 4 + 2 + 10 = 76 = 0x4C. This puts the flags at 0x14, the icon index at 0x38, the
    // show command at 0x3C and the hot key at 0x40, which are the offsets the tests read.
    QByteArray Bytes = U32(0x4C);
    Bytes += QByteArray::fromHex("0114020000000000C000000000000046");
    Bytes += U32(Flags);
    Bytes += U32(0x20);            // attributes: archive
    Bytes += QByteArray(24, '\0'); // creation, access and write times
    Bytes += U32(1234);            // target size
    // The cast keeps the two's-complement bits, so -3 is stored as 0xFFFFFFFD. It reads back as -3
    // only if the reader treats the field as signed.
    Bytes += U32(quint32(IconIndex));
    Bytes += U32(ShowCommand);
    Bytes += U16(HotKey);
    Bytes += QByteArray(10, '\0'); // reserved
    return Bytes;
}

// An ID list of a root item and one more item, to be skipped by the reader.
QByteArray IDList()
{
    // Each item starts with a 16-bit size that counts its own two bytes: 2 + 18 = 20 here, and 2 +
    // 4 + 19 = 25 for the drive item.
    const QByteArray Root = U16(20) + QByteArray::fromHex("1F50E04FD020EA3A6910A2D808002B30309D");
    const QByteArray Drive = U16(25) + QByteArray("/C:\\") + QByteArray(19, '\0');
    // A zero size ends the list. The list-size prefix then covers 20 + 25 + 2 = 47 bytes, so
    // IDList() is 49 bytes long.
    const QByteArray List = Root + Drive + U16(0);
    return U16(List.size()) + List;
}

// A link-info block with a local base path; with Unicode set, the header carries the
// offsets of the UTF-16 copies.
QByteArray LocalLinkInfo(const QByteArray& AnsiBase, const QByteArray& AnsiSuffix, bool Unicode = false,
                         const QString& UnicodeBase = {}, const QString& UnicodeSuffix = {})
{
    // The header is seven 32-bit fields (0x1C) and grows by the two UTF-16 offsets to 0x24. Every
    // offset below is counted from the block's first byte, its size field.
    const quint32 HeaderSize = Unicode ? 0x24 : 0x1C;
    // The volume record is 20 bytes, as its first field states. Its fourth field, 0x10, points
    // past the four fields to the label.
    const QByteArray Volume = U32(0x14) + U32(3) + U32(0x1234ABCD) + U32(0x10) + QByteArray("DATA", 4);
    const quint32 VolumeOffset = HeaderSize;
    const quint32 BaseOffset = VolumeOffset + quint32(Volume.size());
    // Each 8-bit string is followed by one zero byte, hence +1, and each UTF-16 string by a
    // two-byte zero, hence +2. Example with base "C:\a", suffix "b" and Unicode set: volume at 36,
    // base at 56, suffix at 61, UTF-16 base at 63, UTF-16 suffix at 63 + 8 + 2 = 73.
    const quint32 SuffixOffset = BaseOffset + quint32(AnsiBase.size()) + 1;
    const quint32 BaseUnicodeOffset = SuffixOffset + quint32(AnsiSuffix.size()) + 1;
    const quint32 SuffixUnicodeOffset = BaseUnicodeOffset + 2 * quint32(UnicodeBase.size()) + 2;
    // The zero fills the network-offset slot that NetworkLinkInfo uses, so this block has no
    // network record.
    QByteArray Body = U32(HeaderSize) + U32(0x01) + U32(VolumeOffset) + U32(BaseOffset) + U32(0) + U32(SuffixOffset);
    if (Unicode) Body += U32(BaseUnicodeOffset) + U32(SuffixUnicodeOffset);
    Body += Volume + AnsiBase + '\0' + AnsiSuffix + '\0';
    if (Unicode) Body += Utf16(UnicodeBase) + U16(0) + Utf16(UnicodeSuffix) + U16(0);
    // The leading size counts its own four bytes as well as the body.
    return U32(4 + Body.size()) + Body;
}

// A link-info block with a network share (NetName) and a path below it.
QByteArray NetworkLinkInfo(const QByteArray& NetName, const QByteArray& Suffix)
{
    // The network record's header is five 32-bit fields, 0x14 bytes, so the name starts at 0x14.
    // The record's size is 0x14 plus the name and its zero.
    const QByteArray Network =
        U32(0x14 + NetName.size() + 1) + U32(0x02) + U32(0x14) + U32(0) + U32(0x00020000) + NetName + '\0';
    // The network record follows the seven-field header directly, and the suffix follows the
    // record. The volume and base-path offsets stay zero.
    const quint32 NetworkOffset = 0x1C;
    const quint32 SuffixOffset = NetworkOffset + quint32(Network.size());
    const QByteArray Body =
        U32(0x1C) + U32(0x02) + U32(0) + U32(0) + U32(NetworkOffset) + U32(SuffixOffset) + Network + Suffix + '\0';
    return U32(4 + Body.size()) + Body;
}

QByteArray AnsiString(const QByteArray& Text)
{
    // Counted strings have no terminator: a 16-bit count, then the bytes.
    return U16(Text.size()) + Text;
}

QByteArray UnicodeString(const QString& Text)
{
    // The count is QString::size, which counts UTF-16 units rather than characters, so
    // "\U0001D11E" is counted as 2.
    return U16(Text.size()) + Utf16(Text);
}

// An environment-variable block with its 8-bit and UTF-16 paths.
QByteArray EnvironmentBlock(quint32 Signature, const QByteArray& Ansi, const QString& Unicode)
{
    // The 8-bit path is padded with zeros to a fixed 260-byte field and the UTF-16 path to a
    // 520-byte field. With the 8 bytes of size and signature, that makes 0x314 = 788 bytes.
    QByteArray AnsiField = Ansi;
    AnsiField.resize(260, '\0');
    QByteArray UnicodeField = Utf16(Unicode);
    UnicodeField.resize(520, '\0');
    return U32(0x314) + U32(Signature) + AnsiField + UnicodeField;
}

// A block the reader does not know (a console block's signature), to be stepped over.
QByteArray OtherBlock()
{
    // 16 bytes in all: size, signature and eight bytes of filler.
    return U32(16) + U32(0xA0000003) + QByteArray(8, 'x');
}

// A zero-size block ends the extra-block list. Every hand-built file ends with it, and the
// writer's output is checked to end with it.
const QByteArray Terminal = U32(0);

// Header flag bits, used by the hand-built files and by the flag check on the writer's output.
constexpr quint32 fIDList = 0x01, fLinkInfo = 0x02, fName = 0x04, fRelative = 0x08, fWorkingDir = 0x10,
                  fArguments = 0x20, fIcon = 0x40, fUnicode = 0x80;

// Each test gets its own temporary folder, removed with it, and one link object that several cases
// reuse. Later cases therefore also check that Read replaces what an earlier Read set.
class QelShellLinkTest : public ::testing::Test {
protected:
    QTemporaryDir Temp;
    TQelShellLink Link;

    // The message language is shared by all components, as the message test shows, so a test that
    // switches to French must not leave it set for the next test.
    void TearDown() override { Link.SetLangType(ltEnglish); }

    QString PathOf(const QString& Name) const { return Temp.path() + u'/' + Name; }

    // Opening WriteOnly truncates, so writing a shorter array over an earlier one leaves no stale
    // tail. The file closes when File goes out of scope, before the caller reads it.
    QString Put(const QString& Name, const QByteArray& Bytes) const
    {
        QFile File(PathOf(Name));
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
        return File.fileName();
    }

    static QByteArray Get(const QString& Path)
    {
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::ReadOnly));
        return File.readAll();
    }

    // The message of the EQelShellLink that Action raises; empty when it raises none.
    static QString Raised(const std::function<void()>& Action)
    {
        // Only EQelShellLink is caught. Any other exception escapes and fails the test, which is
        // how the damaged-file tests tell a reported error from any other failure.
        try {
            Action();
        } catch (const EQelShellLink& Error) {
            return Error.Message();
        }
        return {};
    }

    // Every property that Read sets.
    static QStringList Snapshot(const TQelShellLink& From)
    {
        // The numbers and the key sequence are turned into strings, so one list comparison covers
        // all eight properties.
        return {From.Target(),
                From.WorkingDir(),
                From.Description(),
                From.Arguments(),
                QString::number(From.WindowState()),
                From.HotKey().toString(),
                From.FileIcon()->IconFileName(),
                QString::number(From.FileIcon()->IconIndex())};
    }

    // Sets every property Snapshot covers to values that no test file contains, so a Read that
    // changed anything, even in part, shows in the comparison. The working dir and arguments carry
    // spaces and quotes, and the icon index is negative.
    void Fill(TQelShellLink& Into, const QString& Target)
    {
        Into.SetTarget(Target);
        Into.SetWorkingDir(QStringLiteral("/srv/work dir"));
        Into.SetDescription(QStringLiteral("Checks the download"));
        Into.SetArguments(QStringLiteral("--verify \"a b\""));
        Into.SetWindowState(Qt::WindowMaximized);
        Into.SetHotKey(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
        Into.FileIcon()->SetIconFileName(QStringLiteral("/usr/share/icons/t.ico"));
        Into.FileIcon()->SetIconIndex(-3);
    }
};

// ---- Our writer and reader ----

TEST_F(QelShellLinkTest, WhatTheWriterStoresIsReadBackUnchanged)
{
    struct TCase {
        const char* Name;
        QString Target, WorkingDir, Description, Arguments, IconFile;
        qint32 IconIndex;
        Qt::WindowState State;
        QKeySequence HotKey;
    };
    // 300 characters goes past 259, checking that no field is cut to a length limit of 259 or 260.
    const QString Long = QString(300, u'x');
    const TCase Cases[] = {
        {"plain", "/home/u/dl/setup.exe.sha256", "/home/u/dl", "Setup", "-q", "/home/u/i.ico", 2, Qt::WindowNoState,
         QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {"beyond 8-bit code pages", QStringLiteral("/tmp/données/日本語/\U0001D11E Ωmega.iso"),
         QStringLiteral("/tmp/données"), QStringLiteral("Ärger — ½ €"), QStringLiteral("ключ"),
         QStringLiteral("/tmp/ícone.ico"), 0, Qt::WindowMinimized, QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        {"backslash in a POSIX name",
         QStringLiteral("/tmp/a\\b.iso"),
         QStringLiteral("/tmp/c\\d"),
         {},
         {},
         {},
         0,
         Qt::WindowMaximized,
         {}},
        {"longer than 259 characters", "/tmp/" + Long, "/tmp/" + Long, Long, Long, "/tmp/" + Long, 7, Qt::WindowNoState,
         QKeySequence(Qt::ALT | Qt::Key_Z)},
        {"nothing but a target", "/x", {}, {}, {}, {}, 0, Qt::WindowNoState, {}},
        {"no target", {}, "/w", "only a comment", "args", {}, -1, Qt::WindowNoState, {}},
    };
    // A fresh Writer per case keeps properties from leaking between cases. Link is reused, so the
    // empty fields of later cases also prove that Read clears what an earlier case set.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TQelShellLink Writer;
        Writer.SetFileName(PathOf(QStringLiteral("case.lnk")));
        Writer.SetTarget(Case.Target);
        Writer.SetWorkingDir(Case.WorkingDir);
        Writer.SetDescription(Case.Description);
        Writer.SetArguments(Case.Arguments);
        Writer.FileIcon()->SetIconFileName(Case.IconFile);
        Writer.FileIcon()->SetIconIndex(Case.IconIndex);
        Writer.SetWindowState(Case.State);
        Writer.SetHotKey(Case.HotKey);
        Writer.Write();

        Link.SetFileName(Writer.FileName());
        Link.Read();
        // Besides comparing all properties, the backslash case requires a backslash in a POSIX
        // name to survive, even though the hand-built reader cases turn path backslashes into
        // slashes.
        EXPECT_EQ(Snapshot(Link), Snapshot(Writer));
        EXPECT_EQ(Link.Target(), Case.Target);
        EXPECT_EQ(Link.HotKey(), Case.HotKey);
        EXPECT_EQ(Link.WindowState(), Case.State);
    }
}

TEST_F(QelShellLinkTest, WrittenFileFollowsTheFormat)
{
    Link.SetFileName(PathOf(QStringLiteral("fmt.lnk")));
    Fill(Link, QStringLiteral("/opt/é.bin"));
    Link.Write();
    const QByteArray Bytes = Get(Link.FileName());
    // A file shorter than the header would push the fixed-offset reads below out of range, so the
    // test stops here.
    ASSERT_GE(Bytes.size(), 0x4C);
    // The first 0x14 bytes are the header size and class identifier, which do not depend on the
    // flags passed to Header.
    EXPECT_EQ(Bytes.left(0x14), Header(0).left(0x14));
    // Only the low two flag bytes are assembled, and every flag tested fits in them.
    const quint32 Flags = quint8(Bytes[0x14]) | quint8(Bytes[0x15]) << 8;
    // The writer sets no ID-list or relative-path flag, only the parts it fills in: link info,
    // description, working dir, arguments, icon and UTF-16 strings.
    EXPECT_EQ(Flags, fLinkInfo | fName | fWorkingDir | fArguments | fIcon | fUnicode);
    EXPECT_EQ(Bytes.mid(0x38, 4), U32(quint32(-3))); // icon index
    EXPECT_EQ(Bytes.mid(0x3C, 4), U32(3));           // show maximised
    // The low byte 0x54 is the key code for T. The high byte 0x06 is the Ctrl (0x02) and Alt
    // (0x04) bits, as the hot-key table below also shows.
    EXPECT_EQ(Bytes.mid(0x40, 2), U16(0x0654));      // Ctrl+Alt+T
    // The link-info block keeps the path in UTF-16 as well as in 8 bits.
    EXPECT_TRUE(Bytes.contains(QStringLiteral("/opt/é.bin").toUtf8() + '\0'));
    EXPECT_TRUE(Bytes.contains(Utf16(QStringLiteral("/opt/é.bin")) + U16(0)));
    // The file must end with the terminal block, with nothing after it.
    EXPECT_EQ(Bytes.right(4), Terminal);
}

TEST_F(QelShellLinkTest, WriteReplacesAnExistingFileAndReportsFailures)
{
    // The old file is 5000 bytes, far longer than the new shortcut, and reading /new back shows
    // its content was replaced.
    Link.SetFileName(Put(QStringLiteral("old.lnk"), QByteArray(5000, 'z')));
    Link.SetTarget(QStringLiteral("/new"));
    Link.Write();
    TQelShellLink Reader;
    Reader.SetFileName(Link.FileName());
    Reader.Read();
    EXPECT_EQ(Reader.Target(), QStringLiteral("/new"));

    // A string too long to be counted is refused and the file on disk is kept.
    const QByteArray Before = Get(Link.FileName());
    // 0x10000 characters is one more than a 16-bit count can hold (0xFFFF).
    Link.SetDescription(QString(0x10000, u'd'));
    EXPECT_EQ(Raised([&] { Link.Write(); }), QStringLiteral("Write error."));
    // Byte-for-byte equality shows that a refused write leaves the earlier shortcut intact rather
    // than truncated.
    EXPECT_EQ(Get(Link.FileName()), Before);
    Link.SetDescription({});
    // A NUL inside the target cannot go into the zero-terminated link-info strings, so this write
    // must be refused too.
    Link.SetTarget(QStringLiteral("/cut") + QChar(0) + QStringLiteral("here"));
    EXPECT_EQ(Raised([&] { Link.Write(); }), QStringLiteral("Write error."));
    EXPECT_EQ(Get(Link.FileName()), Before);

    // From here on, errors come in French, and TearDown restores English afterwards.
    Link.SetLangType(ltFrench);
    // A missing parent folder and a directory standing at the file's path must both make the write
    // fail.
    Link.SetFileName(PathOf(QStringLiteral("no such folder/x.lnk")));
    EXPECT_EQ(Raised([&] { Link.Write(); }), QStringLiteral("Erreur en écriture."));
    ASSERT_TRUE(QDir(Temp.path()).mkdir(QStringLiteral("dir.lnk")));
    Link.SetFileName(PathOf(QStringLiteral("dir.lnk")));
    EXPECT_EQ(Raised([&] { Link.Write(); }), QStringLiteral("Erreur en écriture."));
}

// ---- Files built by hand ----

TEST_F(QelShellLinkTest, ReadsHandBuiltFiles)
{
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Target, WorkingDir, Description, Arguments, IconFile;
    };
    // 0xE9 alone is not valid UTF-8, so expecting "Café" requires the reader to fall back to the
    // code page named in the comment. The next case's C3 A9 must still be read as UTF-8.
    const QByteArray WinAnsi = "C:\\Program Files\\Caf\xE9\\setup.exe"; // Windows-1252
    const TCase Cases[] = {
        {"8-bit strings, ID list, 8-bit link info",
         Header(fIDList | fLinkInfo | fName | fWorkingDir | fArguments | fIcon) + IDList() +
             LocalLinkInfo(WinAnsi, "") + AnsiString("Caf\xE9 setup") + AnsiString("C:\\Program Files") +
             AnsiString("/S /D=C:\\x") + AnsiString("%SystemRoot%\\system32\\shell32.dll") + Terminal,
         QStringLiteral("C:/Program Files/Café/setup.exe"), QStringLiteral("C:/Program Files"),
         QStringLiteral("Café setup"), QStringLiteral("/S /D=C:\\x"),
         QStringLiteral("%SystemRoot%/system32/shell32.dll")},
        {"8-bit strings in UTF-8",
         Header(fLinkInfo | fName) + LocalLinkInfo("/srv/d\xC3\xA9j\xC3\xA0", "") + AnsiString("d\xC3\xA9j\xC3\xA0") +
             Terminal,
         QStringLiteral("/srv/déjà"),
         {},
         QStringLiteral("déjà"),
         {},
         {}},
        {"UTF-16 strings and UTF-16 link info",
         Header(fIDList | fLinkInfo | fName | fWorkingDir | fArguments | fIcon | fUnicode) + IDList() +
             LocalLinkInfo("C:\\dl\\??.iso", "", true, QStringLiteral("C:\\dl\\日本.iso")) +
             UnicodeString(QStringLiteral("Ωmega")) + UnicodeString(QStringLiteral("C:\\dl")) +
             UnicodeString(QStringLiteral("\U0001D11E")) + UnicodeString(QStringLiteral("C:\\i.ico")) + OtherBlock() +
             Terminal,
         QStringLiteral("C:/dl/日本.iso"), QStringLiteral("C:/dl"), QStringLiteral("Ωmega"),
         QStringLiteral("\U0001D11E"), QStringLiteral("C:/i.ico")},
        {"base path and common suffix",
         Header(fLinkInfo | fUnicode) +
             LocalLinkInfo("D:\\", "data\\a.iso", true, QStringLiteral("D:\\"), QStringLiteral("data\\ä.iso")) +
             Terminal,
         QStringLiteral("D:/data/ä.iso"),
         {},
         {},
         {},
         {}},
        {"network share first",
         Header(fLinkInfo) + NetworkLinkInfo("\\\\server\\share", "dl\\setup.exe") + Terminal,
         QStringLiteral("//server/share/dl/setup.exe"),
         {},
         {},
         {},
         {}},
        {"environment block when there is no link info",
         Header(fIDList | fUnicode | 0x200) + IDList() +
             EnvironmentBlock(0xA0000001, "%windir%\\notepad.exe", QStringLiteral("%windir%\\nötepad.exe")) + Terminal,
         QStringLiteral("%windir%/nötepad.exe"),
         {},
         {},
         {},
         {}},
        {"icon from the icon environment block",
         Header(fUnicode | 0x4000) + EnvironmentBlock(0xA0000007, "%ProgramFiles%\\a.exe", {}) + Terminal,
         {},
         {},
         {},
         {},
         QStringLiteral("%ProgramFiles%/a.exe")},
        {"relative path only",
         Header(fRelative | fUnicode) + UnicodeString(QStringLiteral("..\\sub\\data.bin")) + Terminal,
         QDir::cleanPath(Temp.path() + QStringLiteral("/../sub/data.bin")),
         {},
         {},
         {},
         {}},
        {"nothing at all", Header(0) + Terminal, {}, {}, {}, {}, {}},
    };
    // Link is reused, so the last case, which has no fields at all, also checks that every field
    // is emptied.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Link.SetFileName(Put(QStringLiteral("hand.lnk"), Case.Bytes));
        Link.Read();
        EXPECT_EQ(Link.Target(), Case.Target);
        EXPECT_EQ(Link.WorkingDir(), Case.WorkingDir);
        EXPECT_EQ(Link.Description(), Case.Description);
        EXPECT_EQ(Link.Arguments(), Case.Arguments);
        EXPECT_EQ(Link.FileIcon()->IconFileName(), Case.IconFile);
    }
}

TEST_F(QelShellLinkTest, HeaderValuesBecomeWindowStateHotKeyAndIconIndex)
{
    struct TCase {
        quint32 ShowCommand;
        Qt::WindowState State;
        quint16 HotKey;
        QKeySequence ShortCut;
    };
    // Show commands 3 and 7 map to maximised and minimised, while 0, 1, 2 and 6 all read as no
    // state. 0x0160 is Shift (0x01) plus the keypad 0 code. 0x02FF has a key byte with no Qt key,
    // which gives an empty sequence.
    const TCase Cases[] = {
        {0, Qt::WindowNoState, 0, {}},
        {1, Qt::WindowNoState, 0x0241, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {2, Qt::WindowNoState, 0x0770, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_F1)},
        {3, Qt::WindowMaximized, 0x0160,
         QKeySequence(QKeyCombination(Qt::ShiftModifier | Qt::KeypadModifier, Qt::Key_0))},
        {7, Qt::WindowMinimized, 0x04DC, QKeySequence(Qt::ALT | Qt::Key_Backslash)},
        {6, Qt::WindowNoState, 0x02FF, {}}, // a virtual key with no counterpart
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.ShowCommand);
        // With flags 0 and only a terminal block, Read has nothing but the header's own values to
        // pick up. Icon index -42 checks that this field is read as signed.
        Link.SetFileName(Put(QStringLiteral("h.lnk"), Header(0, -42, Case.ShowCommand, Case.HotKey) + Terminal));
        Link.Read();
        EXPECT_EQ(Link.WindowState(), Case.State);
        EXPECT_EQ(Link.HotKey(), Case.ShortCut);
        EXPECT_EQ(Link.FileIcon()->IconIndex(), -42);
        // Read and written again, the stored values stay as they were, known or not.
        Link.Write();
        // Offset 0x3C holds the show command and 0x40 the hot key, six bytes in all.
        EXPECT_EQ(Get(Link.FileName()).mid(0x3C, 6), U32(Case.ShowCommand) + U16(Case.HotKey));
    }
}

// ---- Damaged files ----

TEST_F(QelShellLinkTest, EveryTruncationIsAReadErrorThatChangesNothing)
{
    TQelShellLink Writer;
    Writer.SetFileName(PathOf(QStringLiteral("full.lnk")));
    Fill(Writer, QStringLiteral("/home/u/ü.iso"));
    Writer.Write();
    const QByteArray Ours = Get(Writer.FileName());
    // A hand-built file with an ID list, UTF-16 link info, two counted strings and an unknown
    // block, so the cuts also fall inside structures the writer's output lacks.
    const QByteArray HandBuilt = Header(fIDList | fLinkInfo | fName | fRelative | fUnicode) + IDList() +
                                 LocalLinkInfo("C:\\a", "b", true, QStringLiteral("C:\\a"), QStringLiteral("b")) +
                                 UnicodeString(QStringLiteral("d")) + UnicodeString(QStringLiteral("r")) +
                                 OtherBlock() + Terminal;
    const QByteArray Network = Header(fLinkInfo) + NetworkLinkInfo("\\\\s\\t", "u") + Terminal;

    for (const QByteArray& Full : {Ours, HandBuilt, Network}) {
        Link.SetFileName(Put(QStringLiteral("cut.lnk"), Full));
        // The untruncated file must read without error, so any failure below comes from the cut.
        Link.Read(); // the whole file is fine
        // Fill runs after the good Read so that Before differs from anything a partial parse could
        // set.
        Fill(Link, QStringLiteral("/before"));
        const QStringList Before = Snapshot(Link);
        // Every prefix is tried, from the empty file to one byte short, including cuts inside the
        // terminal block, so a file missing even its last byte is refused.
        for (qsizetype Size = 0; Size < Full.size(); ++Size) {
            SCOPED_TRACE(Size);
            Put(QStringLiteral("cut.lnk"), Full.left(Size));
            // An empty file that exists is a read error too, not "not found".
            EXPECT_EQ(Raised([&] { Link.Read(); }), QStringLiteral("Read error."));
            // ASSERT stops at the first prefix that changed a property instead of reporting every
            // later size.
            ASSERT_EQ(Snapshot(Link), Before);
        }
    }
}

TEST_F(QelShellLinkTest, SizeFieldsBeyondTheFileAreReadErrors)
{
    const QByteArray Info = LocalLinkInfo("C:\\a", "", true, QStringLiteral("C:\\a"));
    // Link info starts after the 0x4C-byte header and the 49-byte ID list: 76 + 49 = 125.
    const qsizetype InfoAt = 0x4C + IDList().size();
    const QByteArray Valid = Header(fIDList | fLinkInfo | fName | fUnicode) + IDList() + Info +
                             UnicodeString(QStringLiteral("d")) + OtherBlock() + Terminal;
    // UnicodeString("d") is 2 + 2 bytes, so the extra block starts 4 bytes after the string's
    // count.
    const qsizetype StringAt = InfoAt + Info.size();
    const qsizetype BlockAt = StringAt + 4;
    struct TCase {
        const char* Name;
        qsizetype Offset;
        QByteArray Value;
    };
    // Offsets inside the link info follow LocalLinkInfo: header size at +4, volume offset at
    // +0x0C, base at +0x10, suffix at +0x18 and UTF-16 base at +0x1C. The volume record starts at
    // +0x24 with its size. Sizes 1 and 5 are smaller than the count field or block header they
    // belong to, and 8 is below the link-info header.
    const TCase Cases[] = {
        {"header size", 0, U32(0xFFFFFFFF)},
        {"class identifier", 4, U32(0)},
        {"ID list size", 0x4C, U16(0xFFFF)},
        {"ID list item size", 0x4E, U16(0xFFFF)},
        {"ID list item size 1", 0x4E, U16(1)},
        {"link info size", InfoAt, U32(0xFFFFFFFF)},
        {"link info size below its header", InfoAt, U32(8)},
        {"link info header size", InfoAt + 4, U32(0x7FFFFFF0)},
        {"volume offset", InfoAt + 0x0C, U32(0xFFFFFFFF)},
        {"volume size", InfoAt + 0x24, U32(0xFFFFFFFF)},
        {"base path offset", InfoAt + 0x10, U32(0xFFFFFFFF)},
        {"suffix offset", InfoAt + 0x18, U32(0x80000000)},
        {"UTF-16 base path offset", InfoAt + 0x1C, U32(0xFFFFFFFE)},
        {"string length", StringAt, U16(0xFFFF)},
        {"extra block size", BlockAt, U32(0xFFFFFFFF)},
        {"extra block size below its header", BlockAt, U32(5)},
    };
    Link.SetFileName(Put(QStringLiteral("big.lnk"), Valid));
    // The intact file is read once first, so an exception here fails the test before any damaged
    // case runs.
    Link.Read();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Link.SetFileName(
            Put(QStringLiteral("big.lnk"), QByteArray(Valid).replace(Case.Offset, Case.Value.size(), Case.Value)));
        EXPECT_EQ(Raised([&] { Link.Read(); }), QStringLiteral("Read error."));
    }

    // A string with no terminating zero inside its block, and a network block too large.
    QByteArray Unterminated = Header(fLinkInfo) + LocalLinkInfo("C:\\abc", "");
    Unterminated.chop(2); // the zeros after the base path and the suffix
    // The link-info size at 0x4C shrinks to match, so the only fault left is the missing zero.
    // With no ID list, the link info starts right after the header.
    Unterminated.replace(0x4C, 4, U32(Unterminated.size() - 0x4C));
    // The base path is then the last string in the block and runs to its end.
    Unterminated.replace(0x4C + 0x18, 4, U32(0)); // no suffix
    Link.SetFileName(Put(QStringLiteral("big.lnk"), Unterminated + Terminal));
    EXPECT_EQ(Raised([&] { Link.Read(); }), QStringLiteral("Read error."));
    QByteArray Network = Header(fLinkInfo) + NetworkLinkInfo("\\\\s\\t", "u") + Terminal;
    // Offset 0x1C in the link info is where the network record starts, so this overwrites the
    // record's own size.
    Network.replace(0x4C + 0x1C, 4, U32(0xFFFFFF00));
    Link.SetFileName(Put(QStringLiteral("big.lnk"), Network));
    EXPECT_EQ(Raised([&] { Link.Read(); }), QStringLiteral("Read error."));
}

TEST_F(QelShellLinkTest, NoDamagedByteCrashesTheReader)
{
    // Run under the address and undefined-behaviour sanitizers, this walks every field.
    const QByteArray Valid = Header(fIDList | fLinkInfo | fName | fWorkingDir | fUnicode) + IDList() +
                             LocalLinkInfo("C:\\a", "b", true, QStringLiteral("C:\\a"), QStringLiteral("b")) +
                             UnicodeString(QStringLiteral("d")) + UnicodeString(QStringLiteral("w")) + OtherBlock() +
                             Terminal;
    Link.SetFileName(PathOf(QStringLiteral("flip.lnk")));
    // Each byte is set in turn to 0x00, 0x01, 0x80 and 0xFF, four reads per position. A damaged
    // file may still parse, but any other exception type escapes Raised and fails the test.
    for (qsizetype At = 0; At < Valid.size(); ++At)
        for (const char Value : {'\x00', '\x01', '\x80', '\xFF'}) {
            Put(QStringLiteral("flip.lnk"), QByteArray(Valid).replace(At, 1, QByteArray(1, Value)));
            const QString Message = Raised([&] { Link.Read(); });
            EXPECT_TRUE(Message.isEmpty() || Message == QStringLiteral("Read error.")) << At;
        }
}

TEST_F(QelShellLinkTest, FilesThatAreNoShortcutsAreRefusedUnread)
{
    // A huge file is refused by its size, a FIFO without being opened (which would block).
    QFile Huge(PathOf(QStringLiteral("huge.lnk")));
    ASSERT_TRUE(Huge.open(QIODevice::WriteOnly));
    Huge.write(Header(0) + Terminal);
    // The header at the file's start is valid, so only the size, one byte past MaxFileSize, can be
    // the reason for refusal.
    ASSERT_TRUE(Huge.resize(TQelShellLink::MaxFileSize + 1));
    Huge.close();
    Link.SetFileName(Huge.fileName());
    EXPECT_EQ(Raised([&] { Link.Read(); }), QStringLiteral("Read error."));

    // The path is encoded to the local 8-bit form that mkfifo takes, then decoded back for the
    // link.
    const QByteArray Fifo = QFile::encodeName(PathOf(QStringLiteral("fifo.lnk")));
    ASSERT_EQ(::mkfifo(Fifo.constData(), 0600), 0);
    Link.SetFileName(QFile::decodeName(Fifo));
    EXPECT_EQ(Raised([&] { Link.Read(); }), QStringLiteral("Read error."));
}

// ---- Messages ----

TEST_F(QelShellLinkTest, MessagesInBothLanguagesAreSharedByAllComponents)
{
    const QString Missing = PathOf(QStringLiteral("missing.lnk"));
    // A directory named like a shortcut must count as not found, not as a read error.
    ASSERT_TRUE(QDir(Temp.path()).mkdir(QStringLiteral("folder.lnk")));
    const QString Damaged = Put(QStringLiteral("damaged.lnk"), QByteArray("not a shortcut"));
    struct TCase {
        TLangType Lang;
        QString NotFound, ReadError;
    };
    const TCase Cases[] = {
        {ltEnglish, QStringLiteral("Link not found."), QStringLiteral("Read error.")},
        {ltFrench, QStringLiteral("Lien non trouvé."), QStringLiteral("Erreur en lecture.")},
    };
    for (const TCase& Case : Cases) {
        Link.SetLangType(Case.Lang);
        Fill(Link, QStringLiteral("/kept"));
        const QStringList Before = Snapshot(Link);
        // A missing file, a directory and an empty file name must all give the not-found message.
        for (const QString& Path : {Missing, PathOf(QStringLiteral("folder.lnk")), QString()}) {
            Link.SetFileName(Path);
            EXPECT_EQ(Raised([&] { Link.Read(); }), Case.NotFound) << Path.toStdString();
        }
        Link.SetFileName(Damaged);
        // A file that exists but is no shortcut gives the read error, and neither kind of failure
        // touches the properties Fill set.
        EXPECT_EQ(Raised([&] { Link.Read(); }), Case.ReadError);
        EXPECT_EQ(Snapshot(Link), Before);
    }

    // The language of one component is the language of all; a new one switches back to English.
    Link.SetLangType(ltFrench);
    // Constructing another component resets the shared message language to English.
    // Link.LangType() still reports the French it was given, because the getter returns each
    // object's own setting while messages follow the shared one.
    TQelShellLink Other;
    EXPECT_EQ(Other.LangType(), ltEnglish);
    EXPECT_EQ(Link.LangType(), ltFrench);
    Link.SetFileName(Missing);
    // Link's error is in English because constructing Other changed the shared language.
    EXPECT_EQ(Raised([&] { Link.Read(); }), QStringLiteral("Link not found."));
    // Setting French on Link again changes Other's messages too.
    Link.SetLangType(ltFrench);
    Other.SetFileName(Missing);
    EXPECT_EQ(Raised([&] { Other.Read(); }), QStringLiteral("Lien non trouvé."));
}

// ---- FileName, ShellFolder and conversions ----

TEST_F(QelShellLinkTest, FileNameGetsTheShortcutExtension)
{
    // Only the last suffix is replaced by .lnk, and an existing .lnk in any letter case is kept. A
    // dot in a folder name does not count, and an empty name stays empty.
    const std::pair<QString, QString> Cases[] = {
        {"/x/a.LNK", "/x/a.LNK"},
        {"/x/a", "/x/a.lnk"},
        {"/x/setup.exe", "/x/setup.lnk"},
        {"/x/setup.exe.sha256", "/x/setup.exe.lnk"},
        {"/x.d/a", "/x.d/a.lnk"},
        {"a.lnk", "a.lnk"},
        {"", ""},
    };
    for (const auto& [Value, Expected] : Cases) {
        // A fresh object per case, so no shell folder or earlier name is involved.
        TQelShellLink Fresh;
        Fresh.SetFileName(Value);
        EXPECT_EQ(Fresh.FileName(), Expected) << Value.toStdString();
    }
}

TEST_F(QelShellLinkTest, ShellFolderPlacesTheShortcut)
{
    const QString Desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_FALSE(Desktop.isEmpty());
    // Each folder maps to a Qt standard location. Startup is the autostart folder under the
    // generic config folder, and sfNone gives an empty path.
    EXPECT_EQ(TQelShellLink::ShellFolderPath(sfDesktop), Desktop);
    EXPECT_EQ(TQelShellLink::ShellFolderPath(sfPersonal),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(TQelShellLink::ShellFolderPath(sfPrograms),
              QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    EXPECT_EQ(TQelShellLink::ShellFolderPath(sfStartup),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart");
    EXPECT_TRUE(TQelShellLink::ShellFolderPath(sfNone).isEmpty());
    for (TShellFolder Folder : {sfDesktop, sfFavorites, sfFonts, sfPersonal, sfPrograms, sfRecent, sfSendTo,
                                sfStartMenu, sfStartup, sfTemplates})
        EXPECT_TRUE(QFileInfo(TQelShellLink::ShellFolderPath(Folder)).isAbsolute()) << Folder;

    // A name set with a folder chosen goes into the folder with the shortcut extension.
    Link.SetShellFolder(sfDesktop);
    // With a shell folder chosen, only the base name survives: the folder is replaced and the
    // extension becomes .lnk.
    Link.SetFileName(QStringLiteral("/elsewhere/setup.exe"));
    EXPECT_EQ(Link.FileName(), Desktop + QStringLiteral("/setup.lnk"));

    // Choosing a folder moves the current name and keeps its extension.
    TQelShellLink Moved;
    Moved.SetFileName(QStringLiteral("/x/a.LNK"));
    // Choosing a folder for an existing name moves it there and keeps the .LNK case.
    Moved.SetShellFolder(sfPersonal);
    EXPECT_EQ(Moved.FileName(), TQelShellLink::ShellFolderPath(sfPersonal) + QStringLiteral("/a.LNK"));
    // sfNone leaves the name where the last folder put it instead of restoring /x.
    Moved.SetShellFolder(sfNone);
    EXPECT_EQ(Moved.FileName(), TQelShellLink::ShellFolderPath(sfPersonal) + QStringLiteral("/a.LNK"));

    TQelShellLink Empty;
    // With no name yet, choosing a folder produces none.
    Empty.SetShellFolder(sfDesktop);
    EXPECT_TRUE(Empty.FileName().isEmpty());
}

TEST_F(QelShellLinkTest, TemplatesFolderComesFromTheUserDirsFile)
{
    // A private home, so the user-dirs file can be written without touching the real one.
    struct THomeGuard {
        // HOME is restored in the destructor, so the real value comes back even when an ASSERT
        // below ends the test early.
        QByteArray Real = qgetenv("HOME");
        ~THomeGuard() { qputenv("HOME", Real); }
    } Guard;
    qputenv("HOME", QFile::encodeName(Temp.path()));
    const QString Config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // This confirms the config folder now follows HOME, so the user-dirs file written below is the
    // one that gets read.
    EXPECT_TRUE(Config.startsWith(Temp.path()));
    // With no user-dirs file, the templates folder defaults to Templates in the home folder.
    EXPECT_EQ(TQelShellLink::ShellFolderPath(sfTemplates), Temp.path() + QStringLiteral("/Templates"));
    ASSERT_TRUE(QDir().mkpath(Config));
    QFile Dirs(Config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(Dirs.open(QIODevice::WriteOnly));
    // The comment line must be skipped. $HOME must be expanded to the temporary home, and the
    // bytes C3 A8 decoded as UTF-8.
    Dirs.write("# written by a test\nXDG_TEMPLATES_DIR=\"$HOME/Mod\xC3\xA8les\"\n");
    Dirs.close();
    EXPECT_EQ(TQelShellLink::ShellFolderPath(sfTemplates), Temp.path() + QStringLiteral("/Modèles"));
}

TEST_F(QelShellLinkTest, HotKeysConvertBothWays)
{
    // The high byte holds the modifiers (0x01 Shift, 0x02 Ctrl, 0x04 Alt) and the low byte the
    // key. 0x39 is the main-row 9 and 0x69 the keypad 9; 0x6B is the keypad plus and 0xBD the
    // main-row minus. Each pair must convert in both directions.
    const std::pair<quint16, QKeySequence> Cases[] = {
        {0x0000, {}},
        {0x0141, QKeySequence(Qt::SHIFT | Qt::Key_A)},
        {0x0239, QKeySequence(Qt::CTRL | Qt::Key_9)},
        {0x0487, QKeySequence(Qt::ALT | Qt::Key_F24)},
        {0x0669, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier, Qt::Key_9))},
        {0x026B, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
        {0x02BD, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {0x0221, QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {0x002E, QKeySequence(Qt::Key_Delete)},
        {0x03DE, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Apostrophe)},
    };
    for (const auto& [HotKey, ShortCut] : Cases) {
        SCOPED_TRACE(HotKey);
        EXPECT_EQ(TQelShellLink::ShellHotKeyToShortCut(HotKey), ShortCut);
        EXPECT_EQ(TQelShellLink::ShortCutToShellHotKey(ShortCut), HotKey);
    }
    // Keys the shell has no code for, or whose keypad form is the only one, and Meta.
    EXPECT_EQ(TQelShellLink::ShortCutToShellHotKey(QKeySequence(Qt::CTRL | Qt::Key_Eacute)), 0);
    // Asterisk is given the keypad code 0x6A with no modifier bits.
    EXPECT_EQ(TQelShellLink::ShortCutToShellHotKey(QKeySequence(Qt::Key_Asterisk)), 0x006A);
    // Meta has no bit in the high byte and is dropped, which leaves plain B.
    EXPECT_EQ(TQelShellLink::ShortCutToShellHotKey(QKeySequence(Qt::META | Qt::Key_B)), 0x0042);
}

TEST_F(QelShellLinkTest, WindowStateStoresTheShowCommands)
{
    // Full screen has no show command of its own and is stored like no state, as 1.
    const std::pair<Qt::WindowState, quint32> Cases[] = {
        {Qt::WindowNoState, 1}, {Qt::WindowMinimized, 7}, {Qt::WindowMaximized, 3}, {Qt::WindowFullScreen, 1}};
    // The same file is rewritten for each state.
    Link.SetFileName(PathOf(QStringLiteral("w.lnk")));
    for (const auto& [State, ShowCommand] : Cases) {
        Link.SetWindowState(State);
        Link.Write();
        EXPECT_EQ(Get(Link.FileName()).mid(0x3C, 4), U32(ShowCommand)) << State;
    }
}

TEST_F(QelShellLinkTest, FileIconIsCopiedNotTaken)
{
    TQelFileIcon Icon;
    Icon.SetIconFileName(QStringLiteral("/a.ico"));
    Icon.SetIconIndex(4);
    // SetFileIcon copies the icon's values at the call, so changing Icon afterwards does not reach
    // the link, which keeps its own icon object.
    Link.SetFileIcon(&Icon);
    Icon.SetIconIndex(9);
    EXPECT_NE(Link.FileIcon(), &Icon);
    EXPECT_EQ(Link.FileIcon()->IconFileName(), QStringLiteral("/a.ico"));
    EXPECT_EQ(Link.FileIcon()->IconIndex(), 4);
}

} // namespace
