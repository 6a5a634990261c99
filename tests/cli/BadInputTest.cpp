// Awkward file names through tessaly-cli: spaces, line breaks, tabs, leading dashes, non-ASCII
// and bytes that are not UTF-8. Each is computed and its hash file written and read back, or
// gets a clear message; nothing is lost.
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Result of one run; exitCode stays -1 unless filled from a finished process, and out and err are
// raw bytes so names that are not UTF-8 compare byte for byte.
struct TRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program through the shell so that names reach it as raw bytes, whatever Qt makes of them.
TRun RunWithRawName(const QString& Dir, const QStringList& Before, const QByteArray& RawName,
                    const QString& Locale = QStringLiteral("C.UTF-8"))
{
    QProcess process;
    process.setWorkingDirectory(Dir);
    // In the sh -c script "$0" is sh, "$@" is the program followed by Before, and printf turns
    // NAME back into bytes as the last argument, so the name never passes through a QString.
    QStringList args = {QStringLiteral("-c"), QStringLiteral("exec \"$@\" \"$(printf '%b' \"$NAME\")\""),
                        QStringLiteral("sh"), QStringLiteral(TESSALY_CLI)};
    args << Before;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QByteArray escaped; // printf %b escapes, so any byte gets through the environment
    // Every byte, printable or not, becomes a backslash-zero octal escape: 'a' (97) becomes \0141,
    // which printf %b turns back into that one byte.
    for (unsigned char c : RawName)
        escaped += "\\0" + QByteArray::number(c, 8);
    // escaped holds only ASCII, so fromLatin1 carries it unchanged.
    env.insert(QStringLiteral("NAME"), QString::fromLatin1(escaped));
    // LC_ALL outranks every other locale variable in the inherited environment, so the run uses
    // exactly Locale.
    env.insert(QStringLiteral("LC_ALL"), Locale);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("/bin/sh"), args);
    // A timeout is recorded as a failure, yet whatever the process wrote is still returned.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void WriteRaw(const QByteArray& Path, const QByteArray& Content)
{
    // POSIX open takes the path as bytes, so names that are not UTF-8 reach the file system
    // unchanged; the ASSERTs return only from this helper.
    const int fd = ::open(Path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << Path.constData();
    ASSERT_EQ(::write(fd, Content.constData(), static_cast<size_t>(Content.size())), Content.size());
    ::close(fd);
}

QByteArray ReadRaw(const QByteArray& Path)
{
    QByteArray content;
    const int fd = ::open(Path.constData(), O_RDONLY);
    // A file that cannot be opened reads as empty, so a missing hash file fails the comparison
    // instead of stopping the test.
    if (fd < 0) return content;
    char buffer[4096];
    // Reads 4096-byte chunks until end of file or an error.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, got);
    ::close(fd);
    return content;
}

// The MD5 expected for a file holding the three bytes abc, which every case writes, in upper case
// as the program prints it.
constexpr const char* kAbcMd5 = "900150983CD24FB0D6963F7D28E17F72";

TEST(CliBadInput, AwkwardNamesAreComputedAndTheirHashFilesWrittenAndReadBack)
{
    struct Case {
        QByteArray name;
        // Two blanks separate hash and name; a name that begins with blanks keeps them, giving
        // four blanks in the second case.
        QByteArray hashLine; // what generate writes before its line end
    };
    const QByteArray md5(kAbcMd5);
    // Names with a line feed or carriage return get the hash alone; the long last name is 240 + 1
    // + 1 + 9 = 251 bytes, so adding .md5 reaches exactly 255.
    const Case cases[] = {
        {"with space.bin", md5 + "  with space.bin"},
        {"  leading and trailing spaces  ", md5 + "    leading and trailing spaces  "},
        {"-dash.bin", md5 + "  -dash.bin"},
        {"--types", md5 + "  --types"},
        {"tab\there.bin", md5 + "  tab\there.bin"},
        {"new\nline.bin", md5}, // a line break would split the line: the hash alone
        {"carriage\rreturn.bin", md5},
        {"\xc3\xbcnic\xc3\xb6"
         "de \xe2\x82\xac.bin",
         md5 + "  \xc3\xbcnic\xc3\xb6"
               "de \xe2\x82\xac.bin"},
        {"caf\xe9 \xff.bin", md5 + "  caf\xe9 \xff.bin"}, // Windows-1252 bytes, not UTF-8
        {"back\\slash.bin", md5 + "  back\\slash.bin"},
        {"p(x) = y", md5 + "  p(x) = y"}, // read back by the hash before the name, not after "="
        // As long as a name can be that leaves room for ".md5" in the 255 bytes a name may have.
        {QByteArray(240, 'n') + "\xfe-" + QByteArray(9, 'z'),
         md5 + "  " + QByteArray(240, 'n') + "\xfe-" + QByteArray(9, 'z')},
    };
    // Every case runs under C and under C.UTF-8, so the results must not depend on how the locale
    // decodes names.
    for (const QString locale : {QStringLiteral("C"), QStringLiteral("C.UTF-8")})
        for (const Case& c : cases) {
            // A fresh folder per case and locale keeps an earlier run's .md5 from being read back.
            QTemporaryDir dir;
            const QByteArray root = QFile::encodeName(dir.path()) + '/';
            WriteRaw(root + c.name, "abc");

            // "--" makes names such as --types and -dash.bin count as files; the tsv row is type,
            // computed hash, filed hash (empty here) and N/A because nothing is filed yet.
            const TRun computed =
                RunWithRawName(dir.path(),
                               {QStringLiteral("compute"), QStringLiteral("--types"), QStringLiteral("MD5"),
                                QStringLiteral("--format"), QStringLiteral("tsv"), QStringLiteral("--")},
                               c.name, locale);
            EXPECT_EQ(computed.exitCode, 0) << c.name.constData() << computed.err.constData();
            EXPECT_EQ(computed.out.toStdString(), ("MD5\t" + md5 + "\t\tN/A\n").toStdString()) << c.name.constData();

            const TRun generated = RunWithRawName(
                dir.path(),
                {QStringLiteral("generate"), QStringLiteral("--types"), QStringLiteral("MD5"), QStringLiteral("--")},
                c.name, locale);
            EXPECT_EQ(generated.exitCode, 0) << c.name.constData() << generated.err.constData();
            EXPECT_EQ(ReadRaw(root + c.name + ".md5").toStdString(), (c.hashLine + "\n").toStdString())
                << c.name.constData();

            // Read back: the filed hash matches.
            const TRun again =
                RunWithRawName(dir.path(),
                               {QStringLiteral("compute"), QStringLiteral("--types"), QStringLiteral("MD5"),
                                QStringLiteral("--format"), QStringLiteral("tsv"), QStringLiteral("--")},
                               c.name, locale);
            // The .md5 written by generate is now found beside the data file, so its hash fills
            // the third field and the verdict is No.
            EXPECT_EQ(again.out.toStdString(), ("MD5\t" + md5 + "\t" + md5 + "\tNo\n").toStdString())
                << c.name.constData();
            // The hash file given by name computes its data file.
            const TRun resolved = RunWithRawName(
                dir.path(), {QStringLiteral("compute"), QStringLiteral("--format=tsv"), QStringLiteral("--")},
                c.name + ".md5", locale);
            // Naming the .md5 file itself, with no --types, still yields a single MD5 row for the
            // data file it belongs to.
            EXPECT_EQ(resolved.out.toStdString(), ("MD5\t" + md5 + "\t" + md5 + "\tNo\n").toStdString())
                << c.name.constData();
            EXPECT_EQ(ReadRaw(root + c.name).toStdString(), "abc") << "the data file is untouched";
        }
}

// Both spellings exist side by side with different contents, so each name must resolve to its own
// file and hash in either locale.
TEST(CliBadInput, ALatin1NameAndItsUtf8SpellingAreTwoFiles)
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    WriteRaw(root + "caf\xe9.bin", "abc");
    WriteRaw(root + "caf\xc3\xa9.bin", "xyz");
    const QStringList compute = {QStringLiteral("compute"), QStringLiteral("--types=MD5"),
                                 QStringLiteral("--format=tsv"), QStringLiteral("--")};
    for (const QString locale : {QStringLiteral("C"), QStringLiteral("C.UTF-8")}) {
        EXPECT_EQ(RunWithRawName(dir.path(), compute, "caf\xe9.bin", locale).out,
                  "MD5\t" + QByteArray(kAbcMd5) + "\t\tN/A\n");
        EXPECT_EQ(RunWithRawName(dir.path(), compute, "caf\xc3\xa9.bin", locale).out,
                  "MD5\tD16FB36F0911F878998C136191AF705E\t\tN/A\n");
    }
    // A missing name is named with its bytes and controls escaped: nothing reaches the terminal raw.
    const TRun missing = RunWithRawName(dir.path(), compute, "gone\xe9\x1b[31m");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.contains("gone\\xE9\\x1b[31m")) << missing.err.constData();
    EXPECT_FALSE(missing.err.contains('\x1b'));

    // A name that looks like an option, without "--" to end the options.
    const TRun dashed = RunWithRawName(dir.path(), {QStringLiteral("compute")}, "--no-such-option");
    EXPECT_EQ(dashed.exitCode, 2);
    EXPECT_TRUE(dashed.err.contains("unknown option '--no-such-option'")) << dashed.err.constData();
}

} // namespace

