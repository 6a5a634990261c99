// tessaly-cli sums: lists the common tools' check modes accept, awkward names included, written
// whole or not at all; the walk lists every file it meets and names what it cannot.
#include "CliRunner.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Root is not held back by file modes, so the cases that need an unreadable file or folder check
// this and then run the program as nobody.
bool RunningAsRoot()
{
    return geteuid() == 0;
}

// Makes the file Path (bytes, relative to the current folder of Folder) with its folders.
void MakeFile(const QString& Folder, const QByteArray& Path, const QByteArray& Content)
{
    // Path is raw bytes and may hold non-UTF-8 names, so the path is built and opened with POSIX
    // calls rather than QFile.
    const QByteArray full = QFile::encodeName(Folder) + '/' + Path;
    // The search starts past Folder and its slash, so only folders inside Folder are made. For
    // Folder "/t" and Path "tree/x/f" it makes "/t/tree" and then "/t/tree/x". An mkdir that fails
    // because the folder already exists is ignored.
    for (qsizetype slash = full.indexOf('/', QFile::encodeName(Folder).size() + 1); slash > 0;
         slash = full.indexOf('/', slash + 1))
        ::mkdir(full.left(slash).constData(), 0755);
    // O_TRUNC means a second call for the same path replaces the content rather than adding to it.
    const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << full.constData();
    // A short write fails the test, since the digests are checked against Content.
    ASSERT_EQ(::write(fd, Content.constData(), size_t(Content.size())), Content.size());
    ::close(fd);
}

// A chain of Depth folders with 200-byte names below Folder/Root and a file at its end: a path
// longer than PATH_MAX, made one step at a time. Answers the file's path relative to Root.
QByteArray MakeDeepFile(const QString& Folder, const QByteArray& Root, int Depth, const QByteArray& Content)
{
    // Each level is made and entered through a descriptor with mkdirat and openat. A single path
    // string would pass PATH_MAX, and calls taking such a path fail.
    int fd = ::open((QFile::encodeName(Folder) + '/' + Root).constData(), O_RDONLY | O_DIRECTORY);
    EXPECT_GE(fd, 0);
    QByteArray path;
    for (int level = 0; level < Depth; ++level) {
        // The level number comes first, so the whole path starts with "0ddd". The tests cut that
        // prefix off with deep.left(4) to find the deep line. With 25 levels the path is 10*202 +
        // 15*203 + 7 = 5072 bytes.
        const QByteArray name = QByteArray::number(level) + QByteArray(200, 'd');
        EXPECT_EQ(::mkdirat(fd, name.constData(), 0755), 0);
        // The parent descriptor is closed once the child is open, so only one descriptor is held
        // at any time.
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        path += name + '/';
    }
    const int file = ::openat(fd, "end.bin", O_WRONLY | O_CREAT, 0644);
    EXPECT_EQ(::write(file, Content.constData(), size_t(Content.size())), Content.size());
    ::close(file);
    ::close(fd);
    // The result is relative to Root, not to Folder, which matches how list lines name it when the
    // walk starts at Root.
    return path + "end.bin";
}

// Runs a shell command in Folder with Env added; its standard output.
QByteArray Shell(const QString& Folder, const QString& Command, const QStringList& Env = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each setting is split at its first '='. Later '=' stay in the value, and a variable already
    // in the system environment is overwritten.
    for (const QString& setting : Env)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(Folder);
    // The command runs through /bin/sh -c, so pipes and quoting in Command work.
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Command});
    EXPECT_TRUE(process.waitForFinished(60000));
    // A nonzero exit fails the test and prints the command with its stderr.
    EXPECT_EQ(process.exitCode(), 0) << Command.toStdString() << process.readAllStandardError().toStdString();
    // The output is bytes, left as they are, so it can be compared byte for byte with the
    // program's lists.
    return process.readAllStandardOutput();
}

