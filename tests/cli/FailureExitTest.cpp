// tessaly-cli never exits 0 when it verified or wrote nothing, says why on stderr, keeps its
// table, tsv and json well-formed whatever a hash file holds, and stops cleanly on Ctrl+C.
#include "CliRunner.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The SHA-256 the program reports for the three bytes "abc" that these tests write; the generate
// test below expects it both as the computed hash and as the written one.
const QByteArray kSha256 = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

// Each test gets its own temporary folder, removed when the fixture is destroyed, so files from
// one test never reach another.
class CliFailures : public ::testing::Test {
protected:
    // Returns the full path of the written file, so a test can hand it straight to the program.
    QString Write(const QString& Name, const QByteArray& Content) { return WriteTestFile(dir.filePath(Name), Content); }
    QTemporaryDir dir;
};

TEST_F(CliFailures, NothingVerifiedIsAnErrorThatSaysWhatToPass)
{
    Write(QStringLiteral("disk1.vmdk"), "abc");
    // The manifest lists two files but only disk1.vmdk exists; the disk2.vmdk entry's hash is
    // never checked here.
    const QString mf =
        Write(QStringLiteral("package.mf"), "SHA256(disk1.vmdk)= " + kSha256 + "\nSHA256(disk2.vmdk)= 00\n");
    // Named after a prefix that both setup.exe and setup.msi share, so the program cannot pick one
    // data file for it.
    const QString several = Write(QStringLiteral("setup.md5"), "900150983CD24FB0D6963F7D28E17F72");
    Write(QStringLiteral("setup.exe"), "abc");
    Write(QStringLiteral("setup.msi"), "abc");
    // No file named lonely exists beside it, so this hash file has no data file.
    const QString orphan = Write(QStringLiteral("lonely.sha1"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    struct Case {
        const char* what;
        QStringList args;
        QString err;
        QString out;
    };
    // Every case expects exit status 2. The first case also lists the manifest's names on standard
    // output, and the table cases still print the header line.
    const Case cases[] = {
        {"verify without a name",
         {QStringLiteral("verify"), mf},
         QStringLiteral("tessaly-cli: no file was verified: name one of the files that \"%1\" lists: tessaly-cli "
                        "verify \"%1\" NAME\n")
             .arg(mf),
         QStringLiteral("disk1.vmdk\ndisk2.vmdk\n")},
        {"manifest as the path of compute",
         {QStringLiteral("compute"), mf},
         QStringLiteral("tessaly-cli: no file was verified: name one of the files that \"%1\" lists: tessaly-cli "
                        "verify \"%1\" NAME\n")
             .arg(mf),
         QStringLiteral("Hash Type  Hash (Computed)  Hash (Filed)  Mismatch\n")},
        {"several data files",
         {QStringLiteral("compute"), QStringLiteral("--format=tsv"), several},
         QStringLiteral("tessaly-cli: no file was verified: several data files fit \"%1\" (setup.exe, setup.msi); pass "
                        "the data file's name instead\n")
             .arg(several),
         QString()},
        {"orphan hash file",
         {QStringLiteral("compute"), QStringLiteral("--format=tsv"), orphan},
         QStringLiteral("tessaly-cli: no file was verified: the data file of \"%1\" was not found; pass the data "
                        "file's name instead\n")
             .arg(orphan),
         QString()},
        {"generate from an orphan",
         {QStringLiteral("generate"), orphan},
         QStringLiteral("tessaly-cli: no hash file was written: the data file of \"%1\" was not found; pass the data "
                        "file's name instead\n")
             .arg(orphan),
         QStringLiteral("Hash Type  Hash (Computed)  Hash (Filed)  Mismatch\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TResult r = RunCliTool(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(CliFailures, ASizeQuestionAnsweredNoOnATerminalIsAnError)
{
    const QString big = Write(QStringLiteral("big.bin"), "x");
    // Grows the one-byte file to 11,000,000 bytes without writing them, which is large enough that
    // the program asks its size question before hashing.
    ASSERT_EQ(truncate(QFile::encodeName(big).constData(), 11'000'000), 0);
    // script(1) gives the program a terminal; "n" answers the question.
    QProcess process;
    // -q keeps script's own messages out, -e makes script exit with the program's status, -c runs
    // the quoted command, and the typescript goes to /dev/null. On the terminal, standard error
    // and standard output merge, so the error message is looked for in out.
    process.start(QStringLiteral("script"),
                  {QStringLiteral("-qec"),
                   QStringLiteral("'%1' compute --types=CRC32 '%2'").arg(QStringLiteral(TESSALY_CLI), big),
                   QStringLiteral("/dev/null")});
    ASSERT_TRUE(process.waitForStarted());
    // The answer reaches the program's terminal through script's standard input.
    process.write("n\n");
    const TResult r = Finish(process);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.contains(QStringLiteral("The file size is pretty large."))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("tessaly-cli: no file was verified: computing \"%1\" was declined at the size question")
            .arg(big)))
        << r.out.toStdString();
    // The computed CRC32 must not be printed, since the hashing was declined before it ran.
    EXPECT_FALSE(r.out.contains(QStringLiteral("352441C2")));
}

TEST_F(CliFailures, CtrlCCancelsARunThatNeverEnds)
{
    const QString fifo = dir.filePath(QStringLiteral("endless"));
    // A FIFO never ends while any writer holds it open, so compute on it runs until it is
    // interrupted.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Held open for writing from the start (read-write does not wait for a reader), so the
    // program never sees the end of the FIFO.
    const int writer = open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // 16 KiB fits in the pipe's buffer, so the non-blocking write is taken whole, as the assertion
    // requires.
    const QByteArray block(16 * 1024, 'x');
    ASSERT_EQ(write(writer, block.constData(), size_t(block.size())), block.size());
    QProcess process;
    process.start(QStringLiteral(TESSALY_CLI), {QStringLiteral("compute"), QStringLiteral("--types=SHA256"), fifo});
    ASSERT_TRUE(process.waitForStarted());
    // Once the program has taken the block its compute is running, waiting for more.
    int pending = 1;
    // pending starts at 1 so the loop runs at least once. It polls every 100 ms, for at most 600
    // tries or about a minute, until the program has read every buffered byte. If the bytes are
    // still unread after that, the assertion below fails.
    for (int tries = 0; pending > 0 && tries < 600; ++tries) {
        ASSERT_EQ(ioctl(writer, FIONREAD, &pending), 0);
        if (pending > 0) usleep(100'000);
    }
    ASSERT_EQ(pending, 0);
    // SIGINT is what Ctrl+C sends. It is sent only after the read drained the buffer, so the
    // program is blocked inside compute.
    ASSERT_EQ(kill(pid_t(process.processId()), SIGINT), 0);
    const TResult r = Finish(process);
    // The writer closes only after the program ends. Closing it earlier would give the program an
    // end of file, and the run would finish normally instead of being cancelled.
    close(writer);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, QStringLiteral("tessaly-cli: no file was verified: computing \"%1\" was cancelled\n").arg(fifo));
    // Only the table header is printed: no row is written for a cancelled compute.
    EXPECT_EQ(r.out, QStringLiteral("Hash Type  Hash (Computed)  Hash (Filed)  Mismatch\n"));
}

TEST_F(CliFailures, WriteAndReadFailuresNameTheFileAndExitTwo)
{
    const QString data = Write(QStringLiteral("setup.exe"), "abc");
    // A folder where the hash file goes: the write fails whoever runs the test.
    QDir().mkpath(data + QStringLiteral(".md5"));
    // The three types are written one by one. The expectations show the .crc32 file is written and
    // that writing stops at the failed .md5, so the .sha1 file never appears.
    const TResult write = RunCliTool({QStringLiteral("generate"), QStringLiteral("--types=CRC32,MD5,SHA1"), data});
    EXPECT_EQ(write.exitCode, 2);
    // startsWith, because further explanation may follow the first line.
    EXPECT_TRUE(write.err.startsWith(QStringLiteral("Cannot write \"%1.md5\".\n").arg(data)))
        << write.err.toStdString();
    EXPECT_TRUE(QFile::exists(data + QStringLiteral(".crc32")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral(".sha1")));
    // The MD5 row keeps no filed hash: nothing was written for it.
    const QRegularExpression md5Row(QStringLiteral("^MD5 +900150983CD24FB0D6963F7D28E17F72 +N/A$"),
                                    QRegularExpression::MultilineOption);
    EXPECT_TRUE(write.out.contains(md5Row)) << write.out.toStdString();

    // A companion whose every read fails.
    QDir(data + QStringLiteral(".md5")).removeRecursively();
    // The link makes each read of the companion a read of the reading process's own memory at
    // offset zero, which fails with the I/O error the expectation names.
    QFile::link(QStringLiteral("/proc/self/mem"), data + QStringLiteral(".md5"));
    const TResult read =
        RunCliTool({QStringLiteral("compute"), QStringLiteral("--types=MD5"), QStringLiteral("--format=tsv"), data});
    EXPECT_EQ(read.exitCode, 2);
    EXPECT_EQ(read.err, QStringLiteral("Cannot read \"%1.md5\".\nInput/output error.\n").arg(data));
    // In tsv the filed hash column is left empty and the Mismatch column says N/A when the
    // companion could not be read.
    EXPECT_EQ(read.out, QStringLiteral("MD5\t900150983CD24FB0D6963F7D28E17F72\t\tN/A\n"));

    // A manifest whose every read fails.
    const QString mf = dir.filePath(QStringLiteral("package.mf"));
    QFile::link(QStringLiteral("/proc/self/mem"), mf);
    // The read failure is reported the same way whether or not a file name from the manifest is
    // given.
    for (const QStringList& args : {QStringList{QStringLiteral("verify"), mf},
                                    QStringList{QStringLiteral("verify"), mf, QStringLiteral("setup.exe")}}) {
        const TResult r = RunCliTool(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, QStringLiteral("Cannot read \"%1\".\nInput/output error.\n").arg(mf));
    }
}

TEST_F(CliFailures, AFullDiskLeavesTheOldHashFileAndNoTemporaryFile)
{
    const QString data = Write(QStringLiteral("setup.exe"), "abc");
    // The old list is 76 bytes, written by the test process, which has no size limit. The new one
    // would be as long, which passes the 40-byte limit.
    const QByteArray old = QByteArray(64, '0') + "  setup.exe\n";
    Write(QStringLiteral("setup.exe.sha256"), old);
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    // A file-size limit makes every write past 40 bytes fail as a full disk would.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the program's temporary files into a folder of its own, so any leftover can be
    // detected afterwards.
    env.insert(QStringLiteral("TMPDIR"), temp);
    process.setProcessEnvironment(env);
    // An ignored signal stays ignored across exec. With XFSZ ignored, a write past the limit fails
    // with an error instead of killing the program. "sh" becomes $0, so "$@" holds just the
    // program and its arguments.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; exec prlimit --fsize=40 \"$@\""),
                   QStringLiteral("sh"), QStringLiteral(TESSALY_CLI), QStringLiteral("generate"),
                   QStringLiteral("--types=SHA256"), data});
    const TResult r = Finish(process);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(
        r.err.startsWith(QStringLiteral("Cannot write \"%1.sha256\".\nCannot write the temporary file").arg(data)))
        << r.err.toStdString();
    // The old hash file must be left byte for byte as it was.
    EXPECT_EQ(ReadTestFile(data + QStringLiteral(".sha256")), old);
    // No temporary file may be left beside the hash file.
    EXPECT_FALSE(QFile::exists(data + QStringLiteral(".~sha256")));
    EXPECT_TRUE(QDir(temp).isEmpty());
}

TEST_F(CliFailures, AHashFileAsThePathOfGenerateFilesItsOwnType)
{
    const QString data = Write(QStringLiteral("setup.exe"), "abc");
    // The extension is in upper case and the filed hash is all zeros, so the hash file disagrees
    // with the data.
    const QString hashFile = Write(QStringLiteral("setup.exe.SHA256"), QByteArray(64, '0') + "  setup.exe\n");
    // --types=MD5 is given, but the path is a SHA-256 hash file, so generate files that type
    // instead.
    const TResult r = RunCliTool(
        {QStringLiteral("generate"), QStringLiteral("--types=MD5"), QStringLiteral("--format=tsv"), hashFile});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The filed column shows the newly written hash, so the row reports no mismatch.
    EXPECT_EQ(r.out, QStringLiteral("SHA256\t%1\t%1\tNo\n").arg(QString::fromLatin1(kSha256)));
    // Written under the lower-case extension. On a case-sensitive file system that is a file apart
    // from the upper-case one given.
    EXPECT_EQ(ReadTestFile(data + QStringLiteral(".sha256")), kSha256 + "  setup.exe\n");
    EXPECT_FALSE(QFile::exists(data + QStringLiteral(".md5")));
}

TEST_F(CliFailures, UntrustedHashFileTextCannotBreakTheOutput)
{
    const QString data = Write(QStringLiteral("setup.exe"), "abc");
    // Control characters inside what the compare reads as the filed hash.
    const QByteArray filed = "AB\x1b]0;X\x07\tC\\D\xc2\x9b"
                             "E";
    Write(QStringLiteral("setup.exe.md5"), "MD5 (setup.exe) = " + filed + "\n");
    const QString shown = QStringLiteral("AB\\x1b]0;X\\x07\\tC\\\\D\\u009bE");

    const TResult tsv =
        RunCliTool({QStringLiteral("compute"), QStringLiteral("--types=MD5"), QStringLiteral("--format=tsv"), data});
    // Exit 1: the filed text cannot match the computed MD5.
    EXPECT_EQ(tsv.exitCode, 1);
    EXPECT_EQ(tsv.out, QStringLiteral("MD5\t900150983CD24FB0D6963F7D28E17F72\t%1\tYes\n").arg(shown));

    const TResult table = RunCliTool({QStringLiteral("compute"), QStringLiteral("--types=MD5"), data});
    const QStringList lines = table.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << table.out.toStdString();
    EXPECT_TRUE(lines[1].contains(shown));
    // The Yes starts in the same column as the Mismatch header, so the escaped text is measured by
    // its shown width.
    EXPECT_EQ(lines[0].indexOf(QStringLiteral("Mismatch")), lines[1].indexOf(QStringLiteral("Yes")));

    const TResult json =
        RunCliTool({QStringLiteral("compute"), QStringLiteral("--types=MD5"), QStringLiteral("--format=json"), data});
    // Neither raw control character may appear in the JSON text.
    EXPECT_FALSE(json.out.contains(QChar(0x1b)));
    EXPECT_FALSE(json.out.contains(QChar(0x9b)));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    // Parsing the JSON gives back the filed text exactly as the hash file held it, read as UTF-8.
    EXPECT_EQ(doc.array().at(0).toObject().value(QStringLiteral("filed")).toString(), QString::fromUtf8(filed));
}

} // namespace