namespace {

TEST(CliBadInput, DamagedSettingsStoreIsKeptAsideAndTheDefaultsAreUsed)
{
    struct Case {
        const char* what;
        std::function<void(const QString& store)> damage;
    };
    // Three ways the store can be unusable: stray bytes, a file cut off inside a quoted value, and
    // a folder where the file should be.
    const Case cases[] = {
        {"garbage", [](const QString& store) { WriteRaw(QFile::encodeName(store), "\x01\x02 not a store \xff"); }},
        {"truncated",
         [](const QString& store) {
             // The header and section are present, but the last value stops mid-string with no
             // closing quote or line end.
             WriteRaw(
                 QFile::encodeName(store),
                 "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Norvane\\Tessaly\\Options]\r\n\"LastFile\"=\"/home/u");
         }},
        {"a folder", [](const QString& store) { QDir().mkpath(store + QStringLiteral("/sub")); }},
    };
    for (const Case& c : cases) {
        QTemporaryDir settings, work;
        const QString store = settings.filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
        c.damage(store);
        // The bytes before the run; for the folder case ReadRaw gets nothing from it, and nothing
        // from the folder set aside either.
        const QByteArray before = ReadRaw(QFile::encodeName(store));
        WriteRaw(QFile::encodeName(work.filePath(QStringLiteral("abc.txt"))), "abc");

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // TESSALY_REGISTRY_DIR points the program at the temporary store folder.
        env.insert(QStringLiteral("TESSALY_REGISTRY_DIR"), settings.path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TESSALY_CLI),
                      {QStringLiteral("compute"), QStringLiteral("--format"), QStringLiteral("tsv"),
                       QStringLiteral("--"), work.filePath(QStringLiteral("abc.txt"))});
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        const QStringList rows =
            QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // The damage is reported on stderr but does not stop the compute, so the exit status is 0.
        EXPECT_EQ(process.exitCode(), 0) << c.what;
        EXPECT_TRUE(err.contains(QStringLiteral("cannot be parsed")) && err.contains(QStringLiteral("it was moved to")))
            << c.what << ": " << err.toStdString();
        // A first run's choice of types.
        ASSERT_EQ(rows.size(), 3) << c.what;
        // With the store set aside the type choice is a first run's: three rows, CRC32, MD5 and
        // SHA1 in that order.
        EXPECT_TRUE(rows[0].startsWith(QStringLiteral("CRC32\t")) && rows[1].startsWith(QStringLiteral("MD5\t")) &&
                    rows[2].startsWith(QStringLiteral("SHA1\t")))
            << c.what;
        // Kept aside byte for byte.
        const QStringList aside = QDir(settings.path())
                                      .entryList({QStringLiteral("HKEY_CURRENT_USER.reg.corrupt-*")},
                                                 QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        // Exactly one entry matches corrupt-*; Dirs is in the filter so a folder set aside is
        // found too.
        ASSERT_EQ(aside.size(), 1) << c.what;
        EXPECT_EQ(ReadRaw(QFile::encodeName(settings.filePath(aside.first()))), before) << c.what;
    }
}

} // namespace
