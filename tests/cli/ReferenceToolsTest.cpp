// The newer hash types against their reference tools: the lists b2sum, b3sum, xxh128sum,
// sha224sum, rhash and openssl write check with tessaly-cli (a changed file FAILED, the others
// OK), and the lists tessaly-cli sums writes check with those tools.
#include "CliRunner.h"
#include "TestFiles.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs Program with Args in Folder; exit code -1 when the program is not installed.
TRun RunIn(const QString& Folder, const QString& Program, const QStringList& Args)
{
    const QString path = QStandardPaths::findExecutable(Program);
    if (path.isEmpty()) return {};
    QProcess process;
    process.setWorkingDirectory(Folder);
    process.start(path, Args);
    EXPECT_TRUE(process.waitForFinished(60000)) << Program.toStdString();
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

struct TToolCase {
    const char* what;
    QStringList writer;  // the tool and its options; the file names follow
    const char* list;    // the name its list is given
    int typesPerFile;    // lines per file in its list
    QStringList sums;    // our sums options for the same kind of list
    QStringList checker; // the tool that checks our list; the list's name follows
};

const QStringList kFiles = {"empty.bin", "b c.bin", "chunks.bin"};

class ReferenceTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        Write(0, {});
        // Past BLAKE3's 1 KiB chunk and 64-byte block, and several chunks and buffers.
        Write(1, Pattern(1025));
        Write(2, Pattern(300 * 1024 + 7));
    }
    void Write(int File, const QByteArray& Content) { WriteTestFile(dir.filePath(kFiles[File]), Content); }
    static QByteArray Pattern(int Length)
    {
        QByteArray bytes(Length, '\0');
        for (int i = 0; i < Length; ++i)
            bytes[i] = char((i * 131 + i / 251) & 0xFF);
        return bytes;
    }
    QTemporaryDir dir;
};

TEST_F(ReferenceTools, ListsCheckBothWays)
{
    const TToolCase cases[] = {
        {"b2sum", {"b2sum"}, "b2sums.txt", 1, {"--types=BLAKE2b"}, {"b2sum", "-c", "--strict"}},
        {"b2sum --tag", {"b2sum", "--tag"}, "CHECKSUMS", 1, {"--types=BLAKE2b", "--tag"}, {"b2sum", "-c", "--strict"}},
        {"b3sum", {"b3sum"}, "b3sums.txt", 1, {"--types=BLAKE3"}, {"b3sum", "-c"}},
        {"xxh128sum", {"xxh128sum"}, "xxh128sums.txt", 1, {"--types=XXH128"}, {"xxh128sum", "-c", "--strict"}},
        {"xxh128sum --tag", {"xxh128sum", "--tag"}, "CHECKSUM", 1, {"--types=XXH128", "--tag"}, {"xxh128sum", "-c"}},
        {"sha224sum", {"sha224sum"}, "SHA224SUMS", 1, {"--types=SHA224"}, {"sha224sum", "-c", "--strict"}},
        {"rhash SHA3-256",
         {"rhash", "--sha3-256", "--simple"},
         "SHA3-256SUMS",
         1,
         {"--types=SHA3-256", "--tag"},
         {"rhash", "-c"}},
        {"rhash --bsd",
         {"rhash", "--sha3-224", "--sha3-384", "--sha3-512", "--blake2s", "--blake2b", "--bsd"},
         "CHECKSUM.txt",
         5,
         {"--types=SHA3-224,SHA3-384,SHA3-512,BLAKE2s,BLAKE2b", "--tag"},
         {"rhash", "-c"}},
        {"openssl SHA3-512",
         {"openssl", "dgst", "-sha3-512"},
         "sha3.txt",
         1,
         {"--types=SHA3-512", "--tag"},
         {"rhash", "-c"}},
        {"openssl BLAKE2b",
         {"openssl", "dgst", "-blake2b512"},
         "blake.txt",
         1,
         {"--types=BLAKE2b", "--tag"},
         {"b2sum", "-c", "--strict"}},
        {"openssl BLAKE2s",
         {"openssl", "dgst", "-blake2s256"},
         "blake2s.txt",
         1,
         {"--types=BLAKE2s", "--tag"},
         {"rhash", "-c"}},
    };
    QStringList missing;
    for (const TToolCase& c : cases) {
        const TRun written = RunIn(dir.path(), c.writer.first(), c.writer.mid(1) + kFiles);
        if (written.exitCode < 0) {
            missing << c.writer.first();
            continue;
        }
        ASSERT_EQ(written.exitCode, 0) << c.what << written.err.constData();
        const QString list = WriteTestFile(dir.filePath(QString::fromLatin1(c.list)), written.out);

        const TResult ok = RunCliTool({QStringLiteral("check"), list}, dir.path());
        EXPECT_EQ(ok.exitCode, 0) << c.what << "\n"
                                  << written.out.constData() << ok.out.toStdString() << ok.err.toStdString();
        EXPECT_EQ(ok.out.count(": OK\n"), kFiles.size() * c.typesPerFile) << c.what << ok.out.toStdString();

        // A file changed since the list was made: its lines fail, the others stay OK.
        Write(1, Pattern(1025).append('!'));
        const TResult changed = RunCliTool({QStringLiteral("check"), list}, dir.path());
        EXPECT_EQ(changed.exitCode, 1) << c.what << changed.err.toStdString();
        EXPECT_EQ(changed.out.count("b c.bin: FAILED\n"), c.typesPerFile) << c.what << changed.out.toStdString();
        EXPECT_EQ(changed.out.count(": OK\n"), (kFiles.size() - 1) * c.typesPerFile) << c.what;
        Write(1, Pattern(1025));

        // Our list of the same kind, checked by the reference tool.
        const TResult ours = RunCliTool(
            QStringList{QStringLiteral("sums"), QStringLiteral("--output=ours.txt")} + c.sums + kFiles, dir.path());
        ASSERT_EQ(ours.exitCode, 0) << c.what << ours.err.toStdString();
        const TRun theirs = RunIn(dir.path(), c.checker.first(), c.checker.mid(1) << QStringLiteral("ours.txt"));
        if (theirs.exitCode < 0) {
            missing << c.checker.first();
            continue;
        }
        EXPECT_EQ(theirs.exitCode, 0) << c.what << "\n"
                                      << ReadTestFile(dir.filePath(QStringLiteral("ours.txt"))).constData()
                                      << theirs.out.constData() << theirs.err.constData();
    }
    if (!missing.isEmpty())
        GTEST_SKIP() << "reference tools not installed: " << missing.join(QLatin1String(", ")).toStdString();
}

