// tessaly-cli as a user runs it: rows, formats, exit codes and messages.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Holds the exit code and both output streams of one run; RunCli fills all three.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// SettingsDir, when given, is the settings folder the program is pointed at.
Result RunCli(const QStringList& args, const QString& SettingsDir = {})
{
    QProcess process;
    if (!SettingsDir.isEmpty()) {
        // The whole current environment is copied and only the settings variable is added, so the
        // child keeps every other variable the test runs with.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALY_REGISTRY_DIR"), SettingsDir);
        process.setProcessEnvironment(env);
    }
    process.start(QStringLiteral(TESSALY_CLI), args);
    EXPECT_TRUE(process.waitForFinished(60000));
    // Output is decoded with the local 8-bit encoding, unlike the UTF-8 decoding in the runner
    // header; the exit status is not checked here.
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

class Cli : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder with abc.txt holding the three bytes "abc" and no
    // newline; every digest below is of those bytes. ASSERT inside SetUp stops the test before its
    // body if the file cannot be created.
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("abc.txt"));
        // QFile closes when SetUp returns, so the bytes are on disk before any test starts the
        // program.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc");
    }
    // Removed with its contents when the fixture is destroyed, so each test's files are gone after
    // it.
    QTemporaryDir dir;
    QString path;
};