// The names in Folder that are not folders, hidden ones included, in byte order, joined by "|".
QString FilesIn(const QString& Folder)
{
    // QDir::System is needed so that a FIFO such as "endless" shows up. Hidden is needed so that
    // leftover temporaries starting with a dot would show up too.
    QStringList names = QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(names.begin(), names.end());
    return names.join(QLatin1Char('|'));
}

// The lines of a list whose name does not start with Prefix.
QByteArray LinesWithout(const QByteArray& List, const QByteArray& Prefix)
{
    QByteArray kept;
    // A line is dropped when Prefix follows two blanks, as in a plain line, or an opening
    // parenthesis, as in a tagged "TYPE (name) = digest" line. Empty lines are dropped and each
    // kept line ends with a newline.
    for (const QByteArray& line : List.split('\n'))
        if (!line.isEmpty() && !line.contains("  " + Prefix) && !line.contains("(" + Prefix)) kept += line + '\n';
    return kept;
}

// Each test gets its own temporary folder, and every run of the program starts in it. Names in
// arguments and lists are therefore relative to that folder.
class CliSums : public ::testing::Test {
protected:
    // This returns the written file's path, which the tests keep to read or chmod the file later.
    QString Write(const QString& Name, const QByteArray& Content) { return WriteTestFile(dir.filePath(Name), Content); }
    TResult Sums(const QStringList& Args) { return RunCliTool(QStringList{QStringLiteral("sums")} + Args, dir.path()); }
    // Runs sums in the test folder with Env added; as the user nobody when AsNobody (the folder is
    // opened up for it first).
    TResult SumsWith(const QStringList& Args, const QStringList& Env, bool AsNobody = false)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& setting : Env)
            env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        // The child must create and rename files in the folder, which root made, so the folder
        // gets mode 0777.
        if (AsNobody) {
            ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
            // This runs in the child between fork and exec. setgroups and setgid need privileges
            // that setuid gives up, so they come first. Any failure exits with 99, so the run can
            // never go on as root unnoticed.
            process.setChildProcessModifier([] {
                const gid_t none = 65534;
                if (::setgroups(1, &none) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
            });
        }
        // This bypasses RunCliTool so the environment and the user change can be applied.
        process.start(QStringLiteral(TESSALY_CLI), QStringList{QStringLiteral("sums")} + Args);
        return Finish(process);
    }
    // Runs a coreutils check tool in the test folder; -1 when the tool is not there.
    int CoreutilsCheck(const char* Tool, const QString& List)
    {
        // If the coreutils tool is not installed, the caller skips its check instead of failing.
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(Tool));
        if (program.isEmpty()) return -1;
        QProcess process;
        process.setWorkingDirectory(dir.path());
        // With --strict, a malformed line in the list also gives a nonzero exit, not just a wrong
        // digest.
        process.start(program, {QStringLiteral("-c"), QStringLiteral("--strict"), List});
        EXPECT_TRUE(process.waitForFinished(30000));
        return process.exitCode();
    }
    // The folder and everything below it is removed when the fixture ends, except for paths too
    // deep for that clean-up.
    QTemporaryDir dir;
};