// A list of another tool's hashes under a name that names no type is read by the hashes' length;
// when every line then fails and the name suggests another type, the summary says what was taken.
TEST_F(ReferenceTools, AListReadByLengthSaysWhatTheHashesWereTakenFor)
{
    const TRun b2 = RunIn(dir.path(), QStringLiteral("b2sum"), kFiles);
    if (b2.exitCode < 0) GTEST_SKIP() << "b2sum is not installed";
    const QString list = WriteTestFile(dir.filePath(QStringLiteral("release-b2.txt")), b2.out);
    const TResult guessed = RunCliTool({QStringLiteral("check"), list}, dir.path());
    EXPECT_EQ(guessed.exitCode, 1);
    EXPECT_TRUE(
        guessed.err.endsWith(QStringLiteral(": 0 files OK, 3 FAILED; hashes of 128 digits were taken as "
                                            "SHA512; if this list was written by another tool, pass --types\n")))
        << guessed.err.toStdString();

    const TResult forced = RunCliTool({QStringLiteral("check"), QStringLiteral("--types=BLAKE2b"), list}, dir.path());
    EXPECT_EQ(forced.exitCode, 0) << forced.out.toStdString() << forced.err.toStdString();
    EXPECT_FALSE(forced.err.contains(QLatin1String("taken as")));
}

// Hash files of the newer types follow the twelve's rules: named by the type in lower case,
// written by generate, found beside their file whatever the extension's letter case.
TEST_F(ReferenceTools, HashFilesOfTheNewerTypesAreWrittenAndFound)
{
    const TResult generated =
        RunCliTool({QStringLiteral("generate"), QStringLiteral("--types=SHA3-256,BLAKE2s"), kFiles[1]}, dir.path());
    ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("b c.bin.sha3-256"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("b c.bin.blake2s"))));

    const TRun xxh = RunIn(dir.path(), QStringLiteral("xxh128sum"), {kFiles[1]});
    if (xxh.exitCode < 0) GTEST_SKIP() << "xxh128sum is not installed";
    WriteTestFile(dir.filePath(QStringLiteral("b c.XXH128")), xxh.out);
    const TResult found = RunCliTool({QStringLiteral("compute"), QStringLiteral("--types=SHA3-256,BLAKE2s,XXH128"),
                                      QStringLiteral("--format=tsv"), kFiles[1]},
                                     dir.path());
    EXPECT_EQ(found.exitCode, 0) << found.out.toStdString() << found.err.toStdString();
    EXPECT_EQ(found.out.count(QLatin1String("\tNo\n")), 3) << found.out.toStdString();
}

} // namespace