// With no --types, --case, --format or settings folder given, the output shows what the program
// falls back to: CRC32, MD5 and SHA1, upper case, as a table.
TEST_F(Cli, DefaultTypesAsATable)
{
    const Result r = RunCli({QStringLiteral("compute"), path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Columns are padded with spaces; with no companion hash file the filed column stays blank and
    // the mismatch column reads N/A.
    EXPECT_EQ(r.out.toStdString(), "Hash Type  Hash (Computed)                           Hash (Filed)  Mismatch\n"
                                   "CRC32      352441C2                                                N/A\n"
                                   "MD5        900150983CD24FB0D6963F7D28E17F72                        N/A\n"
                                   "SHA1       A9993E364706816ABA3E25717850C26C9CD0D89D                N/A\n");
}

// Rows come out sorted by type name, not in catalogue order: "BLAKE2b" leads and "SHA3-512" comes
// before "SHA384" because '-' sorts before '8'. Each TSV row is type, computed digest, an empty
// filed digest and N/A.
TEST_F(Cli, AllTypesAsTsvInNameOrderAndLowerCase)
{
    const Result r = RunCli({QStringLiteral("compute"), QStringLiteral("--types"), QStringLiteral("all"),
                             QStringLiteral("--case=lower"), QStringLiteral("--format"), QStringLiteral("tsv"), path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The newer types' digests of "abc" as b2sum, b3sum, xxh128sum, sha224sum and rhash give them.
    EXPECT_EQ(r.out.toStdString(),
              "BLAKE2b\tba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab"
              "792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923\t\tN/A\n"
              "BLAKE2s\t508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982\t\tN/A\n"
              "BLAKE3\t6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85\t\tN/A\n"
              "CRC16\t9738\t\tN/A\n"
              "CRC32\t352441c2\t\tN/A\n"
              "Haval\t4abaef95a29102e6ca3c47f0ebacd3fb7afc6ca2d14305d7a08a470ccde62185\t\tN/A\n"
              "MD4\ta448017aaf21d8525fc10ae87aa6729d\t\tN/A\n"
              "MD5\t900150983cd24fb0d6963f7d28e17f72\t\tN/A\n"
              "RipeMD128\tc14a12199c66e4ba84636b0f69144c77\t\tN/A\n"
              "RipeMD160\t8eb208f7e05d987a9b044a8e98c6b087f15a0bfc\t\tN/A\n"
              "SHA1\ta9993e364706816aba3e25717850c26c9cd0d89d\t\tN/A\n"
              "SHA224\t23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7\t\tN/A\n"
              "SHA256\tba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\t\tN/A\n"
              "SHA3-224\te642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf\t\tN/A\n"
              "SHA3-256\t3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532\t\tN/A\n"
              "SHA3-384\tec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927a"
              "c7f539f1edf228376d25\t\tN/A\n"
              "SHA3-512\tb751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192"
              "af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0\t\tN/A\n"
              "SHA384\tcb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e"
              "7cc2358baeca134c825a7\t\tN/A\n"
              "SHA512\tddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274"
              "fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f\t\tN/A\n"
              "Tiger\t2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93\t\tN/A\n"
              "XXH128\t06b05ab6733a618578af5f94892f3950\t\tN/A\n");
}

// Lower-case names are accepted, and CRC16 is listed before SHA256 though SHA256 was typed first;
// "--" before the path leaves only operands after it.
TEST_F(Cli, TypeListIsCaseInsensitiveAndJsonIsAvailable)
{
    const Result r = RunCli({QStringLiteral("compute"), QStringLiteral("--types=sha256,crc16"),
                             QStringLiteral("--format=json"), QStringLiteral("--"), path});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("\"type\": \"CRC16\""))) << r.out.toStdString();
    EXPECT_LT(r.out.indexOf(QStringLiteral("CRC16")), r.out.indexOf(QStringLiteral("SHA256")));
}

// Unreadable input and usage errors both exit with 2, print nothing on standard output and never
// print the help text.
TEST_F(Cli, ErrorsGoToStderrWithExitCodeTwo)
{
    struct Case {
        QStringList args;
        QString errStart;
    };
    // Never created, so opening it fails.
    const QString missing = dir.filePath(QStringLiteral("gone.bin"));
    // A folder given as FILE gets the same cannot-open message as a missing file; each expected
    // text need only be a prefix of standard error.
    const Case cases[] = {
        {{QStringLiteral("compute"), missing},
         QStringLiteral("Cannot open \"%1\".\nThe file has been deleted or moved.\n").arg(missing)},
        {{QStringLiteral("compute"), dir.path()},
         QStringLiteral("Cannot open \"%1\".\nThe file has been deleted or moved.\n").arg(dir.path())},
        {{QStringLiteral("compute"), QStringLiteral("--types"), QStringLiteral("MD5,SHA3"), path},
         QStringLiteral("tessaly-cli: unknown hash type \"SHA3\"")},
        {{QStringLiteral("compute"), QStringLiteral("--case"), QStringLiteral("title"), path},
         QStringLiteral("tessaly-cli: --case takes lower or upper")},
        {{QStringLiteral("compute")}, QStringLiteral("tessaly-cli: missing FILE")},
        {{QStringLiteral("compute"), QStringLiteral("--types")},
         QStringLiteral("tessaly-cli: option \"--types\" needs a value")},
        {{QStringLiteral("frobnicate")}, QStringLiteral("tessaly-cli: unknown command")},
        // A usage error is the reason and where to look, not the whole help.
        {{QStringLiteral("compute"), QStringLiteral("--formt=tsv"), path},
         QStringLiteral("tessaly-cli: unknown option '--formt'\nTry 'tessaly-cli --help'.\n")},
    };
    for (const Case& c : cases) {
        const Result r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(c.errStart)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // "Usage:" must not appear, so a usage error stays the two lines that UsageErrorText
        // builds.
        EXPECT_FALSE(r.err.contains(QLatin1String("Usage:"))) << r.err.toStdString();
    }
}

// A file literally named "--types" is made in the temporary folder; running there with that
// relative name after "--" makes the program hash it instead of reading an option.
TEST_F(Cli, FileNamesThatLookLikeOptionsAfterDoubleDash)
{
    const QString odd = dir.filePath(QStringLiteral("--types"));
    // A copy of abc.txt, so the expected MD5 is that of "abc".
    QFile::copy(path, odd);
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(TESSALY_CLI),
                  {QStringLiteral("compute"), QStringLiteral("--format=tsv"), QStringLiteral("--types=MD5"),
                   QStringLiteral("--"), QStringLiteral("--types")});
    // ASSERT here, because the output of an unfinished process would make the checks below
    // meaningless.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    // Compared as raw bytes; the digest is upper case since no case was given.
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray("MD5\t900150983CD24FB0D6963F7D28E17F72\t\tN/A\n"));
}

