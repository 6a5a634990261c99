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

#include <gtest/gtest.h>

namespace {

QByteArray Sha256(const QByteArray& Content)
{
    return QCryptographicHash::hash(Content, QCryptographicHash::Sha256).toHex();
}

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
    const QString unreadable = dir.filePath(QStringLiteral("mem.iso"));
    QFile::link(QStringLiteral("/proc/self/mem"), unreadable);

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
        {"differs and missing: the worse wins", wrong + missing, {}, 2, "b.iso: FAILED\nc.iso: MISSING\n",
         "0 files OK, 1 FAILED, 1 missing"},
        {"malformed line counted", good + malformed, {}, 0, "a.iso: OK\n", "1 file OK, 1 line improperly formatted"},
        {"malformed line with --strict", good + malformed, {"--strict"}, 2, "a.iso: OK\n",
         "1 file OK, 1 line improperly formatted"},
        {"quiet", good + wrong, {"--quiet"}, 1, "b.iso: FAILED\n", "1 file OK, 1 FAILED"},
    };
    for (const auto& c : cases) {
        const QString list = List(c.lines);
        const TResult r = Check(c.options + QStringList{list});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_TRUE(r.err.endsWith(c.summary + "\n")) << c.what << ": " << r.err.toStdString();
    }

    if (QFileInfo(unreadable).isFile()) {
        const TResult r = Check({List(good + Sha256("x") + "  mem.iso\n")});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "a.iso: OK\nmem.iso: FAILED open or read (Input/output error)\n");
        EXPECT_TRUE(r.err.endsWith("1 file OK, 1 unreadable\n")) << r.err.toStdString();
    }
}

TEST_F(CliCheck, ListsThatCannotBeUsedAreErrors)
{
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
    EXPECT_EQ(tsv.out, "a.iso\tSHA256\tOK\t\ngone\\x1b[31m.iso\tSHA256\tMISSING\t\n");

    const TResult json = Check({QStringLiteral("--format=json"), list});
    QJsonParseError error;
    const QJsonArray entries = QJsonDocument::fromJson(json.out.toUtf8(), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toObject()["verdict"].toString(), "OK");
    EXPECT_EQ(entries[0].toObject()["computed"].toString().toLower(), QString::fromLatin1(Sha256("aaa")));
    EXPECT_EQ(entries[1].toObject()["name"].toString(), "gone\x1b[31m.iso");
    EXPECT_FALSE(json.out.contains(QChar(0x1b))) << "a control character reached the terminal";
}

TEST_F(CliCheck, ComputeTakesTheFiledHashFromAListBesideTheFile)
{
    const QString data = Write(QStringLiteral("setup.iso"), "abc");
    const QString sums = Write(QStringLiteral("SHA256SUMS"), Sha256("abc") + "  setup.iso\n" + Sha256("x") + "  other.iso\n");
    const TResult json = RunCliTool({QStringLiteral("compute"), QStringLiteral("--types=SHA256"), QStringLiteral("--format=json"), data});
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject row = QJsonDocument::fromJson(json.out.toUtf8()).array().at(0).toObject();
    EXPECT_EQ(row["filed"].toString().toLower(), QString::fromLatin1(Sha256("abc")));
    EXPECT_EQ(row["mismatch"].toString(), "No");
    EXPECT_EQ(row["filedFrom"].toString(), sums);
    // The tab-separated form keeps its four fields.
    const TResult tsv = RunCliTool({QStringLiteral("compute"), QStringLiteral("--types=SHA256"), QStringLiteral("--format=tsv"), data});
    EXPECT_EQ(tsv.out.count(u'\t'), 3) << tsv.out.toStdString();
}

