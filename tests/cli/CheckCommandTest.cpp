// tessaly-cli check: every entry of a checksum list verified, in list order, with the exit status
// the common tools give, and lists that sha256sum and md5sum write read back.
#include "CliRunner.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QByteArray Sha256(const QByteArray& Content)
{
    // Lower-case hex, as sha256sum writes it.
    return QCryptographicHash::hash(Content, QCryptographicHash::Sha256).toHex();
}

// A file named by exact bytes: Qt's own file classes would turn a byte that is not UTF-8 into U+FFFD.
void WriteRaw(const QString& Folder, const QByteArray& Name, const QByteArray& Content)
{
    // The path is joined as bytes, so Name is never decoded.
    const QByteArray path = QFile::encodeName(Folder) + '/' + Name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    // EXPECT rather than ASSERT, so a short write is reported and the descriptor is still closed.
    EXPECT_EQ(::write(fd, Content.constData(), std::size_t(Content.size())), Content.size());
    ::close(fd);
}

// tessaly-cli check in Folder, with the list on standard input when Input is given.
TResult CheckIn(const QString& Folder, const QStringList& Args, const QByteArray& Input = {},
                const QString& Lang = QStringLiteral("C.UTF-8"))
{
    QProcess process;
    process.setWorkingDirectory(Folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LANG sets the locale only while LC_ALL is absent, so LC_ALL is removed from the inherited
    // environment.
    environment.insert(QStringLiteral("LANG"), Lang);
    environment.remove(QStringLiteral("LC_ALL"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSALY_CLI), QStringList{QStringLiteral("check")} + Args);
    // The list is written and the write channel closed, so a program reading standard input sees
    // end of file; with no Input it sees end of file at once.
    process.write(Input);
    process.closeWriteChannel();
    return Finish(process);
}

// Each test gets its own folder; List always writes SHA256SUMS, so each call replaces the previous
// list, and the lists name the files written beside them.
class CliCheck : public ::testing::Test {
protected:
    QString Write(const QString& Name, const QByteArray& Content) { return WriteTestFile(dir.filePath(Name), Content); }
    QString List(const QByteArray& Lines) { return Write(QStringLiteral("SHA256SUMS"), Lines); }
    TResult Check(QStringList Args) { return RunCliTool(QStringList{QStringLiteral("check")} + Args); }
    QTemporaryDir dir;
};

TEST_F(CliCheck, VerdictsAndExitStatus)
{
    Write(QStringLiteral("a.iso"), "aaa");
    Write(QStringLiteral("b.iso"), "bbb");
    const QByteArray good = Sha256("aaa") + "  a.iso\n";
    const QByteArray wrong = Sha256("zzz") + "  b.iso\n";
    const QByteArray missing = Sha256("ccc") + "  c.iso\n";
    const QByteArray malformed = "not a checksum line\n";
    // A link to /proc/self/mem is expected to open yet fail on read with an input/output error;
    // the check further down runs only where the link resolves to a regular file.
    const QString unreadable = dir.filePath(QStringLiteral("mem.iso"));
    QFile::link(QStringLiteral("/proc/self/mem"), unreadable);

    // Status 0 when every entry is OK, 1 when one is FAILED, 2 when one is missing or, with
    // --strict, a line is malformed; with FAILED and missing together, 2 wins. --ignore-missing
    // drops missing lines yet still gives 2 when nothing was verified, --quiet keeps only failures
    // on stdout, and " *b.iso" is the binary-mode marker, accepted like two blanks.
    const struct {
        const char* what;
        QByteArray lines;
        QStringList options;
        int exitCode;
        QString out;
        QString summary; // the end of the summary line on stderr
    } cases[] = {
        {"all OK", good + Sha256("bbb") + " *b.iso\n", {}, 0, "a.iso: OK\nb.iso: OK\n", "2 files OK"},
        {"a hash differs", good + wrong, {}, 1, "a.iso: OK\nb.iso: FAILED\n", "1 file OK, 1 FAILED"},
        {"a file is missing", good + missing, {}, 2, "a.iso: OK\nc.iso: MISSING\n", "1 file OK, 1 missing"},
        {"missing ignored", good + missing, {"--ignore-missing"}, 0, "a.iso: OK\n", "1 file OK"},
        {"only missing, ignored: nothing verified", missing, {"--ignore-missing"}, 2, "", "0 files OK"},
        {"differs and missing: the worse wins",
         wrong + missing,
         {},
         2,
         "b.iso: FAILED\nc.iso: MISSING\n",
         "0 files OK, 1 FAILED, 1 missing"},
        {"malformed line counted", good + malformed, {}, 0, "a.iso: OK\n", "1 file OK, 1 line improperly formatted"},
        {"malformed line with --strict",
         good + malformed,
         {"--strict"},
         2,
         "a.iso: OK\n",
         "1 file OK, 1 line improperly formatted"},
        {"quiet", good + wrong, {"--quiet"}, 1, "b.iso: FAILED\n", "1 file OK, 1 FAILED"},
    };
    for (const auto& c : cases) {
        // List rewrites SHA256SUMS for every case, so no case sees another's lines.
        const QString list = List(c.lines);
        const TResult r = Check(c.options + QStringList{list});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.what;
        // Only the end of stderr is compared: the summary is its last line, after any other
        // messages.
        EXPECT_TRUE(r.err.endsWith(c.summary + "\n")) << c.what << ": " << r.err.toStdString();
    }

    if (QFileInfo(unreadable).isFile()) {
        const TResult r = Check({List(good + Sha256("x") + "  mem.iso\n")});
        EXPECT_EQ(r.exitCode, 2);
        // An entry that exists but cannot be read fails with the system's reason and counts as
        // unreadable, which sets the status to 2.
        EXPECT_EQ(r.out, "a.iso: OK\nmem.iso: FAILED open or read (Input/output error)\n");
        EXPECT_TRUE(r.err.endsWith("1 file OK, 1 unreadable\n")) << r.err.toStdString();
    }
}

TEST_F(CliCheck, ListsThatCannotBeUsedAreErrors)
{
    // A list with no usable checksum line is an error, not an empty success.
    const TResult none = Check({List("# nothing but comments\nnot a line\n")});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_TRUE(none.err.contains("no properly formatted checksum lines found")) << none.err.toStdString();

    const TResult missing = Check({dir.filePath(QStringLiteral("nothing-here"))});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.startsWith("Cannot open")) << missing.err.toStdString();

    const QString unreadable = dir.filePath(QStringLiteral("MD5SUMS"));
    QFile::link(QStringLiteral("/proc/self/mem"), unreadable);
    if (QFileInfo(unreadable).isFile()) {
        const TResult r = Check({unreadable});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("Cannot read \"%1\"").arg(unreadable))) << r.err.toStdString();
    }

    // check takes exactly one type, and the usage error is expected even with a list that may not
    // be readable.
    const TResult usage = Check({QStringLiteral("--types=MD5,SHA1"), unreadable});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.contains("one type")) << usage.err.toStdString();
}