// Help goes to standard output with exit code 0 both alone and after a command.
TEST(CliMeta, HelpAndVersionOnStdoutWithSuccess)
{
    // --help also wins after a command, so "tessaly-cli compute --help" does not compute.
    for (const QStringList& args :
         {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("compute"), QStringLiteral("--help")}}) {
        const Result help = RunCli(args);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: tessaly-cli compute"))) << help.out.toStdString();
        EXPECT_TRUE(help.err.isEmpty());
    }

    // The GNU form: program, package and version; then the copyright; then licence and warranty.
    const Result version = RunCli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.err.isEmpty());
    // Split on '\n', so a trailing newline adds an empty last element, which the size check
    // allows.
    const QStringList lines = version.out.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    // TESSALY_PROGRAM_VERSION is a string literal joined by the preprocessor into the expected
    // first line.
    EXPECT_EQ(lines[0], QStringLiteral("tessaly-cli (Tessaly) " TESSALY_PROGRAM_VERSION));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Copyright (C) "))) << lines[1].toStdString();
    EXPECT_EQ(lines[1].count(QStringLiteral("Norvane")), 1) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("NO WARRANTY")));
}

} // namespace

namespace {

// Adds file helpers rooted in the fixture's temporary folder and the lower-case SHA256 hex digest
// of "abc", the same digest as the SHA256 row of the all-types test.
class CliWorkbench : public Cli {
protected:
    QString WriteFile(const QString& name, const QByteArray& content)
    {
        // Returns the written file's full path, which the tests pass straight to the program.
        return WriteTestFile(dir.filePath(name), content);
    }
    static QByteArray ReadFile(const QString& p) { return ReadTestFile(p); }
    const QByteArray sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
};

TEST_F(CliWorkbench, CompanionHashFileGivesTheVerdictAndTheExitCode)
{
    const QString data = WriteFile(QStringLiteral("setup.exe"), "abc");
    // Three companion-file forms: digest, two spaces and name; the tagged "SHA256 (name) = " form
    // in upper case with CRLF; and the bare digest. Each overwrites the last and each must match,
    // giving "No" and exit code 0.
    for (const QByteArray& form :
         {sha256 + "  setup.exe\n", "SHA256 (setup.exe) = " + sha256.toUpper() + "\r\n", sha256}) {
        WriteFile(QStringLiteral("setup.exe.sha256"), form);
        const Result r =
            RunCli({QStringLiteral("compute"), QStringLiteral("--types=SHA256"), QStringLiteral("--format=tsv"), data});
        EXPECT_EQ(r.exitCode, 0) << form.constData();
        // The filed column shows the digest in upper case whatever case the file held.
        EXPECT_EQ(r.out, QStringLiteral("SHA256\t%1\t%1\tNo\n").arg(QString::fromLatin1(sha256.toUpper())));
    }
    // A well-formed but wrong 64-character digest gives mismatch "Yes" and exit code 1, apart from
    // the 2 used for errors.
    WriteFile(QStringLiteral("setup.exe.sha256"), QByteArray(64, '0'));
    const Result wrong =
        RunCli({QStringLiteral("compute"), QStringLiteral("--types=SHA256"), QStringLiteral("--format=tsv"), data});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.out.endsWith(QStringLiteral("\tYes\n")));
}

// Given the hash file itself, the program hashes the data file it names, " *setup.exe" being the
// binary-mode marker form; only SHA256 is printed though no --types was given.
TEST_F(CliWorkbench, HashFileArgumentComputesItsDataFileForItsTypeOnly)
{
    WriteFile(QStringLiteral("setup.exe"), "abc");
    const QString hashFile = WriteFile(QStringLiteral("setup.exe.sha256"), sha256 + " *setup.exe\n");
    const Result r = RunCli({QStringLiteral("compute"), QStringLiteral("--format=tsv"), hashFile});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("SHA256\t%1\t%1\tNo\n").arg(QString::fromLatin1(sha256.toUpper())));
}

