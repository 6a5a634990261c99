// Checksum lists: the lines of the three formats, the type rules, names, and lists that the
// common command-line tools write.
#include "ChecksumList.h"
#include "ChecksumListWriter.h"
#include "ListTypeHint.h"
#include "QelTextFile.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Hex strings of 64 and 32 digits, the lengths of SHA-256 and MD5 digests.
const QString kSha256 = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
const QString kMd5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");

// One line is parsed alone. The list's file name matters because it can fix the type that a hash's
// length must fit.
struct TLineCase {
    const char* what;
    QString list; // the list's file name
    QString line;
    THashType type; // htUndefined: the line is malformed
    QString name;
};

TEST(ChecksumList, LinesOfEveryFormat)
{
    // The fillers have the digit counts of SHA-1 (40), Tiger (48), SHA-384 (96), SHA-512 (128),
    // SHA-224 (56) and CRC32 (8). Only their length and hex digits matter, not whether they are
    // real hashes.
    const QString sha1(40, u'a'), tiger(48, u'b'), sha384(96, u'c'), sha512(128, u'd'), sha224(56, u'e'),
        crc = QStringLiteral("1234ABCD");
    const TLineCase cases[] = {
        // GNU
        {"text mode", "SHA256SUMS", kSha256 + "  setup.iso", htSHA256, "setup.iso"},
        {"binary mode", "SHA256SUMS", kSha256 + " *setup.iso", htSHA256, "setup.iso"},
        {"upper-case hex", "SHA256SUMS", kSha256.toUpper() + "  a", htSHA256, "a"},
        {"name with blanks kept", "SHA256SUMS", kSha256 + "   two  blanks ", htSHA256, " two  blanks "},
        {"escaped name", "SHA256SUMS", "\\" + kSha256 + "  a\\nb\\\\c\\rd", htSHA256, "a\nb\\c\rd"},
        {"unknown escape", "SHA256SUMS", "\\" + kSha256 + "  a\\tb", htUndefined, ""},
        {"backslash kept without the leading one", "SHA256SUMS", kSha256 + "  dir\\file", htSHA256, "dir\\file"},
        {"length does not fit the list's type", "SHA256SUMS", kMd5 + "  a", htUndefined, ""},
        {"no name", "SHA256SUMS", kSha256 + "  ", htUndefined, ""},
        {"a list of one-space lines", "SHA256SUMS", kSha256 + " a", htSHA256, "a"},
        {"not hex", "SHA256SUMS", QString(64, u'g') + "  a", htUndefined, ""},
        {"type by length: CRC32", "list.txt", crc + "  a", htCRC32, "a"},
        {"type by length: MD5", "list.txt", kMd5 + "  a", htMD5, "a"},
        {"type by length: SHA1", "list.txt", sha1 + "  a", htSHA1, "a"},
        {"type by length: Tiger", "list.txt", tiger + "  a", htTiger, "a"},
        {"type by length: SHA256", "list.txt", kSha256 + "  a", htSHA256, "a"},
        {"type by length: SHA384", "list.txt", sha384 + "  a", htSHA384, "a"},
        {"type by length: SHA512", "list.txt", sha512 + "  a", htSHA512, "a"},
        {"no type for the length", "list.txt", QString(30, u'a') + "  a", htUndefined, ""},
        {"type by extension", "files.md5", kMd5 + "  a", htMD5, "a"},
        // BSD
        {"tagged", "CHECKSUM", "SHA256 (Fedora.iso) = " + kSha256, htSHA256, "Fedora.iso"},
        {"tagged without blanks", "CHECKSUM", "SHA256(x)= " + kSha256, htSHA256, "x"},
        {"name ends at the last parenthesis", "CHECKSUM", "SHA256 (a (1).iso) = " + kSha256, htSHA256, "a (1).iso"},
        {"tag wins over the list's name", "SHA256SUMS", "MD5 (a) = " + kMd5, htMD5, "a"},
        {"OpenSSL's SHA2 tag", "x", "SHA2-256(a)= " + kSha256, htSHA256, "a"},
        {"lower-case tag", "x", "sha1 (a) = " + sha1, htSHA1, "a"},
        {"RMD160", "x", "RMD160 (a) = " + sha1, htRipeMD160, "a"},
        {"TIGER", "x", "TIGER (a) = " + tiger, htTiger, "a"},
        {"CRC32", "x", "CRC32 (a) = " + crc, htCRC32, "a"},
        {"escaped tagged name", "x", "\\SHA256 (a\\nb) = " + kSha256, htSHA256, "a\nb"},
        {"tag that is no type", "x", "HELLO (a) = " + kSha256, htUndefined, ""},
        {"tag aligned with blanks", "x", "MD5    (a) = " + kMd5, htMD5, "a"},
        {"leading blanks and a tab", "SHA256SUMS", " \t " + kSha256 + "  a", htSHA256, "a"},
        {"tab between hash and name", "SHA256SUMS", kSha256 + "\ta b", htSHA256, "a b"},
        {"tab and binary mark", "SHA256SUMS", kSha256 + "\t*a", htSHA256, "a"},
        {"CR inside a name", "SHA256SUMS", kSha256 + "  a\rb", htSHA256, "a\rb"},
        {"name that is not UTF-8", "SHA256SUMS", kSha256 + "  caf" + QChar(0xDCE9), htSHA256,
         "caf" + QString(QChar(0xDCE9))},
        {"leading dash", "SHA256SUMS", kSha256 + "  -x", htSHA256, "-x"},
        {"tag with a hash of the wrong length", "x", "SHA1 (a) = " + kMd5, htUndefined, ""},
        // The tags and line forms of the newer types' tools
        {"sha224sum --tag", "x", "SHA224 (a) = " + sha224, htSHA224, "a"},
        {"rhash's SHA3 tag", "x", "SHA3-256 (a) = " + kSha256, htSHA3_256, "a"},
        {"SHA3 with an underscore", "x", "SHA3_512 (a) = " + sha512, htSHA3_512, "a"},
        {"OpenSSL's SHA3 line", "x", "SHA3-384(a)= " + sha384, htSHA3_384, "a"},
        {"SHA3-224", "x", "sha3-224 (a) = " + sha224, htSHA3_224, "a"},
        {"b2sum --tag", "x", "BLAKE2b (a) = " + sha512, htBLAKE2b, "a"},
        {"BLAKE2b with its length", "x", "BLAKE2b-512 (a) = " + sha512, htBLAKE2b, "a"},
        {"OpenSSL's BLAKE2b line", "x", "BLAKE2B-512(a)= " + sha512, htBLAKE2b, "a"},
        {"BLAKE2s256", "x", "BLAKE2s256 (a) = " + kSha256, htBLAKE2s, "a"},
        {"OpenSSL's BLAKE2s line", "x", "BLAKE2S-256(a)= " + kSha256, htBLAKE2s, "a"},
        {"BLAKE3", "x", "BLAKE3 (a) = " + kSha256, htBLAKE3, "a"},
        {"xxhsum's BSD line", "x", "XXH128 (a) = " + kMd5, htXXH128, "a"},
        {"BLAKE2b's tag with SHA-512's length only", "x", "BLAKE2b (a) = " + kSha256, htUndefined, ""},
        {"b2sum's list", "b2sums.txt", sha512 + "  a", htBLAKE2b, "a"},
        {"b3sum's list", "B3SUMS", kSha256 + "  a", htBLAKE3, "a"},
        {"xxh128sum's list", "xxh128sums.txt", kMd5 + "  a", htXXH128, "a"},
        {"SHA3 list", "SHA3-256SUMS", kSha256 + "  a", htSHA3_256, "a"},
        {"by extension, a name with a dash", "a.sha3-512", sha512 + "  a", htSHA3_512, "a"},
        {"56 digits in a list that names no type", "list.txt", sha224 + "  a", htUndefined, ""},
        // SFV
        {"sfv", "disk.sfv", "my file.bin " + crc, htCRC32, "my file.bin"},
        {"sfv lower-case hex and a tab", "disk.SFV", "a.bin\t1234abcd", htCRC32, "a.bin"},
        {"sfv without a crc", "disk.sfv", "a.bin", htUndefined, ""},
        {"sfv crc too short", "disk.sfv", "a.bin 1234ABC", htUndefined, ""},
    };
    // A tag such as "SHA256 (name) = hash" fixes the type over the list's name. The name ends at
    // the last closing parenthesis, and the hash must still have the tag's length. An SFV line is
    // the name, a blank or tab, and eight hex digits. A malformed line gives no entry and a count
    // of one, and a good one gives one entry numbered from 1.
    for (const TLineCase& c : cases) {
        const TChecksumList list = checksumlist::ParseLines({c.line}, c.list);
        if (c.type == htUndefined) {
            EXPECT_TRUE(list.Entries.empty()) << c.what;
            EXPECT_EQ(list.Malformed, 1) << c.what;
            continue;
        }
        ASSERT_EQ(list.Entries.size(), 1u) << c.what;
        EXPECT_EQ(list.Malformed, 0) << c.what;
        EXPECT_EQ(list.Entries[0].Type, c.type) << c.what;
        EXPECT_EQ(list.Entries[0].Name, c.name) << c.what;
        EXPECT_EQ(list.Entries[0].Line, 1) << c.what;
    }
}