TEST_F(CliCheck, TsvAndJsonNameEveryEntry)
{
    Write(QStringLiteral("a.iso"), "aaa");
    const QString list = List(Sha256("aaa") + "  a.iso\n" + Sha256("x") + "  gone\x1b[31m.iso\n");
    const TResult tsv = Check({QStringLiteral("--format=tsv"), list});
    EXPECT_EQ(tsv.exitCode, 2);
    // tsv gives name, type, verdict and an empty fourth field; the ESC byte in the name is shown
    // as \x1b.
    EXPECT_EQ(tsv.out, "a.iso\tSHA256\tOK\t\ngone\\x1b[31m.iso\tSHA256\tMISSING\t\n");

    const TResult json = Check({QStringLiteral("--format=json"), list});
    QJsonParseError error;
    const QJsonArray entries = QJsonDocument::fromJson(json.out.toUtf8(), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toObject()["verdict"].toString(), "OK");
    // toLower makes the comparison independent of the case the program prints hashes in.
    EXPECT_EQ(entries[0].toObject()["computed"].toString().toLower(), QString::fromLatin1(Sha256("aaa")));
    EXPECT_EQ(entries[1].toObject()["name"].toString(), "gone\x1b[31m.iso");
    // json keeps the name whole: the parsed string holds the ESC byte, while the text written
    // carries it only as an escape.
    EXPECT_FALSE(json.out.contains(QChar(0x1b))) << "a control character reached the terminal";
}