TEST_F(CliWorkbench, VerifyListsOrChecksAManifestEntry)
{
    WriteFile(QStringLiteral("disk1.vmdk"), "abc");
    // A manifest in the "SHA256(name)= digest" form; package.ovf's entry carries a two-character
    // digest and is only ever listed or found missing.
    const QString mf =
        WriteFile(QStringLiteral("package.mf"), "SHA256(package.ovf)= 00\nSHA256(disk1.vmdk)= " + sha256 + "\n");
    const Result list = RunCli({QStringLiteral("verify"), mf});
    EXPECT_EQ(list.exitCode, 2); // nothing was verified
    // Without an entry name the entries are listed in name order, not file order, and the exit
    // code is 2.
    EXPECT_EQ(list.out, QStringLiteral("disk1.vmdk\npackage.ovf\n"));

    const Result ok =
        RunCli({QStringLiteral("verify"), QStringLiteral("--format=tsv"), mf, QStringLiteral("disk1.vmdk")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, QStringLiteral("SHA256\t%1\t%1\tNo\n").arg(QString::fromLatin1(sha256.toUpper())));

    const Result missing = RunCli({QStringLiteral("verify"), mf, QStringLiteral("package.ovf")});
    EXPECT_EQ(missing.exitCode, 2); // listed, but the file is not there
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("Cannot open \""))) << missing.err.toStdString();

    // A name the manifest does not list is an error of its own, also with exit code 2.
    const Result unlisted = RunCli({QStringLiteral("verify"), mf, QStringLiteral("other.vmdk")});
    EXPECT_EQ(unlisted.exitCode, 2);
    EXPECT_TRUE(unlisted.err.contains(QStringLiteral("\"other.vmdk\" is not listed"))) << unlisted.err.toStdString();
}

TEST_F(CliWorkbench, GenerateWritesHashFilesByteExact)
{
    const QString data = WriteFile(QStringLiteral("setup.exe"), "abc");
    // One file per type, named after the data file plus the lower-case type name, holding the
    // upper-case digest, two spaces, the base name and LF.
    const Result r = RunCli({QStringLiteral("generate"), QStringLiteral("--types=MD5,CRC16"), data});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(ReadFile(data + ".md5"), QByteArray("900150983CD24FB0D6963F7D28E17F72  setup.exe\n"));
    EXPECT_EQ(ReadFile(data + ".crc16"), QByteArray("9738  setup.exe\n"));

    // "abcd" has 4 characters where SHA256 needs 64, so generation stops with exit code 2 and the
    // exact message, and no .sha256 file is left behind.
    const Result bad = RunCli({QStringLiteral("generate"), QStringLiteral("--types=SHA256"),
                               QStringLiteral("--from-hash"), QStringLiteral("abcd"), data});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err, QStringLiteral("Incorrect hash length. SHA256 hash should be 64 chars long.\n"));
    EXPECT_FALSE(QFile::exists(data + ".sha256"));
}

} // namespace

#include "QelRegistryEnhanced.h"
#include "RegistryStore.h"
#include "StoredSettings.h"

namespace {

// Saves settings with only Tiger checked and case index 0 into a private settings folder, then
// points the program at that folder.
TEST_F(CliWorkbench, SavedOptionsAreTheDefaults)
{
    const QTemporaryDir settingsDir;
    // The stores are rooted in the temporary folder; the same path reaches the program through the
    // environment.
    TRegistryStores stores(settingsDir.path());
    {
        // The inner scope destroys the settings and store objects before the program runs.
        TQelRegistryEnhanced store(stores);
        TStoredSettings::OpenProgramKey(store);
        TStoredSettings settings(store);
        // Every type is unchecked except Tiger.
        for (auto& [name, checked] : settings.TypeChecked)
            checked = name == QLatin1String("Tiger");
        // Index 0 comes out as lower case, as the Tiger row shows.
        settings.CaseIndex = 0;
        settings.Save();
    }
    // The saved choices replace the program's fallbacks: a single Tiger row in lower case.
    const Result r = RunCli({QStringLiteral("compute"), QStringLiteral("--format=tsv"), path}, settingsDir.path());
    EXPECT_EQ(r.out, QStringLiteral("Tiger\t2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93\t\tN/A\n"));
    // --types and --case on the command line win over the saved values; CRC16's digest has no
    // letters, so only the type shows the override.
    const Result overridden = RunCli({QStringLiteral("compute"), QStringLiteral("--format=tsv"),
                                      QStringLiteral("--case=upper"), QStringLiteral("--types=CRC16"), path},
                                     settingsDir.path());
    EXPECT_EQ(overridden.out, QStringLiteral("CRC16\t9738\t\tN/A\n"));

    // Deletes the saved type list and case value again after both runs.
    TQelRegistryEnhanced store(stores);
    TStoredSettings::OpenProgramKey(store);
    store.DeleteKey(QStringLiteral("HashTypes"));
    store.DeleteValue(QStringLiteral("Options\\HashCase"));
}

} // namespace