TEST(ChecksumList, CommentsBlankLinesOneSpaceListsAndForcedTypes)
{
    const TChecksumList gnu = checksumlist::ParseLines(
        {"# made by hand", "", "   ", kSha256 + "  a", "; not a comment here", kSha256 + " *b"}, "SHA256SUMS");
    ASSERT_EQ(gnu.Entries.size(), 2u);
    EXPECT_EQ(gnu.Entries[1].Line, 6);
    EXPECT_EQ(gnu.Malformed, 1);

    // In an SFV list ';' starts a comment, while '#' is part of a name.
    const TChecksumList sfv = checksumlist::ParseLines({"; made by hand", "# a name 1234ABCD"}, "x.sfv");
    ASSERT_EQ(sfv.Entries.size(), 1u);
    EXPECT_EQ(sfv.Entries[0].Name, "# a name");

    // A list whose every line has one blank between hash and name: the blank is the separator.
    const TChecksumList oneSpace = checksumlist::ParseLines({kMd5 + " a b", kMd5 + " c"}, "list.txt");
    ASSERT_EQ(oneSpace.Entries.size(), 2u);
    EXPECT_EQ(oneSpace.Entries[0].Name, "a b");
    // In a list of two-blank lines, "HASH  NAME" keeps its name's own leading blank.
    const TChecksumList mixed = checksumlist::ParseLines({kMd5 + "  a", kMd5 + "   b"}, "list.txt");
    ASSERT_EQ(mixed.Entries.size(), 2u);
    EXPECT_EQ(mixed.Entries[1].Name, " b");

    // A forced type decides untagged lines, not tagged ones.
    const TChecksumList forced = checksumlist::ParseLines({kMd5 + "  a", "SHA256 (b) = " + kSha256}, "list.txt", htMD4);
    ASSERT_EQ(forced.Entries.size(), 2u);
    // htMD4 is applied even though 32 digits alone would give MD5.
    EXPECT_EQ(forced.Entries[0].Type, htMD4);
    EXPECT_EQ(forced.Entries[1].Type, htSHA256);
}