TEST_F(CliCheck, ComputeTakesTheFiledHashFromAListBesideTheFile)
{
    const QString data = Write(QStringLiteral("setup.iso"), "abc");
    const QString sums =
        Write(QStringLiteral("SHA256SUMS"), Sha256("abc") + "  setup.iso\n" + Sha256("x") + "  other.iso\n");
    const TResult json = RunCliTool(
        {QStringLiteral("compute"), QStringLiteral("--types=SHA256"), QStringLiteral("--format=json"), data});
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject row = QJsonDocument::fromJson(json.out.toUtf8()).array().at(0).toObject();
    // The filed hash comes from the SHA256SUMS entry for setup.iso; the entry for other.iso is not
    // used.
    EXPECT_EQ(row["filed"].toString().toLower(), QString::fromLatin1(Sha256("abc")));
    EXPECT_EQ(row["mismatch"].toString(), "No");
    EXPECT_EQ(row["filedFrom"].toString(), sums);
    // The tab-separated form keeps its four fields.
    const TResult tsv =
        RunCliTool({QStringLiteral("compute"), QStringLiteral("--types=SHA256"), QStringLiteral("--format=tsv"), data});
    // Three tabs mean four fields; filedFrom appears in json only.
    EXPECT_EQ(tsv.out.count(u'\t'), 3) << tsv.out.toStdString();
}

TEST_F(CliCheck, ComputeOfSeveralFilesGivesABlockPerFileAndTheWorstStatus)
{
    const QString a = Write(QStringLiteral("a.bin"), "abc");
    const QString b = Write(QStringLiteral("b.bin"), "abc");
    // The companion holds a lower-case hash with no name or line end; it matches, while b's
    // all-zero one does not, so the status is 1.
    Write(QStringLiteral("a.bin.md5"), "900150983cd24fb0d6963f7d28e17f72");
    Write(QStringLiteral("b.bin.md5"), "00000000000000000000000000000000");
    const QStringList md5 = {QStringLiteral("compute"), QStringLiteral("--types=MD5")};

    const TResult table = RunCliTool(md5 + QStringList{a, b});
    EXPECT_EQ(table.exitCode, 1);
    // With several files each block starts with its path and a colon before the table header.
    EXPECT_TRUE(table.out.startsWith(a + ":\nHash Type")) << table.out.toStdString();
    EXPECT_TRUE(table.out.contains("\n" + b + ":\nHash Type")) << table.out.toStdString();

    const TResult tsv =
        RunCliTool(md5 + QStringList{QStringLiteral("--format=tsv"), a, b, dir.filePath(QStringLiteral("gone"))});
    // The missing third file makes the status 2; it gets a message on stderr and no row.
    EXPECT_EQ(tsv.exitCode, 2);
    // With several files tsv adds the path as a first column, and the filed hash is shown
    // upper-cased.
    EXPECT_EQ(tsv.out, a + "\tMD5\t900150983CD24FB0D6963F7D28E17F72\t900150983CD24FB0D6963F7D28E17F72\tNo\n" + b +
                           "\tMD5\t900150983CD24FB0D6963F7D28E17F72\t00000000000000000000000000000000\tYes\n");
    EXPECT_TRUE(tsv.err.startsWith("Cannot open")) << tsv.err.toStdString();

    const TResult json = RunCliTool(md5 + QStringList{QStringLiteral("--format=json"), a, b});
    const QJsonArray files = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(files.size(), 2) << json.out.toStdString();
    EXPECT_EQ(files[1].toObject()["file"].toString(), b);
    EXPECT_EQ(files[1].toObject()["rows"].toArray()[0].toObject()["mismatch"].toString(), "Yes");

    // One PATH keeps the output it always had.
    const TResult one = RunCliTool(md5 + QStringList{QStringLiteral("--format=tsv"), a});
    // A single file keeps the four-column form without the path.
    EXPECT_EQ(one.out, "MD5\t900150983CD24FB0D6963F7D28E17F72\t900150983CD24FB0D6963F7D28E17F72\tNo\n");
}

