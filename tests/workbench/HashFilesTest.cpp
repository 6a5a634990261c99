// Hash files: what is accepted when reading, the exact bytes written, backups, the binary test
// and generation from the computed hash or the clipboard.
#include "FileNames.h"
#include "FullDisk.h"
#include "HashFiles.h"
#include "WorkbenchFixture.h"

#include <QDirIterator>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a UTF-16 file image: the byte order mark, then each code unit as two bytes in the chosen
// order, so 'A' becomes 00 41 big-endian and 41 00 little-endian.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : text) {
        const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

TEST_F(WorkbenchTest, ReadingAcceptsEveryFormAndEncoding)
{
    // h mixes cases on purpose; the hash read back is H, its upper-case form, until the case
    // setting is changed below.
    const QString h = QStringLiteral("0123456789abcdef0123456789ABCDEF");
    const QString H = h.toUpper();
    struct Case {
        const char* what;
        QByteArray content;
        QString hash;
        QString file; // relative to the folder; "=" means the text itself
    };
    // The cases show that a BOM picks UTF-8 or UTF-16, that a name byte 0xE9 which is not valid
    // UTF-8 still reads as é, and that CR, LF and CR LF all end lines, with lines joined before
    // the hash and name are taken: a hash broken over two lines reads whole, and two CR-only lines
    // give one name running into the second. The star of the binary form and the parenthesised
    // layout stay in the name.
    const Case cases[] = {
        {"two spaces", (h + "  setup.exe\n").toLatin1(), H, QStringLiteral("setup.exe")},
        {"binary form", (h + " *setup.exe\n").toLatin1(), H, QStringLiteral("*setup.exe")},
        {"parenthesised", ("MD5 (setup.exe) = " + h + "\r\n").toLatin1(), H, QStringLiteral("(setup.exe) = ") + h},
        {"bare", h.toLatin1(), H, QStringLiteral("=")},
        {"CR only, two lines", (h + "  a.bin\r" + h + "  b.bin\r").toLatin1(), H,
         QStringLiteral("a.bin") + h + QStringLiteral("  b.bin")},
        {"joined lines", (h.left(10) + "\n" + h.mid(10)).toLatin1(), H, QStringLiteral("=")},
        {"utf-8 bom", QByteArray("\xEF\xBB\xBF") + h.toLatin1() + "  caf\xC3\xA9.iso", H,
         QStringLiteral("caf\u00e9.iso")},
        {"utf-16le bom", Utf16(h + "  setup.exe\r\n", false), H, QStringLiteral("setup.exe")},
        {"utf-16be bom", Utf16(h + "  setup.exe\n", true), H, QStringLiteral("setup.exe")},
        {"windows-1252 name", (h + "  caf").toLatin1() + "\xE9", H, QStringLiteral("caf\u00e9")},
        {"spaces around =", ("x=  " + h + "\t ").toLatin1(), H + QStringLiteral("\t"), h + QStringLiteral("\t ")},
        {"path inside", (h + "  sub/setup.exe").toLatin1(), H, QStringLiteral("@sub/setup.exe")},
    };
    for (const Case& c : cases) {
        const QString file = Write(QStringLiteral("x.md5"), c.content);
        EXPECT_EQ(bench.ReadHashFromHashFile(file), c.hash) << c.what;
        // "=" expects the whole text of the file joined into one line, "@" a path taken as it
        // stands, and anything else a name inside the test folder.
        QString expected = c.file == QStringLiteral("=")         ? hashfile::LoadJoinedText(file)
                           : c.file.startsWith(QLatin1Char('@')) ? c.file.mid(1)
                                                                 : Path(c.file);
        EXPECT_EQ(bench.ReadFileFromHashFile(file), expected) << c.what;
    }
    // A missing hash file gives empty strings for both the hash and the name.
    EXPECT_EQ(bench.ReadHashFromHashFile(Path(QStringLiteral("none.md5"))), QString());
    EXPECT_EQ(bench.ReadFileFromHashFile(Path(QStringLiteral("none.md5"))), QString());
    // With the case setting at Lower, the upper-case hash in the file comes back lower-cased.
    settings.Case = THashCase::Lower;
    Write(QStringLiteral("y.md5"), "MD5 (setup.exe) = " + kAbcMd5.toLatin1());
    EXPECT_EQ(bench.ReadHashFromHashFile(Path(QStringLiteral("y.md5"))), kAbcMd5.toLower());
}