TEST(ChecksumList, TypesFromListNames)
{
    // SUMS-family names, sum files and extensions give a type in any letter case, and folders in
    // the path do not matter. "CHECKSUM", "sums", "SHA3SUMS" without a length and "xxhsums.txt"
    // give none.
    const struct {
        const char* name;
        THashType type;
    } cases[] = {
        {"SHA256SUMS", htSHA256},
        {"/dl/sha256sum.txt", htSHA256},
        {"x.sha256", htSHA256},
        {"MD5SUMS", htMD5},
        {"x.md5", htMD5},
        {"SHA1SUMS", htSHA1},
        {"SHA512SUMS", htSHA512},
        {"a.sfv", htCRC32},
        {"x.sha1sum", htSHA1},
        {"CHECKSUM", htUndefined},
        {"sums", htUndefined},
        {"notes.txt", htUndefined},
        {"B2SUMS", htBLAKE2b},
        {"b2sums.txt", htBLAKE2b},
        {"B3SUMS", htBLAKE3},
        {"b3sums.txt", htBLAKE3},
        {"SHA224SUMS", htSHA224},
        {"SHA3-256SUMS", htSHA3_256},
        {"sha3_384sums", htSHA3_384},
        {"xxh128sums.txt", htXXH128},
        {"x.xxh128", htXXH128},
        {"x.BLAKE2s", htBLAKE2s},
        {"x.sha3-224", htSHA3_224},
        {"CHECKSUM.BLAKE2b", htBLAKE2b},
        {"SHA3SUMS", htUndefined},
        {"xxhsums.txt", htUndefined},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checksumlist::TypeFromListName(QString::fromLatin1(c.name)), c.type) << c.name;
}