TEST_F(CliSums, ListsTheCommonToolsAcceptAndWeCheck)
{
    // These names hold two blanks, a backslash, a newline, a parenthesis with a blank and a
    // non-ASCII letter: what the check modes must parse.
    const QStringList names = {"plain.iso",       "two  blanks.iso", "back\\slash.iso",
                               "line\nbreak.iso", "p (1).iso",       "été.iso"};
    // File i holds 50*(i+1) copies of letter 'a'+i, so every file has a different size and digest.
    for (int i = 0; i < names.size(); ++i)
        Write(QStringLiteral("pkg/") + names[i], QByteArray(50 * (i + 1), char('a' + i)));

    const TResult gnu =
        Sums({QStringLiteral("--recursive"), QStringLiteral("--output=SHA256SUMS"), QStringLiteral("pkg")});
    ASSERT_EQ(gnu.exitCode, 0) << gnu.err.toStdString();
    const QByteArray list = ReadTestFile(dir.filePath(QStringLiteral("SHA256SUMS")));
    EXPECT_TRUE(list.startsWith("\\")) << list.constData(); // "back\slash.iso" sorts first and is escaped
    EXPECT_TRUE(list.contains(QCryptographicHash::hash(QByteArray(50, 'a'), QCryptographicHash::Sha256).toHex() +
                              "  pkg/plain.iso\n"));
    // This answers -1 when sha256sum is absent, and then only our own check runs.
    const int coreutils = CoreutilsCheck("sha256sum", QStringLiteral("SHA256SUMS"));
    if (coreutils >= 0) EXPECT_EQ(coreutils, 0) << list.constData();
    const TResult ours = RunCliTool({QStringLiteral("check"), dir.filePath(QStringLiteral("SHA256SUMS"))});
    EXPECT_EQ(ours.exitCode, 0) << ours.out.toStdString() << ours.err.toStdString();
    // There is one OK line per file, so 6.
    EXPECT_EQ(ours.out.count(": OK\n"), names.size());

    // BSD tagged lines, two types, upper case; read back by sha256sum and md5sum too.
    const TResult tagged =
        Sums({QStringLiteral("--tag"), QStringLiteral("--types=MD5,SHA256"), QStringLiteral("--case=upper"),
              QStringLiteral("--recursive"), QStringLiteral("--output=pkg/CHECKSUM"), QStringLiteral("pkg")});
    ASSERT_EQ(tagged.exitCode, 0) << tagged.err.toStdString();
    const QByteArray taggedList = ReadTestFile(dir.filePath(QStringLiteral("pkg/CHECKSUM")));
    EXPECT_TRUE(taggedList.contains("MD5 (plain.iso) = ")) << taggedList.constData(); // relative to the list
    EXPECT_FALSE(taggedList.contains("CHECKSUM)")) << "the list listed itself";
    const TResult taggedOurs = RunCliTool({QStringLiteral("check"), dir.filePath(QStringLiteral("pkg/CHECKSUM"))});
    EXPECT_EQ(taggedOurs.exitCode, 0) << taggedOurs.out.toStdString();
    // There are two types per file, so 12 OK lines.
    EXPECT_EQ(taggedOurs.out.count(": OK\n"), 2 * names.size());
}