TEST_F(WorkbenchTest, HugeHashFilesAreReadAsABoundedPrefix)
{
    // 3 MiB with no line break; only MaxTextLength characters come back, not the whole file.
    const QString file = Write(QStringLiteral("big.md5"), QByteArray(3 << 20, 'a'));
    EXPECT_EQ(bench.ReadHashFromHashFile(file).size(), hashfile::MaxTextLength);
}

TEST_F(WorkbenchTest, GeneratedFilesAreByteExactWithABackupAndNoTemporaryLeft)
{
    const QString data = Write(QStringLiteral("setup.exe"), "abc");
    Select({htMD5});
    bench.SetFileName(data);
    bench.ComputeButtonClick();
    // Snapshot of the system temporary folder, so the check below can tell whether writing left a
    // file there.
    const QStringList tempBefore = QDir::temp().entryList({QStringLiteral("QV*")});

    EXPECT_TRUE(bench.GenerateHashFile(htMD5, hsApplication));
    const QByteArray expected = kAbcMd5.toLatin1() + "  setup.exe\n";
    // 32 hex digits, two spaces, the 9 characters of "setup.exe" and one LF make 44 bytes.
    EXPECT_EQ(expected.size(), 44);
    EXPECT_EQ(Read(data + ".md5"), expected);
    // Once the hash is filed, the row's filed hash equals the computed one and the verdict reads
    // "No".
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("MD5 %1 No").arg(kAbcMd5)});
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("QV*")}), tempBefore);

    // Over an existing hash file the old content is kept as the backup.
    Write(QStringLiteral("setup.exe.md5"), "old content\r\n");
    // Without the file name the line is the bare hash and an LF.
    settings.IncludeFileName = false;
    EXPECT_TRUE(bench.GenerateHashFile(htMD5, hsApplication));
    EXPECT_EQ(Read(data + ".md5"), kAbcMd5.toLatin1() + "\n");
    // The backup is named by putting a tilde before the extension and keeps the old bytes exactly,
    // CR LF included.
    EXPECT_EQ(Read(Path(QStringLiteral("setup.exe.~md5"))), QByteArray("old content\r\n"));
}

TEST_F(WorkbenchTest, BinaryModeLineForBinaryDataFiles)
{
    QByteArray binary(300, 'x'); // longer than 255 bytes with no line break early on
    const QString data = Write(QStringLiteral("disk.img"), binary);
    // IgnoreBinaryMode is turned off so the binary test decides the line's marker.
    Select({htCRC32});
    settings.IgnoreBinaryMode = false;
    bench.SetFileName(data);
    bench.ComputeButtonClick();
    ASSERT_TRUE(bench.GenerateHashFile(htCRC32, hsApplication));
    // Binary data gets the " *" marker before the name.
    EXPECT_EQ(Read(data + ".crc32"), results.Row(0).Computed.toLatin1() + " *disk.img\n");

    // The data file is replaced by text without recomputing; the marker changes, so the binary
    // test reads the data file each time a hash file is generated.
    Write(QStringLiteral("disk.img"), "plain text\n");
    ASSERT_TRUE(bench.GenerateHashFile(htCRC32, hsApplication));
    EXPECT_TRUE(Read(data + ".crc32").endsWith("  disk.img\n"));
}

TEST_F(WorkbenchTest, EmptyHashNeverReplacesAHashFile)
{
    const QString data = Write(QStringLiteral("setup.exe"), "abc");
    bench.SetFileName(data);
    Write(QStringLiteral("setup.exe.md5"), "keep me");
    // An empty hash is refused with a false result, before any backup is made.
    EXPECT_TRUE(!bench.WriteHashToHashFile(data + ".md5", QString()));
    EXPECT_EQ(Read(data + ".md5"), QByteArray("keep me"));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("setup.exe.~md5"))));
}