TEST(ChecksumList, UnknownTypesAreNotCheckedAndNotMalformed)
{
    // UnknownTypeFromListName gives, in upper case, a type that a list's name names but the parser
    // does not support. It gives an empty string for a supported type or for no type at all.
    const struct {
        const char* name;
        const char* type; // empty: a known type or none
    } names[] = {
        {"xxh64sums.txt", "XXH64"},
        {"x.whirlpool", "WHIRLPOOL"},
        {"SHA3SUMS", "SHA3"},
        {"B2BSUMS", ""},
        {"b2sums.txt", ""},
        {"x.sha224", ""},
        {"SHA256SUMS", ""},
        {"CHECKSUM", ""},
        {"notes.txt", ""},
        {"checksums.txt", ""},
        {"x.md5", ""},
        {"sums", ""},
    };
    for (const auto& n : names)
        EXPECT_EQ(checksumlist::UnknownTypeFromListName(QString::fromLatin1(n.name)), QString::fromLatin1(n.type))
            << n.name;

    // xxhsum's 64-bit lines: the list's name tells a type Tessaly does not know.
    const TChecksumList xxh64 =
        checksumlist::ParseLines({QString(16, u'a') + "  a", QString(16, u'b') + "  b"}, "xxh64sums.txt");
    // Lines of a type the parser lacks are neither entries nor malformed. One Unsupported record
    // per type counts its lines, here 2.
    EXPECT_TRUE(xxh64.Entries.empty());
    EXPECT_EQ(xxh64.Malformed, 0);
    ASSERT_EQ(xxh64.Unsupported.size(), 1u);
    EXPECT_EQ(xxh64.Unsupported[0].Type, "XXH64");
    EXPECT_EQ(xxh64.Unsupported[0].Lines, 2);

    // A tag names the type of its own line only.
    const TChecksumList tagged = checksumlist::ParseLines(
        {"XXH3 (a) = " + QString(16, u'a'), "BLAKE2bp (b) = " + kSha256, "SHA256 (c) = " + kSha256}, "CHECKSUM");
    // A tag only marks its own line, so the XXH3 and BLAKE2bp lines each add an Unsupported record
    // in line order, while the SHA256 line is an entry.
    ASSERT_EQ(tagged.Entries.size(), 1u);
    EXPECT_EQ(tagged.Malformed, 0);
    ASSERT_EQ(tagged.Unsupported.size(), 2u);
    EXPECT_EQ(tagged.Unsupported[0].Type, "XXH3");
    EXPECT_EQ(tagged.Unsupported[1].Type, "BLAKE2bp");
}