TEST_F(CliCheck, SeveralFilesOfOneFolderEachFindTheirOwnCompanionAndListEntry)
{
    // The folder is listed once for both files; each still finds what is filed for it alone.
    const QString a = Write(QStringLiteral("a.bin"), "abc");
    const QString b = Write(QStringLiteral("b.bin"), "abcd");
    // The companion's upper-case .MD5 extension is still found for a.bin; b.bin has no companion,
    // so its hash comes from MD5SUMS.
    const QString companion = Write(QStringLiteral("a.bin.MD5"), "900150983cd24fb0d6963f7d28e17f72");
    const QString sums = Write(QStringLiteral("MD5SUMS"), "e2fc714c4727ee9395f324cd2e7f331f  b.bin\n");
    const TResult json =
        RunCliTool({QStringLiteral("compute"), QStringLiteral("--types=MD5"), QStringLiteral("--format=json"), a, b});
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(files.size(), 2) << json.out.toStdString();
    const auto row = [&](int i) { return files[i].toObject()["rows"].toArray()[0].toObject(); };
    EXPECT_EQ(row(0)["filedFrom"].toString(), companion);
    EXPECT_EQ(row(1)["filedFrom"].toString(), sums);
    // No mismatch for b.bin means the MD5SUMS entry was matched against b.bin's own content abcd,
    // not a.bin's.
    EXPECT_EQ(row(1)["mismatch"].toString(), "No");
}

TEST_F(CliCheck, ListsWrittenByCoreutilsVerify)
{
    // Names with a double blank, a backslash, a line feed and parentheses; sha256sum and md5sum
    // escape the backslash and line feed in the lists they write.
    const QStringList names = {"plain.iso", "two  blanks.iso", "back\\slash.iso", "line\nbreak.iso", "p (1).iso"};
    // File i holds 100 * (i + 1) copies of the letter 'a' + i, so every content differs.
    for (int i = 0; i < names.size(); ++i)
        Write(names[i], QByteArray(100 * (i + 1), char('a' + i)));
    for (const QStringList& tool :
         {QStringList{"sha256sum"}, QStringList{"sha256sum", "--tag"}, QStringList{"md5sum"}}) {
        const QString program = QStandardPaths::findExecutable(tool.first());
        // A tool that is not installed is skipped.
        if (program.isEmpty()) continue;
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(program, tool.mid(1) + names);
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString list =
            Write(tool.first() == "md5sum" ? QStringLiteral("MD5SUMS") : QStringLiteral("CHECKSUMS.txt"),
                  process.readAllStandardOutput());
        const TResult ok = Check({list});
        EXPECT_EQ(ok.exitCode, 0) << tool.join(' ').toStdString() << "\n"
                                  << ok.out.toStdString() << ok.err.toStdString();
        EXPECT_EQ(ok.out.count(": OK\n"), names.size()) << ok.out.toStdString();

        // One file changed after the list was made: only its entry fails.
        Write(names[3], "changed");
        const TResult failed = Check({QStringLiteral("--quiet"), list});
        EXPECT_EQ(failed.exitCode, 1);
        // The name is shown with its line feed as \n, and --quiet hides the OK lines.
        EXPECT_EQ(failed.out, "line\\nbreak.iso: FAILED\n");
        // names[3] gets back its first content, 400 'd' bytes (100 * 4 of 'a' + 3), so the next
        // tool lists the same data.
        Write(names[3], QByteArray(400, 'd'));
    }
}