TEST_F(WorkbenchTest, ClipboardGenerationChecksTheLength)
{
    const QString data = Write(QStringLiteral("setup.exe"), "abc");
    Select({htMD5, htSHA256});
    bench.SetFileName(data);
    bench.ComputeButtonClick();

    // With no clipboard text the length check fails and the message names the type and the 64
    // characters SHA256 needs.
    ui.Clipboard.reset(); // no text on the clipboard
    EXPECT_FALSE(bench.GenerateHashFile(htSHA256, hsClipboard));
    EXPECT_EQ(ui.Messages,
              QStringList{QStringLiteral("error: Incorrect hash length. SHA256 hash should be 64 chars long.")});
    EXPECT_FALSE(QFile::exists(data + ".sha256"));

    // Spaces between groups and a trailing CR LF go; the case follows the settings.
    ui.Clipboard = QStringLiteral("90015098 3cd24fb0 d6963f7d 28e17f72\r\n");
    EXPECT_TRUE(bench.GenerateHashFile(htMD5, hsClipboard));
    EXPECT_EQ(Read(data + ".md5"), kAbcMd5.toLatin1() + "  setup.exe\n");
    // The filed hash now matches the computed one, so the MD5 row reads "No".
    EXPECT_EQ(VerdictText(results.Row(results.FindListItem(QStringLiteral("MD5"), 0)).Verdict), QStringLiteral("No"));

    // A row that is not there: nothing, and no message.
    ui.Messages.clear();
    // Tiger was not selected, so it has no row to file from.
    EXPECT_FALSE(bench.GenerateHashFile(htTiger, hsClipboard));
    EXPECT_TRUE(ui.Messages.isEmpty());
}

TEST_F(WorkbenchTest, GenerateButtonWritesEverySelectedRow)
{
    const QString data = Write(QStringLiteral("f.iso"), "abc");
    Select({htCRC16, htSHA1, htTiger});
    bench.SetFileName(data);
    bench.ComputeButtonClick();
    // One file per selected row; MD5 was not selected, so it gets none, and every row then reads
    // "No".
    bench.GenerateButtonClick();
    for (const char* ext : {".crc16", ".sha1", ".tiger"})
        EXPECT_TRUE(QFile::exists(data + ext)) << ext;
    EXPECT_FALSE(QFile::exists(data + ".md5"));
    for (const TResultRow& row : results.Rows())
        EXPECT_EQ(VerdictText(row.Verdict), QStringLiteral("No"));
}

// The entries of Folder, every name kept, sorted, joined by "|".
QString EntriesIn(const QString& Folder)
{
    std::vector<filenames::TFolderEntry> entries;
    filenames::ListFolder(Folder, entries);
    QStringList names;
    for (const filenames::TFolderEntry& entry : entries)
        names << entry.Name;
    // Sorted, so the comparison does not depend on the order ListFolder returns.
    std::sort(names.begin(), names.end());
    return names.join(QLatin1Char('|'));
}