TEST(ChecksumList, ListNamesFoundBesideAFile)
{
    const struct {
        const char* name;
        bool list;
        THashType type;
    } cases[] = {
        {"Fedora-Workstation-39-x86_64-CHECKSUM", true, htUndefined},
        {"CHECKSUM.SHA512-FreeBSD-14.0-RELEASE-amd64", true, htSHA512},
        {"app_1.0_checksums.txt", true, htUndefined},
        {"tool-1.2-checksums.txt", true, htUndefined},
        {"SHA256SUMS-amd64", true, htSHA256},
        {"SHA256SUMS.gpg", false, htSHA256},
        {"notes.txt", false, htUndefined},
        {"summary.iso", false, htUndefined},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // IsListName is expected to be true whenever the name gives a type, so "SHA256SUMS.gpg"
        // counts through its type even though its list column is false. Names built on CHECKSUM or
        // checksums with a prefix or suffix count too.
        EXPECT_EQ(checksumlist::IsListName(name), c.list || c.type != htUndefined) << c.name;
        EXPECT_EQ(checksumlist::TypeFromListName(name), c.type) << c.name;
    }
}

TEST(ChecksumList, StreamedReading)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("SHA256SUMS"));
    const QByteArray hash = kSha256.toLatin1();
    // A name ten bytes past the reader's line bound.
    const QByteArray longName(checksumlist::TListReader::MaxLineBytes + 10, 'n');

    // Each line decoded on its own: a Latin-1 name beside a UTF-8 one; a line past the bound is
    // one malformed line, whatever falls at its pieces' starts; a CR LF ends a line, a lone CR not.
    WriteTestFile(list, "\xEF\xBB\xBF" + hash + "  caf\xE9\r\n" + hash + "  caf\xC3\xA9\n" + hash + "  " + longName +
                            hash + "  piece\n" + hash + "  a\rb\n" + hash + "  last");
    // The third line runs from the long name through "piece", since no line break divides them,
    // and it is one malformed line; the next line is still numbered 4. The first line's byte order
    // mark and CR LF leave no trace in its name.
    const TChecksumList read = checksumlist::Read(list);
    ASSERT_EQ(read.Entries.size(), 4u);
    // The Latin-1 byte E9 is not valid UTF-8 and is kept as the code unit 0xDC00 plus the byte,
    // while the next line's UTF-8 pair decodes to é.
    EXPECT_EQ(read.Entries[0].Name, "caf" + QString(QChar(0xDCE9)));
    EXPECT_EQ(read.Entries[1].Name, QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_EQ(read.Entries[2].Name, "a\rb");
    EXPECT_EQ(read.Entries[2].Line, 4);
    EXPECT_EQ(read.Entries[3].Name, "last");
    EXPECT_EQ(read.Malformed, 1);

    // A UTF-16 list is read as text.
    const QString utf16 = kSha256 + "  \u00e9t\u00e9\r\n";
    // FF FE marks UTF-16 little-endian, and the code units follow in the host's byte order.
    QByteArray le("\xFF\xFE");
    le.append(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
    WriteTestFile(list, le);
    const TChecksumList fromUtf16 = checksumlist::Read(list);
    ASSERT_EQ(fromUtf16.Entries.size(), 1u);
    EXPECT_EQ(fromUtf16.Entries[0].Name, QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
}

TEST(ChecksumList, OneSpaceFormIsDecidedOverTheWholeListInBoundedMemory)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("SHA256SUMS"));
    // Ten more one-space lines than the stream holds while the list's form is undecided.
    const std::size_t many = checksumlist::TListStream::MaxHeldEntries + 10;
    QByteArray oneSpace;
    for (std::size_t i = 0; i < many; ++i)
        oneSpace += kSha256.toLatin1() + " f\n";
    const QByteArray tagged = "SHA256 (t) = " + kSha256.toLatin1() + "\n";

    // More one-space lines than are held, all of that form (a tagged line between them does not
    // count): every one is an entry, in list order.
    WriteTestFile(list, oneSpace + tagged + oneSpace.left(kSha256.size() + 3));
    TChecksumList all = checksumlist::Read(list);
    ASSERT_EQ(all.Entries.size(), many + 2);
    // The tagged line keeps its place between the one-space lines, at index many.
    EXPECT_EQ(all.Entries[many].Name, "t");
    EXPECT_EQ(all.Malformed, 0);

    // A two-blank line after them, past the bound: they are malformed, as in a short list.
    WriteTestFile(list, oneSpace + kSha256.toLatin1() + "  two\n");
    all = checksumlist::Read(list);
    ASSERT_EQ(all.Entries.size(), 1u);
    EXPECT_EQ(all.Entries[0].Name, "two");
    // Every one-space line is counted malformed, also those beyond the held ones, so none is lost
    // past the bound.
    EXPECT_EQ(all.Malformed, qint64(many));
}