TEST_F(CliSums, StandardOutputOneTypeAndFailures)
{
    Write(QStringLiteral("a.bin"), "abc");
    const TResult md5 = Sums({QStringLiteral("--types=MD5"), QStringLiteral("a.bin")});
    EXPECT_EQ(md5.exitCode, 0);
    EXPECT_EQ(md5.out, "900150983cd24fb0d6963f7d28e17f72  a.bin\n");

    const TResult two = Sums({QStringLiteral("--types=MD5,SHA1"), QStringLiteral("a.bin")});
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_TRUE(two.err.contains("one type")) << two.err.toStdString();

    const TResult folder = Sums({QStringLiteral("."), QStringLiteral("a.bin")});
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_TRUE(folder.err.contains("Is a directory")) << folder.err.toStdString();

    // A list that would lack a file is not written at all, and an older one stays.
    Write(QStringLiteral("SHA256SUMS"), "old\n");
    const TResult missing =
        Sums({QStringLiteral("--output=SHA256SUMS"), QStringLiteral("a.bin"), QStringLiteral("gone.bin")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("was not written")) << missing.err.toStdString();
    EXPECT_EQ(ReadTestFile(dir.filePath(QStringLiteral("SHA256SUMS"))), "old\n");
}

TEST_F(CliSums, SymbolicLinkLoopsAreFollowedOnce)
{
    Write(QStringLiteral("tree/a.bin"), "a");
    Write(QStringLiteral("tree/sub/b.bin"), "b");
    // The link points back to the tree, so following it without remembering visited folders would
    // walk forever.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("tree")), dir.filePath(QStringLiteral("tree/sub/loop"))));
    const TResult r = Sums({QStringLiteral("--recursive"), QStringLiteral("tree")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Only a.bin and b.bin are listed, each once.
    EXPECT_EQ(r.out.count(u'\n'), 2) << r.out.toStdString();
}

TEST_F(CliSums, EveryNameIsListedAsGnuToolsWriteItAndCheckIt)
{
    const QByteArray names[] = {
        "caf\xE9.bin",     // not UTF-8
        "caf\xC3\xA9.bin", // the same name in UTF-8, beside it
        "cr\rname",
        "lf\nname",
        "tab\tname",
        "back\\slash",
        "\\lead",
        "-leading-dash",
        "--",
        "p(x) = y",
        ".hidden",
        "trailing space ",
        "mixed\\\n\r\t\xFF end",
        QByteArray(251, 'n') + ".bin", // 255 bytes, the most a name may have
    };
    // When the loop ends, count equals the number of names, 14. Each content differs by its
    // number, so no two digests are equal.
    int count = 0;
    for (const QByteArray& name : names)
        MakeFile(dir.path(), "tree/" + name, "content " + QByteArray::number(count++));
    // The deep file sits below a subfolder, so the find with -maxdepth 1 below leaves it out.
    const QByteArray deep = MakeDeepFile(dir.path(), "tree", 25, "deep content");
    // 4096 is PATH_MAX on Linux.
    ASSERT_GT(deep.size(), 4096);

    // GNU's own lines for the same files, in byte order: the escaping must be exactly theirs.
    const QString gnu = QStringLiteral("find . -maxdepth 1 -type f ! -name 'SHA256SUMS*' -printf '%P\\0' | LC_ALL=C "
                                       "sort -z | xargs -0 sha256sum %1 --");
    // The names are split at NUL and sorted with LC_ALL=C, which is byte order. The "--" lets
    // "-leading-dash" and "--" pass as names. %1 is either empty or --tag.
    const QByteArray gnuLines = Shell(dir.filePath(QStringLiteral("tree")), gnu.arg(QString()));
    const QByteArray gnuTagged = Shell(dir.filePath(QStringLiteral("tree")), gnu.arg(QStringLiteral("--tag")));
    // This expects 14 lines, one per name.
    ASSERT_EQ(gnuLines.count('\n'), count) << "every name but the deep one";

    QByteArray first;
    // A run in each locale must give the same bytes, so the escaping cannot depend on how the
    // locale decodes names.
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        const QStringList env{QStringLiteral("LC_ALL=") + QLatin1String(locale)};
        const TResult r = SumsWith(
            {QStringLiteral("--recursive"), QStringLiteral("--output=tree/SHA256SUMS"), QStringLiteral("tree")}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QByteArray list = ReadTestFile(dir.filePath(QStringLiteral("tree/SHA256SUMS")));
        // first is set on the first pass only, so the second pass is compared with the first.
        if (first.isEmpty()) first = list;
        EXPECT_EQ(list, first) << "the list depends on the locale";
        // The list has 14 names plus the deep file, so 15 lines. It does not include the list
        // itself.
        EXPECT_EQ(list.count('\n'), count + 1) << list.constData();
        // With the deep line dropped, the list must equal GNU's output byte for byte, in order and
        // in escaping.
        EXPECT_EQ(LinesWithout(list, deep.left(4)), gnuLines);
        // The deep file's line, which sha256sum cannot open (its path is too long for a system call).
        EXPECT_TRUE(list.contains(QCryptographicHash::hash("deep content", QCryptographicHash::Sha256).toHex() + "  " +
                                  deep + "\n"));
        // short.txt is written outside the tree so the next run does not list it. sha256sum reads
        // it from the tree as ../short.txt.
        Write(QStringLiteral("short.txt"), LinesWithout(list, deep.left(4)));
        Shell(dir.filePath(QStringLiteral("tree")), QStringLiteral("sha256sum -c --strict --quiet ../short.txt"), env);
    }
    // Standard output carries the same bytes; run in the tree, the names start at its files.
    QProcess process;
    // Run from inside the tree with ".", the names carry no "./" prefix, just as find's %P gives
    // them.
    process.setWorkingDirectory(dir.filePath(QStringLiteral("tree")));
    process.start(QStringLiteral(TESSALY_CLI), {QStringLiteral("sums"), QStringLiteral("--tag"),
                                                QStringLiteral("--recursive"), QStringLiteral(".")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray ours = process.readAllStandardOutput();
    // The SHA256SUMS left by the loop is in the tree and is listed here. GNU's find left it out,
    // so it is filtered away along with the deep line.
    EXPECT_EQ(LinesWithout(LinesWithout(ours, deep.left(4)), "SHA256SUMS"), gnuTagged);
    // The path is longer than PATH_MAX, which QDir's removal cannot reach, so rm removes it.
    Shell(dir.path(), QStringLiteral("rm -rf tree")); // too deep for QTemporaryDir's clean-up
}

TEST_F(CliSums, TheWalkNamesWhatItCannotReadAndSkipsWhatIsNoFile)
{
    // Each case damages a fresh copy of the same tree and states the exit code, a part of stderr
    // and, on success, the listed names.
    struct Case {
        const char* what;
        bool asNobody; // permissions do not bind root: such a case runs as the user nobody
        std::function<void(const QString& Tree)> make;
        int exitCode;
        QString message;    // part of stderr
        // This is compared with the names cut from each line after the digest and two blanks.
        QStringList listed; // the names in the written list when it is written
    };
    // Link targets such as "nowhere" or "self" are relative and resolve inside the link's own
    // folder.
    const auto link = [](const QString& Target, const QString& Link) { ASSERT_TRUE(QFile::link(Target, Link)); };
    const Case cases[] = {
        {"unreadable file",
         true,
         [](const QString& t) { ::chmod(QFile::encodeName(t + "/secret.bin").constData(), 0); },
         2,
         QStringLiteral("Cannot read \"tree/secret.bin\".\nPermission denied."),
         {}},
        {"unreadable folder",
         true,
         [](const QString& t) { ::chmod(QFile::encodeName(t + "/sub").constData(), 0); },
         2,
         QStringLiteral("Cannot read \"tree/sub\".\nPermission denied."),
         {}},
        {"dangling link",
         false,
         [&](const QString& t) { link(QStringLiteral("nowhere"), t + "/gone"); },
         2,
         QStringLiteral("Cannot read \"tree/gone\".\nA symbolic link to nothing."),
         {}},
        {"link to itself",
         false,
         [&](const QString& t) { link(QStringLiteral("self"), t + "/self"); },
         2,
         QStringLiteral("Cannot read \"tree/self\".\nToo many levels of symbolic links."),
         {}},
        {"FIFO",
         false,
         [](const QString& t) { ::mkfifo(QFile::encodeName(t + "/pipe").constData(), 0644); },
         0,
         QStringLiteral("warning: \"tree/pipe\" was skipped: a FIFO"),
         {"tree/a.bin", "tree/secret.bin", "tree/sub/b.bin"}},
        {"socket",
         false,
         [](const QString& t) {
             // Zero-initialising leaves a NUL after the copied path.
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray path = QFile::encodeName(t + "/sock");
             // Strictly less, so that NUL still fits in sun_path.
             ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
             std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             // bind creates the socket file in the tree. It stays after close, which is what the
             // walk meets.
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         0,
         QStringLiteral("warning: \"tree/sock\" was skipped: a socket"),
         {"tree/a.bin", "tree/secret.bin", "tree/sub/b.bin"}},
        {"device through a link",
         false,
         [&](const QString& t) { link(QStringLiteral("/dev/null"), t + "/null"); },
         0,
         QStringLiteral("warning: \"tree/null\" was skipped: a device"),
         {"tree/a.bin", "tree/secret.bin", "tree/sub/b.bin"}},
        {"folder reached twice",
         false,
         [&](const QString& t) {
             // "again" and "sub" are the same folder, and "up" leads back to the tree. The walk
             // takes "again" first in sorted order, lists b.bin there, and skips "sub" and "up" as
             // already seen.
             link(t + "/sub", t + "/again");
             link(QStringLiteral(".."), t + "/sub/up");
         },
         0,
         QString(),
         {"tree/a.bin", "tree/again/b.bin", "tree/secret.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so what one case leaves behind cannot change the
        // next.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        const QString tree = dir.filePath(QStringLiteral("tree"));
        Write(QStringLiteral("tree/a.bin"), "a");
        Write(QStringLiteral("tree/secret.bin"), "s");
        Write(QStringLiteral("tree/sub/b.bin"), "b");
        c.make(tree);
        // A list already exists, so the failing cases can show that it is left untouched.
        const QString list = Write(QStringLiteral("SHA256SUMS"), "old\n");
        // This gives read and write to all, in Qt's hex flag layout, so the run as nobody is not
        // stopped by the old list's own mode.
        QFile::setPermissions(list, QFileDevice::Permissions(0x6666));
        // As a normal user the chmod already denies access, so the switch is only needed for root.
        const bool asNobody = c.asNobody && RunningAsRoot();
        const TResult r =
            SumsWith({QStringLiteral("--recursive"), QStringLiteral("--output=SHA256SUMS"), QStringLiteral("tree")},
                     {QStringLiteral("TESSALY_REGISTRY_DIR=") + dir.filePath(QStringLiteral("settings"))}, asNobody);
        ::chmod(QFile::encodeName(tree + "/sub").constData(), 0755);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        const QByteArray written = ReadTestFile(list);
        // A failed walk must leave the old list byte for byte and say so on stderr. There are no
        // names to compare.
        if (c.exitCode != 0) {
            EXPECT_EQ(written, "old\n");
            EXPECT_TRUE(r.err.contains(QStringLiteral("\"SHA256SUMS\" was not written"))) << r.err.toStdString();
            continue;
        }
        QStringList names;
        for (const QByteArray& line : written.split('\n'))
            if (!line.isEmpty()) names << QString::fromUtf8(line.mid(66));
        EXPECT_EQ(names, c.listed) << written.constData();
    }
}

TEST_F(CliSums, TheListReplacesOnlyARegularFileAndNeverListsItself)
{
    Write(QStringLiteral("tree/a.bin"), "a");
    // "via" is a relative link to "tree", so the walk through it and the list's own path reach the
    // same folder by different names.
    ASSERT_TRUE(QFile::link(QStringLiteral("tree"), dir.filePath(QStringLiteral("via"))));
    // Reached through a link to its folder, the list is still known by its device and inode,
    // before it exists (the temporary) and after (the file replaced).
    for (int run = 0; run < 2; ++run) {
        const TResult r =
            Sums({QStringLiteral("--recursive"), QStringLiteral("--output=tree/SHA256SUMS"), QStringLiteral("via")});
        // The first run writes a new list and the second replaces it. Neither may list the list or
        // its temporary file.
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(ReadTestFile(dir.filePath(QStringLiteral("tree/SHA256SUMS"))),
                  QCryptographicHash::hash("a", QCryptographicHash::Sha256).toHex() + "  ../via/a.bin\n");
    }
    EXPECT_EQ(FilesIn(dir.filePath(QStringLiteral("tree"))), QStringLiteral("SHA256SUMS|a.bin"))
        << "a temporary file was left";

    // Through a link to a regular file: the file is replaced, the link stays, its mode is kept.
    const QString real = Write(QStringLiteral("real.txt"), "old\n");
    ::chmod(QFile::encodeName(real).constData(), 0640);
    // Writing through the link must replace the file it points to, not the link itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("real.txt"), dir.filePath(QStringLiteral("link.txt"))));
    const TResult viaLink = Sums({QStringLiteral("--output=link.txt"), QStringLiteral("tree/a.bin")});
    EXPECT_EQ(viaLink.exitCode, 0) << viaLink.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("link.txt"))).isSymLink());
    EXPECT_TRUE(ReadTestFile(real).endsWith("  tree/a.bin\n")) << ReadTestFile(real).constData();
    // Masking with 0x7777 keeps only permission flags. 0x6640 is owner read and write plus group
    // read, the 0640 set above.
    EXPECT_EQ(QFileInfo(real).permissions() & 0x7777, QFileDevice::Permissions(0x6640));

    // A FIFO stays a FIFO and /dev/null stays the device, whoever runs us.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    for (const QString& target : {fifo, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(target.toStdString());
        const TResult r = Sums({QStringLiteral("--output=") + target, QStringLiteral("tree/a.bin")});
        // Both targets are refused before anything is written, so a reader of the FIFO is never
        // needed.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, QStringLiteral("Cannot write \"%1\".\nNot a regular file.\n").arg(target));
        struct stat info {};
        // lstat confirms the target is still a FIFO or a character device and was not replaced by
        // a regular file.
        ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &info), 0);
        EXPECT_TRUE(target == fifo ? S_ISFIFO(info.st_mode) : S_ISCHR(info.st_mode));
    }
}

TEST_F(CliSums, AFifoNamedAsAnOperandIsReadOnceItsWriterComes)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // Opening a FIFO for reading blocks until a writer opens it, so the program waits here.
    process.start(QStringLiteral(TESSALY_CLI), {QStringLiteral("sums"), QStringLiteral("pipe")});
    ASSERT_TRUE(process.waitForStarted());
    ::usleep(300'000); // the program waits for a writer meanwhile
    // This open blocks until the program has the FIFO open for reading, so the three bytes go to
    // it.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "abc", 3), 3);
    ::close(writer);
    // Closing the writer gives the program end of file, so it can finish.
    const TResult r = Finish(process);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // This is the expected SHA-256 of the three bytes written.
    EXPECT_EQ(r.out, QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  pipe\n"));
}

TEST_F(CliSums, CtrlCWritesNoList)
{
    const QString fifo = dir.filePath(QStringLiteral("endless"));
    // On Linux, O_RDWR opens a FIFO without waiting for a reader, and O_NONBLOCK keeps the writes
    // from blocking.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Held open for writing, so the program never sees the FIFO's end.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // The byte lets the test see when the program has started reading.
    ASSERT_EQ(::write(writer, "x", 1), 1);
    const QString list = Write(QStringLiteral("SHA256SUMS"), "old\n");
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(TESSALY_CLI),
                  {QStringLiteral("sums"), QStringLiteral("--output=SHA256SUMS"), QStringLiteral("endless")});
    ASSERT_TRUE(process.waitForStarted());
    int pending = 1;
    // The program has read once FIONREAD reports nothing pending. The loop waits up to 600 * 100
    // ms, or 60 s.
    for (int tries = 0; pending > 0 && tries < 600; ++tries) {
        ASSERT_EQ(::ioctl(writer, FIONREAD, &pending), 0);
        if (pending > 0) ::usleep(100'000);
    }
    // The program is blocked reading a FIFO that never ends, so only the signal can stop it.
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGINT), 0);
    const TResult r = Finish(process);
    ::close(writer);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, QStringLiteral("tessaly-cli: cancelled; no list was written\n"));
    EXPECT_EQ(ReadTestFile(list), "old\n");
    // Only the old list and the FIFO remain, so no temporary list was left behind.
    EXPECT_EQ(FilesIn(dir.path()), QStringLiteral("SHA256SUMS|endless"));
}

} // namespace