TEST_F(WorkbenchTest, AFullDiskKeepsTheOldHashFileAndTheRow)
{
    // The test needs a small disk that can be filled; when it cannot be mounted the test is
    // skipped with the reason.
    const TFullDisk disk(Path(QStringLiteral("disk")));
    if (!disk.Mounted()) GTEST_SKIP() << disk.Error.toStdString();
    struct Case {
        const char* what;
        QByteArray old; // the hash file before, none when empty
        QString reasonPart;
    };
    // With an old hash file the backup copy is what fails; without one, writing the new file
    // fails.
    const Case cases[] = {
        {"the backup copy cannot be made", "00000000000000000000000000000000  setup.exe\n",
         QStringLiteral("The backup copy")},
        {"a new hash file cannot be written", {}, QStringLiteral("No space left on device")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files from the case before are removed so each case starts on an empty disk.
        for (const QString& name : QDir(disk.Folder()).entryList(QDir::Files))
            QFile::remove(disk.Folder() + QLatin1Char('/') + name);
        const QString data = Write(QStringLiteral("disk/setup.exe"), "abc");
        if (!c.old.isEmpty()) Write(QStringLiteral("disk/setup.exe.md5"), c.old);
        Select({htMD5});
        bench.SetFileName(data);
        bench.ComputeButtonClick();
        ASSERT_EQ(results.Count(), 1);
        const QStringList rowsBefore = Rows();
        // The disk is filled only after the compute, so only the generation meets the lack of
        // space.
        disk.Fill();
        // The listing after filling is the baseline: generation must neither leave a file behind
        // nor remove one.
        const QString entries = EntriesIn(disk.Folder());
        ui.Messages.clear();

        EXPECT_FALSE(bench.GenerateSelected(hsApplication));
        ASSERT_EQ(ui.Messages.size(), 1);
        // The message starts with the quoted path and a CR, then gives the reason.
        EXPECT_TRUE(ui.Messages[0].startsWith(QStringLiteral("error: Cannot write \"%1.md5\".\r").arg(data)))
            << ui.Messages[0].toStdString();
        EXPECT_TRUE(ui.Messages[0].contains(c.reasonPart)) << ui.Messages[0].toStdString();
        EXPECT_TRUE(ui.Messages[0].contains(QStringLiteral("No space left on device"))) << ui.Messages[0].toStdString();
        // The row must not change to show a hash that never reached the disk.
        EXPECT_EQ(Rows(), rowsBefore) << "the row shows a hash that was not filed";
        if (c.old.isEmpty())
            EXPECT_FALSE(QFile::exists(data + ".md5"));
        else
            EXPECT_EQ(Read(data + ".md5"), c.old);
        EXPECT_EQ(EntriesIn(disk.Folder()), entries) << "a file was left behind or removed";
    }
}

TEST(HashFileWriting, BytesPermissionsAndLinksAreKept)
{
    QTemporaryDir dir;
    // The folder as raw bytes, so names that are not valid UTF-8 can be built and checked byte for
    // byte.
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    // Reads up to 4096 bytes through POSIX calls, bypassing Qt's name handling; a file that cannot
    // be opened reads as "<missing>".
    const auto bytesOf = [](const QByteArray& Path) {
        QByteArray content(4096, 0);
        const int fd = ::open(Path.constData(), O_RDONLY);
        const ssize_t got = fd < 0 ? -1 : ::read(fd, content.data(), size_t(content.size()));
        if (fd >= 0) ::close(fd);
        return got < 0 ? QByteArray("<missing>") : content.left(got);
    };
    const auto modeOf = [](const QByteArray& Path) {
        // lstat, not stat, so a symbolic link is seen as the link itself.
        struct stat info {};
        return ::lstat(Path.constData(), &info) == 0 ? info.st_mode : 0;
    };

    // A name that is not UTF-8 is written as the disk spells it.
    const QString data = filenames::Decode(folder + "caf\xE9.iso");
    hashfile::WriteHashFile(data + QStringLiteral(".md5"),
                            hashfile::HashFileLine(QStringLiteral("H"), hashfile::NameOf(data), true, false));
    EXPECT_EQ(bytesOf(folder + "caf\xE9.iso.md5"), QByteArray("H  caf\xE9.iso\n"));

    // A replaced hash file keeps its permissions, and so does its backup.
    ASSERT_EQ(::chmod((folder + "caf\xE9.iso.md5").constData(), 0640), 0);
    hashfile::WriteHashFile(data + QStringLiteral(".md5"), QStringLiteral("G"));
    EXPECT_EQ(bytesOf(folder + "caf\xE9.iso.md5"), QByteArray("G\n"));
    EXPECT_EQ(bytesOf(folder + "caf\xE9.iso.~md5"), QByteArray("H  caf\xE9.iso\n"));
    EXPECT_EQ(modeOf(folder + "caf\xE9.iso.md5") & 07777, 0640u);
    EXPECT_EQ(modeOf(folder + "caf\xE9.iso.~md5") & 07777, 0640u);

    // Through a link: the file it leads to is replaced, the link stays.
    ASSERT_EQ(::symlink("real.md5", (folder + "link.md5").constData()), 0);
    WriteTestFile(dir.filePath(QStringLiteral("real.md5")), "old\n");
    // The backup of a write through a link is named after the link, which is why link.~md5 appears
    // in the listing below.
    hashfile::WriteHashFile(dir.filePath(QStringLiteral("link.md5")), QStringLiteral("K"));
    EXPECT_TRUE(S_ISLNK(modeOf(folder + "link.md5")));
    EXPECT_EQ(bytesOf(folder + "real.md5"), QByteArray("K\n"));

    // Lines end at CR LF, LF or CR and are written with a single LF; bytes stay as they are.
    WriteTestFile(dir.filePath(QStringLiteral("in.txt")), "a\r\nb\rc\n\n\xE9\xFF\r\r\nlast");
    hashfile::CopyTextFile(dir.filePath(QStringLiteral("in.txt")), dir.filePath(QStringLiteral("out.txt")));
    // "\r\r\n" is two line ends, a CR and then a CR LF, so it gives two LFs; the last line gains
    // an LF, and 0xE9 0xFF pass through unchanged.
    EXPECT_EQ(bytesOf(folder + "out.txt"), QByteArray("a\nb\nc\n\n\xE9\xFF\n\nlast\n"));
    // Nothing else may remain in the folder, so a temporary file left by any write would show up
    // here.
    EXPECT_EQ(EntriesIn(dir.path()),
              filenames::Decode("caf\xE9.iso.md5|caf\xE9.iso.~md5|in.txt|link.md5|link.~md5|out.txt|real.md5"))
        << "a temporary file was left";
}

TEST(HashFileHelpers, BinaryTest)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray content;
        bool binary;
    };
    // The cases pin the rules as they stand: empty and short printable text is not binary, 300
    // bytes with no line break is, and a line break within the first 100 bytes makes the same
    // length text; a control byte other than tab, CR, LF and a trailing Ctrl-Z, or an undefined
    // Windows-1252 byte, makes a file binary.
    const Case cases[] = {
        {"empty", "", false},
        {"short printable", "hello world", false},
        {"long without a line break", QByteArray(300, 'a'), true},
        {"long with a line break", QByteArray(100, 'a') + "\n" + QByteArray(300, 'a'), false},
        {"long, NUL before the break", "ab\0cd\n" + QByteArray(300, 'a'), true},
        {"short, NUL then control bytes", QByteArray("abc\0\x01\x02", 6), false},
        {"control byte", "abc\x01", true},
        {"first byte 255",
         "\xFF"
         "abc",
         true},
        {"trailing Ctrl-Z", "abc\x1A", false},
        {"tabs and line ends", "a\tb\r\nc", false},
        {"undefined Windows-1252 byte", "abc\x81", true},
        {"accented letters", "caf\xE9", false},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("f"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        EXPECT_EQ(hashfile::IsBinaryFile(path), c.binary) << c.what;
    }
    // A missing file and a folder both count as not binary.
    EXPECT_FALSE(hashfile::IsBinaryFile(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(hashfile::IsBinaryFile(dir.path()));
}

TEST(HashFileHelpers, NamesAndLines)
{
    // The tilde goes after the last dot of the last path part; with no extension ".~" is appended,
    // and a dot in the folder is ignored.
    EXPECT_EQ(hashfile::BackupFileName(QStringLiteral("/d/setup.exe.md5")), QStringLiteral("/d/setup.exe.~md5"));
    EXPECT_EQ(hashfile::BackupFileName(QStringLiteral("/d.x/noext")), QStringLiteral("/d.x/noext.~"));
    EXPECT_EQ(hashfile::WithoutExtension(QStringLiteral("/x.md5/setup.exe.md5")), QStringLiteral("/x.md5/setup.exe"));
    EXPECT_EQ(hashfile::WithoutExtension(QStringLiteral("/x.md5/setup")), QStringLiteral("/x.md5/setup"));
    // With the name left out the binary flag has no effect; with it, two spaces mark text and " *"
    // marks binary.
    EXPECT_EQ(hashfile::HashFileLine(QStringLiteral("H"), QStringLiteral("n"), false, true), QStringLiteral("H"));
    EXPECT_EQ(hashfile::HashFileLine(QStringLiteral("H"), QStringLiteral("n"), true, false), QStringLiteral("H  n"));
    EXPECT_EQ(hashfile::HashFileLine(QStringLiteral("H"), QStringLiteral("n"), true, true), QStringLiteral("H *n"));
    // A line break in the name would make two lines of one.
    EXPECT_EQ(hashfile::HashFileLine(QStringLiteral("H"), QStringLiteral("a\nb"), true, true), QStringLiteral("H"));
    // A CR in the name drops the name just as an LF does.
    EXPECT_EQ(hashfile::HashFileLine(QStringLiteral("H"), QStringLiteral("a\rb"), true, false), QStringLiteral("H"));
}

TEST(HashFileHelpers, FolderNamesLeaveOutFoldersAndLinksToThem)
{
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    for (const char* name : {"b.iso", ".hidden.md5", "a.iso.sha1", "caf\xC3\xA9.iso"})
        WriteTestFile(d + QString::fromUtf8(name), "x");
    ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("sub.iso")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("sub.iso"), d + QStringLiteral("to-folder.iso")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("b.iso"), d + QStringLiteral("to-file.iso")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("gone"), d + QStringLiteral("broken.iso")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + QStringLiteral("pipe.iso")).constData(), 0600), 0);

    const auto all = [](const QString&) { return true; };
    const hashfile::TFolderNames names(dir.path());
    // Files, hidden files, a FIFO, a link to a file and a broken link are listed, in sorted order;
    // the folder and the link to a folder are not.
    EXPECT_EQ(names.Select(all),
              QStringList({QStringLiteral(".hidden.md5"), QStringLiteral("a.iso.sha1"), QStringLiteral("b.iso"),
                           QStringLiteral("broken.iso"), QString::fromUtf8("caf\xC3\xA9.iso"),
                           QStringLiteral("pipe.iso"), QStringLiteral("to-file.iso")}));
    const auto isoOnly = [](const QString& name) { return name.endsWith(QLatin1String(".iso")); };
    // The five are b.iso, broken.iso, café.iso, pipe.iso and to-file.iso; sub.iso and
    // to-folder.iso are left out.
    EXPECT_EQ(hashfile::TFolderNames(d).Select(isoOnly).size(), 5);
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(hashfile::TFolderNames(d + QStringLiteral("missing")).Select(all).isEmpty());

    // Listed once: a name added later is not in the same listing.
    WriteTestFile(d + QStringLiteral("later.iso"), "x");
    // The names are read when the object is built, so later files do not appear.
    EXPECT_FALSE(names.Select(all).contains(QStringLiteral("later.iso")));
}