TEST(ChecksumList, FilesAndNames)
{
    QTemporaryDir dir;
    const QString listPath = dir.filePath(QStringLiteral("SHA256SUMS"));
    // The list uses CR LF and has a name with a backslash.
    WriteTestFile(listPath, (kSha256 + "  a.iso\r\n" + kSha256 + "  sub\\b.iso\r\n").toUtf8());
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    WriteTestFile(dir.filePath(QStringLiteral("sub/b.iso")), "");
    const TChecksumList list = checksumlist::Read(listPath);
    ASSERT_EQ(list.Entries.size(), 2u);
    EXPECT_EQ(list.Entries[0].Name, "a.iso"); // no CR left from the CR LF
    EXPECT_EQ(checksumlist::ResolveName(listPath, list.Entries[0].Name), dir.filePath(QStringLiteral("a.iso")));
    // A name with "\" that names no file is retried with "/".
    EXPECT_EQ(checksumlist::ResolveName(listPath, list.Entries[1].Name), dir.filePath(QStringLiteral("sub/b.iso")));
    // An absolute name is kept as given.
    EXPECT_EQ(checksumlist::ResolveName(listPath, QStringLiteral("/abs/x")), "/abs/x");

    // A missing file and a folder give empty lists without throwing, unlike the read error below.
    EXPECT_TRUE(checksumlist::Read(dir.filePath(QStringLiteral("missing"))).Entries.empty());
    EXPECT_TRUE(checksumlist::Read(dir.path()).Entries.empty());
    // This runs only where /proc/self/mem shows as a regular file. Linked under a list name, it is
    // a file whose reading fails, and that must throw EQelFileError.
    if (QFileInfo(QStringLiteral("/proc/self/mem")).isFile()) {
        const QString unreadable = dir.filePath(QStringLiteral("MD5SUMS"));
        QFile::link(QStringLiteral("/proc/self/mem"), unreadable);
        EXPECT_THROW(checksumlist::Read(unreadable), EQelFileError);
    }
}

// The hex of Content for the tool's algorithm.
QString Hex(const QByteArray& Content, QCryptographicHash::Algorithm Algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(Content, Algorithm).toHex());
}