TEST_F(CliCheck, NamesAreBytesWhateverTheLocale)
{
    const QString sha256sum = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
    if (sha256sum.isEmpty()) GTEST_SKIP() << "sha256sum is not installed";
    QDir(dir.path()).mkdir(QStringLiteral("f"));
    // Eight names, two of them not UTF-8; ++i gives them contents of 1 to 8 'x' bytes, so no two
    // hashes are equal.
    const QByteArray names[] = {"caf\xE9",     "caf\xC3\xA9", "c\rr",     "t\tb",
                                "back\\slash", "-dash",       "\xFF\xFE", "new\nline"};
    int i = 0;
    for (const QByteArray& name : names)
        WriteRaw(dir.filePath(QStringLiteral("f")), name, QByteArray(++i, 'x'));
    QProcess writer;
    writer.setWorkingDirectory(dir.path());
    writer.setStandardOutputFile(dir.filePath(QStringLiteral("SHA256SUMS")));
    writer.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" -- f/*"), sha256sum});
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitCode(), 0);
    // The same list must verify under both locales, since names are compared as bytes.
    for (const QString lang : {QStringLiteral("C"), QStringLiteral("C.UTF-8")}) {
        const TResult r = CheckIn(dir.path(), {QStringLiteral("SHA256SUMS")}, {}, lang);
        EXPECT_EQ(r.exitCode, 0) << lang.toStdString() << "\n" << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out.count(QStringLiteral(": OK\n")), int(std::size(names))) << r.out.toStdString();
        // The shown name escapes the byte that is no UTF-8.
        EXPECT_TRUE(r.out.contains(QStringLiteral("f/caf\\xE9: OK\n"))) << r.out.toStdString();
    }
    // json keeps such a byte recoverable, as a lone surrogate escape.
    const TResult json = CheckIn(dir.path(), {QStringLiteral("--format=json"), QStringLiteral("SHA256SUMS")});
    EXPECT_TRUE(json.out.contains(QStringLiteral("\"f/caf\\udce9\""))) << json.out.toStdString();

    // A Latin-1 name is not the UTF-8 file that reads the same.
    WriteRaw(dir.path(),
             "a\xC3\xA9"
             "b",
             "x");
    // The list names a byte spelling that has no file; the file written just above spells it the
    // other way, so the entry is MISSING with status 2.
    const TResult latin = Check({List(Sha256("x") + "  a\xE9"
                                                    "b\n")});
    EXPECT_EQ(latin.exitCode, 2);
    EXPECT_EQ(latin.out, "a\\xE9b: MISSING\n");
}

TEST_F(CliCheck, LineFormsOfThePeersAndListsOnStandardInput)
{
    Write(QStringLiteral("a"), "aaa");
    WriteRaw(dir.path(), "c\rr", "ccc");
    const QByteArray md5 = QCryptographicHash::hash("aaa", QCryptographicHash::Md5).toHex();
    // Line forms other tools write: an MD5 tag padded with blanks, blanks or a tab before the
    // hash, a tab instead of two blanks, a carriage return inside a name, and a trailing carriage
    // return from CR LF line ends, which is dropped; each must verify its file.
    const struct {
        const char* what;
        QByteArray line;
    } forms[] = {
        {"aligned tag", "MD5    (a) = " + md5},
        {"leading blanks", "   " + Sha256("aaa") + "  a"},
        {"a tab before the hash", "\t" + Sha256("aaa") + "  a"},
        {"a tab between hash and name", Sha256("aaa") + "\ta"},
        {"a CR inside the name", Sha256("ccc") + "  c\rr"},
        {"CR LF", Sha256("aaa") + "  a\r"},
    };
    for (const auto& f : forms) {
        const TResult r = Check({List(f.line + "\n")});
        EXPECT_EQ(r.exitCode, 0) << f.what << "\n" << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.endsWith(": OK\n")) << f.what;
    }
    // The same name twice with different hashes: each line is checked on its own, so one OK and
    // one FAILED give status 1.
    const QByteArray list = Sha256("aaa") + "  a\n" + Sha256("zzz") + "  a\n";
    // Both "-" and /dev/stdin read the list from standard input.
    for (const QString& input : {QStringLiteral("-"), QStringLiteral("/dev/stdin")}) {
        const TResult r = CheckIn(dir.path(), {input}, list);
        EXPECT_EQ(r.exitCode, 1) << input.toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, "a: OK\na: FAILED\n");
    }

    const QString rhash = QStandardPaths::findExecutable(QStringLiteral("rhash"));
    // rhash --bsd writes one tagged line per type, with the tags padded to one width; all three
    // lines must pass.
    if (!rhash.isEmpty()) {
        // rhash aligns the tags of several types.
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(rhash, {QStringLiteral("--bsd"), QStringLiteral("--md5"), QStringLiteral("--sha1"),
                              QStringLiteral("--sha256"), QStringLiteral("a")});
        ASSERT_TRUE(process.waitForFinished(30000));
        const TResult r = Check({Write(QStringLiteral("CHECKSUM"), process.readAllStandardOutput())});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, "a: OK\na: OK\na: OK\n");
    }
}