TEST(HashFileHelpers, RowFinder)
{
    TResultModel model;
    model.Add({QStringLiteral("MD5"), QStringLiteral("AA"), QStringLiteral("BB"), TVerdict::Mismatch});
    model.Add({QStringLiteral("SHA1"), QStringLiteral("CC"), QStringLiteral("AA"), TVerdict::Mismatch});
    // Column 0 holds the caption, matched with case.
    EXPECT_EQ(model.FindListItem(QStringLiteral("SHA1"), 0), 1);
    EXPECT_EQ(model.FindListItem(QStringLiteral("sha1"), 0), -1);
    // Column 2 holds the filed hash, so "AA" is found in the SHA1 row.
    EXPECT_EQ(model.FindListItem(QStringLiteral("AA"), 2), 1);
    // Column -1 searches every column, so the first row, with "AA" as its computed hash, comes
    // first.
    EXPECT_EQ(model.FindListItem(QStringLiteral("AA"), -1), 0);
    // A column past the end finds nothing.
    EXPECT_EQ(model.FindListItem(QStringLiteral("AA"), 9), -1);
}

} // namespace

namespace {

TEST(ResultModelSort, PersistentIndexesFollowTheirRows)
{
    TResultModel model;
    for (const char* name : {"SHA1", "CRC32", "MD5"})
        model.Add({QString::fromLatin1(name), {}, {}, TVerdict::NotAvailable});
    // Column 1 of the MD5 row, held as a persistent index across sorts.
    const QPersistentModelIndex md5 = model.index(2, 1);
    model.Sort(0, true);
    EXPECT_EQ(model.Row(0).Caption, QStringLiteral("CRC32"));
    // Sorted ascending by caption: CRC32, MD5, SHA1, so MD5 moves from row 2 to row 1.
    EXPECT_EQ(md5.row(), 1);
    model.Sort(0, false);
    // Descending gives SHA1, MD5, CRC32, so MD5 stays at row 1.
    EXPECT_EQ(md5.row(), 1);
    EXPECT_EQ(model.Row(0).Caption, QStringLiteral("SHA1"));
}

} // namespace