TEST(ChecksumList, ListsWrittenByCoreutilsAreReadBack)
{
    QTemporaryDir dir;
    // Awkward names: blanks, a backslash, a line break, parentheses, non-ASCII.
    const QStringList names = {"plain.iso",       "two  blanks.iso", "back\\slash.iso",
                               "line\nbreak.iso", "p (1).iso",       "été.iso"};
    for (int i = 0; i < names.size(); ++i)
        WriteTestFile(dir.filePath(names[i]), QByteArray(i + 1, 'x'));
    const struct {
        const char* tool;
        QStringList options;
        QString list;
        QCryptographicHash::Algorithm algorithm;
        THashType type;
    } tools[] = {
        {"sha256sum", {}, "SHA256SUMS", QCryptographicHash::Sha256, htSHA256},
        {"sha256sum", {"--tag"}, "CHECKSUM", QCryptographicHash::Sha256, htSHA256},
        {"md5sum", {}, "MD5SUMS", QCryptographicHash::Md5, htMD5},
        {"sha1sum", {"--binary"}, "list.txt", QCryptographicHash::Sha1, htSHA1},
        {"sha512sum", {"--tag"}, "list.txt", QCryptographicHash::Sha512, htSHA512},
    };
    for (const auto& t : tools) {
        const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(t.tool));
        // A tool not found on the PATH skips its row.
        if (tool.isEmpty()) continue;
        QProcess process;
        // Running in the files' folder makes the tools write relative names, which ResolveName
        // joins to the list's folder.
        process.setWorkingDirectory(dir.path());
        process.start(tool, t.options + names);
        ASSERT_TRUE(process.waitForFinished(30000)) << t.tool;
        // ASSERT here ends the whole test, skipping the remaining tools.
        ASSERT_EQ(process.exitCode(), 0) << t.tool;
        const QString listPath = dir.filePath(t.list);
        // The tool's standard output becomes the list file. "list.txt" names no type, so the digit
        // count or the tag decides there.
        WriteTestFile(listPath, process.readAllStandardOutput());
        const TChecksumList list = checksumlist::Read(listPath);
        EXPECT_EQ(list.Malformed, 0) << t.tool;
        ASSERT_EQ(list.Entries.size(), std::size_t(names.size())) << t.tool;
        for (int i = 0; i < names.size(); ++i) {
            const TListEntry& e = list.Entries[std::size_t(i)];
            EXPECT_EQ(e.Type, t.type) << t.tool;
            EXPECT_EQ(e.Name, names[i]) << t.tool;
            // The hash is compared in lower case, matching QCryptographicHash's hex.
            EXPECT_EQ(e.Hash.toLower(), Hex(QByteArray(i + 1, 'x'), t.algorithm))
                << t.tool << " " << e.Name.toStdString();
            EXPECT_TRUE(QFileInfo::exists(checksumlist::ResolveName(listPath, e.Name))) << e.Name.toStdString();
        }
        // The list is removed before the next tool writes its own.
        QFile::remove(listPath);
    }
}

TEST(ChecksumList, TaggedLinesCarryTheTagsTheReferenceToolsRead)
{
    // b2sum -c takes "BLAKE2b" only in that letter case; the older types keep their upper-case tags.
    const struct {
        THashType type;
        const char* tag;
    } cases[] = {{htBLAKE2b, "BLAKE2b"},   {htBLAKE2s, "BLAKE2s"}, {htBLAKE3, "BLAKE3"},       {htXXH128, "XXH128"},
                 {htSHA3_256, "SHA3-256"}, {htSHA224, "SHA224"},   {htRipeMD160, "RIPEMD160"}, {htTiger, "TIGER"}};
    for (const auto& c : cases) {
        QByteArray line;
        // AppendTaggedLine writes "TAG (name) = hash" and a LF, and TypeFromTag must map the
        // written tag back to the same type.
        checksumlist::AppendTaggedLine(line, c.type, "00", "a b");
        EXPECT_EQ(line, QByteArray(c.tag) + " (a b) = 00\n") << c.tag;
        EXPECT_EQ(checksumlist::TypeFromTag(QString::fromLatin1(c.tag)), c.type) << c.tag;
    }
}