TEST_F(CliCheck, FoldersAndLinkLoopsAreUnreadableEvenWhenMissingIsIgnored)
{
    Write(QStringLiteral("a"), "aaa");
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // The link points at itself, so opening it fails with too many levels of symbolic links.
    QFile::link(QStringLiteral("loop"), dir.filePath(QStringLiteral("loop")));
    const TResult r = Check({QStringLiteral("--ignore-missing"),
                             List(Sha256("aaa") + "  a\n" + Sha256("x") + "  folder\n" + Sha256("x") + "  loop\n")});
    // A folder and a link loop exist, so --ignore-missing does not skip them; they fail as
    // unreadable and give status 2.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "a: OK\nfolder: FAILED open or read (Is a directory)\n"
                     "loop: FAILED open or read (Too many levels of symbolic links)\n");
}

TEST_F(CliCheck, EveryLineOfAHugeListIsChecked)
{
    // A wrong hash after 64 MiB of comments, and an over-long line whose pieces would look like entries.
    Write(QStringLiteral("a"), "aaa");
    QByteArray comments;
    // Each comment line is 1 + 98 + 1 = 100 bytes; the loop stops at the first size of at least 65
    // << 20 = 68157440 bytes, after 681575 lines.
    const QByteArray comment = "#" + QByteArray(98, '-') + "\n";
    while (comments.size() < (qsizetype(65) << 20))
        comments += comment;
    // A piece is 64 + 2 + 1 = 67 bytes, so the long line takes 3913 pieces, 262171 bytes, to pass
    // 256 KiB.
    const QByteArray piece = Sha256("aaa") + "  a";
    QByteArray longLine;
    while (longLine.size() < 256 * 1024)
        longLine += piece;
    const TResult r = Check({List(comments + longLine + "\n" + Sha256("zzz") + "  a\n")});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(r.out, "a: FAILED\n");
    // Comment lines are not counted; the long line counts once as malformed, and the only entry is
    // the final wrong one.
    EXPECT_TRUE(r.err.endsWith("0 files OK, 1 FAILED, 1 line improperly formatted\n")) << r.err.toStdString();
}

TEST_F(CliCheck, ListsOfUnknownTypesAreNotChecked)
{
    for (const char* name : {"a", "b", "c"})
        Write(QString::fromLatin1(name), name);
    // Without xxhsum the list falls back to three lines with 16-character hashes; the expected
    // message names XXH64 for such a list.
    QByteArray xxh64 = QByteArray(16, 'a') + "  a\n" + QByteArray(16, 'b') + "  b\n" + QByteArray(16, 'c') + "  c\n";
    if (const QString xxhsum = QStandardPaths::findExecutable(QStringLiteral("xxhsum")); !xxhsum.isEmpty()) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(xxhsum, {QStringLiteral("-H64"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        ASSERT_TRUE(process.waitForFinished(30000));
        xxh64 = process.readAllStandardOutput();
    }
    Write(QStringLiteral("xxh64sums.txt"), xxh64);
    const TResult r = CheckIn(dir.path(), {QStringLiteral("xxh64sums.txt")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    // No line is checked, stdout stays empty and the status is 2.
    EXPECT_EQ(r.err, "xxh64sums.txt: XXH64 is not a hash type Tessaly knows; 3 lines not checked\n");

    // Beside lines it knows, a tagged line of an unknown type is counted apart.
    const TResult mixed =
        CheckIn(dir.path(), {Write(QStringLiteral("CHECKSUM"),
                                   "SHA256 (a) = " + Sha256("a") + "\nXXH3 (b) = " + QByteArray(16, 'b') + "\n")});
    // A tagged line of an unknown type sets status 2 even though the known line passed.
    EXPECT_EQ(mixed.exitCode, 2);
    EXPECT_EQ(mixed.out, "a: OK\n");
    EXPECT_TRUE(mixed.err.contains("XXH3 is not a hash type Tessaly knows; 1 line not checked"))
        << mixed.err.toStdString();
}

} // namespace