TEST_F(CliCheck, ComputeOfSeveralFilesGivesABlockPerFileAndTheWorstStatus)
{
    const QString a = Write(QStringLiteral("a.bin"), "abc");
    const QString b = Write(QStringLiteral("b.bin"), "abc");
    Write(QStringLiteral("a.bin.md5"), "900150983cd24fb0d6963f7d28e17f72");
    Write(QStringLiteral("b.bin.md5"), "00000000000000000000000000000000");
    const QStringList md5 = {QStringLiteral("compute"), QStringLiteral("--types=MD5")};

    const TResult table = RunCliTool(md5 + QStringList{a, b});
    EXPECT_EQ(table.exitCode, 1);
    EXPECT_TRUE(table.out.startsWith(a + ":\nHash Type")) << table.out.toStdString();
    EXPECT_TRUE(table.out.contains("\n" + b + ":\nHash Type")) << table.out.toStdString();

    const TResult tsv = RunCliTool(md5 + QStringList{QStringLiteral("--format=tsv"), a, b, dir.filePath(QStringLiteral("gone"))});
    EXPECT_EQ(tsv.exitCode, 2);
    EXPECT_EQ(tsv.out, a + "\tMD5\t900150983CD24FB0D6963F7D28E17F72\t900150983CD24FB0D6963F7D28E17F72\tNo\n" + b
                           + "\tMD5\t900150983CD24FB0D6963F7D28E17F72\t00000000000000000000000000000000\tYes\n");
    EXPECT_TRUE(tsv.err.startsWith("Cannot open")) << tsv.err.toStdString();

    const TResult json = RunCliTool(md5 + QStringList{QStringLiteral("--format=json"), a, b});
    const QJsonArray files = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(files.size(), 2) << json.out.toStdString();
    EXPECT_EQ(files[1].toObject()["file"].toString(), b);
    EXPECT_EQ(files[1].toObject()["rows"].toArray()[0].toObject()["mismatch"].toString(), "Yes");

    // One PATH keeps the output it always had.
    const TResult one = RunCliTool(md5 + QStringList{QStringLiteral("--format=tsv"), a});
    EXPECT_EQ(one.out, "MD5\t900150983CD24FB0D6963F7D28E17F72\t900150983CD24FB0D6963F7D28E17F72\tNo\n");
}

TEST_F(CliCheck, SeveralFilesOfOneFolderEachFindTheirOwnCompanionAndListEntry)
{
    // The folder is listed once for both files; each still finds what is filed for it alone.
    const QString a = Write(QStringLiteral("a.bin"), "abc");
    const QString b = Write(QStringLiteral("b.bin"), "abcd");
    const QString companion = Write(QStringLiteral("a.bin.MD5"), "900150983cd24fb0d6963f7d28e17f72");
    const QString sums = Write(QStringLiteral("MD5SUMS"), "e2fc714c4727ee9395f324cd2e7f331f  b.bin\n");
    const TResult json = RunCliTool({QStringLiteral("compute"), QStringLiteral("--types=MD5"), QStringLiteral("--format=json"), a, b});
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(files.size(), 2) << json.out.toStdString();
    const auto row = [&](int i) { return files[i].toObject()["rows"].toArray()[0].toObject(); };
    EXPECT_EQ(row(0)["filedFrom"].toString(), companion);
    EXPECT_EQ(row(1)["filedFrom"].toString(), sums);
    EXPECT_EQ(row(1)["mismatch"].toString(), "No");
}

TEST_F(CliCheck, ListsWrittenByCoreutilsVerify)
{
    const QStringList names = {"plain.iso", "two  blanks.iso", "back\\slash.iso", "line\nbreak.iso", "p (1).iso"};
    for (int i = 0; i < names.size(); ++i) Write(names[i], QByteArray(100 * (i + 1), char('a' + i)));
    for (const QStringList& tool : {QStringList{"sha256sum"}, QStringList{"sha256sum", "--tag"}, QStringList{"md5sum"}}) {
        const QString program = QStandardPaths::findExecutable(tool.first());
        if (program.isEmpty()) continue;
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(program, tool.mid(1) + names);
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString list = Write(tool.first() == "md5sum" ? QStringLiteral("MD5SUMS") : QStringLiteral("CHECKSUMS.txt"),
                                   process.readAllStandardOutput());
        const TResult ok = Check({list});
        EXPECT_EQ(ok.exitCode, 0) << tool.join(' ').toStdString() << "\n" << ok.out.toStdString() << ok.err.toStdString();
        EXPECT_EQ(ok.out.count(": OK\n"), names.size()) << ok.out.toStdString();

        // One file changed after the list was made: only its entry fails.
        Write(names[3], "changed");
        const TResult failed = Check({QStringLiteral("--quiet"), list});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.out, "line\\nbreak.iso: FAILED\n");
        Write(names[3], QByteArray(400, 'd'));
    }
}

} // namespace