TEST(ChecksumList, AListReadByLengthSaysSoWhenEveryLineFailsAndAnotherTypeIsNamed)
{
    QTemporaryDir dir;
    const QString sha512(128, u'a');
    // Builds an entry with only a type and whether that type was guessed from the digit count.
    const auto entry = [](THashType type, bool guessed) {
        TListEntry e;
        e.Type = type;
        e.Guessed = guessed;
        return e;
    };
    const QString taken = QStringLiteral("; hashes of 128 digits were taken as SHA512; if this list was written by "
                                         "another tool, pass --types");
    // Each case has a list with one 128-digit line, an optional neighbour file, and checked
    // entries with verdicts. A hint comes only when every checked guessed entry failed, missing
    // files aside, and at least one failed. The list's name or a neighbour must also name another
    // type of the same digit count. A matched line, a typed entry, only missing files, or a
    // neighbour of the same type or another length give none.
    const struct {
        const char* what;
        const char* list;
        const char* neighbour; // another file in the list's folder; empty: none
        std::vector<std::pair<TListEntry, TEntryVerdict>> checked;
        QString hint;
    } cases[] = {
        {"the name suggests BLAKE2b",
         "arch-b2.txt",
         "",
         {{entry(htSHA512, true), TEntryVerdict::Failed}, {entry(htSHA512, true), TEntryVerdict::Failed}},
         taken},
        {"a BLAKE2b list beside it", "hashes.txt", "B2SUMS", {{entry(htSHA512, true), TEntryVerdict::Failed}}, taken},
        {"a SHA3-512 hash file beside it",
         "hashes.txt",
         "x.sha3-512",
         {{entry(htSHA512, true), TEntryVerdict::Failed}},
         taken},
        {"missing files tell nothing",
         "hashes.txt",
         "B2SUMS",
         {{entry(htSHA512, true), TEntryVerdict::Failed}, {entry(htSHA512, true), TEntryVerdict::Missing}},
         taken},
        {"one line matched",
         "arch-b2.txt",
         "",
         {{entry(htSHA512, true), TEntryVerdict::Failed}, {entry(htSHA512, true), TEntryVerdict::Ok}},
         ""},
        {"a typed line failed", "arch-b2.txt", "", {{entry(htSHA512, false), TEntryVerdict::Failed}}, ""},
        {"nothing names another type",
         "hashes.txt",
         "SHA256SUMS",
         {{entry(htSHA512, true), TEntryVerdict::Failed}},
         ""},
        {"another type of another length",
         "hashes.txt",
         "xxh128sums.txt",
         {{entry(htSHA512, true), TEntryVerdict::Failed}},
         ""},
        {"only missing files", "arch-b2.txt", "", {{entry(htSHA512, true), TEntryVerdict::Missing}}, ""},
        {"BLAKE3 beside a list of 64 digits",
         "list.txt",
         "b3sums.txt",
         {{entry(htSHA256, true), TEntryVerdict::Failed}},
         "; hashes of 64 digits were taken as SHA256; if this list was written by another tool, pass --types"},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, so neighbours do not mix between cases.
        const QString folder = dir.filePath(QString::fromLatin1(c.what));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString list = WriteTestFile(folder + u'/' + QLatin1String(c.list), sha512.toLatin1() + "  a\n");
        if (*c.neighbour) WriteTestFile(folder + u'/' + QLatin1String(c.neighbour), "");
        checksumlist::TLengthGuessWatch watch;
        for (const auto& [e, verdict] : c.checked)
            watch.Add(e, verdict);
        // The hint's digit count and type follow the watched entries, not the file's lines: the
        // last case's list holds 128 digits, yet its hint speaks of 64 and SHA256.
        EXPECT_EQ(watch.Hint(list), c.hint) << c.what;
    }

    // The words of a name that suggest a type, beyond the name rules.
    const struct {
        const char* name;
        std::vector<THashType> types;
    } names[] = {
        {"archlinux-2024.01.01-b2.txt", {htBLAKE2b}},
        {"release sha3-256 list", {htSHA3_256}},
        {"blake3_and_xxh128.txt", {htBLAKE3, htXXH128}},
        {"notes.txt", {}},
        {"checksums.txt", {}},
    };
    for (const auto& n : names)
        EXPECT_EQ(checksumlist::TypesSuggestedByName(QString::fromLatin1(n.name)), n.types) << n.name;
}

} // namespace
