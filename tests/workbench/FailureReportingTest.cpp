// Nothing is reported as done that did not happen: hash files that cannot be written, companions
// that exist but cannot be read, companions spelled in another letter case, choices and runs that
// ended with nothing done, and readers that stay bounded however large the file.
#include "HashFiles.h"
#include "Manifest.h"
#include "PrintableText.h"
#include "QelTextFile.h"
#include "WorkbenchFixture.h"

#include <QDirIterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Permission-based cases are skipped when the effective user id is 0, because root can read and
// write files whatever their mode bits say.
bool RunningAsRoot()
{
    return geteuid() == 0;
}

// Every file below Dir, relative to it, sorted.
QStringList FilesBelow(const QString& Dir)
{
    QStringList names;
    // Folders, hidden files and system entries such as FIFOs are listed as well as regular files,
    // so a leftover empty folder or FIFO also changes the list.
    QDirIterator it(Dir, QDir::Files | QDir::System | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(Dir).relativeFilePath(it.next());
    // Sorting makes the before and after lists comparable whatever order the iterator visits
    // entries in.
    names.sort();
    return names;
}

// Points the temporary folder elsewhere for one test.
class TTempDirOverride {
public:
    // The old value is kept along with whether TMPDIR was set at all, so the destructor can put
    // back exactly what was there before.
    explicit TTempDirOverride(const QString& Dir)
        : fOld(qgetenv("TMPDIR"))
        , fHad(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", Dir.toLocal8Bit());
    }
    ~TTempDirOverride()
    {
        // An unset variable is unset again rather than set to an empty value, so later tests see
        // the same environment as before.
        if (fHad)
            qputenv("TMPDIR", fOld);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray fOld;
    bool fHad;
};

struct TWriteCase;

// Each case in the table gets a freshly emptied folder from ExpectReportedAndUnchanged, so all the
// cases can run inside one test.
class WriteFailure : public WorkbenchTest {
public:
    // The case table's set-up steps reach the fixture through a reference.
    using WorkbenchTest::Path;
    using WorkbenchTest::Write;

protected:
    // Every test starts with an existing "tmp" folder, which TTempDirOverride can point TMPDIR at
    // during generation.
    void SetUp() override
    {
        temp = Path(QStringLiteral("tmp"));
        QDir().mkpath(temp);
    }
    void TearDown() override
    {
        // Owner write permission is given back to "ro" so that the fixture can delete its
        // contents. When "ro" does not exist, the call just fails.
        QFile::setPermissions(Path(QStringLiteral("ro")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Generate on the case's target fails with the file and the reason, and changes nothing.
    void ExpectReportedAndUnchanged(const TWriteCase& c);

public:
    // This is public and changeable because the "no temporary folder" case redirects it to a path
    // that is never created.
    QString temp;
};

// A target that cannot be written, made by Make for the data file it answers.
struct TWriteCase {
    const char* what;
    // These cases depend on file permissions, so they run in their own test, which is skipped as
    // root.
    bool needsNonRoot;
    // Makes the condition for the data file and its MD5 target; answers the data file.
    std::function<QString(WriteFailure&)> make;
    QString reasonPart; // part of the reason the message must give
};
// This is what a hash file held before the failed generate. Afterwards it is compared byte for
// byte to show the file was not touched.
static const QByteArray old = "00000000000000000000000000000000  setup.exe\n";
const std::vector<TWriteCase>& WriteCases()
{
    // The table is a function-local static, so it is built once on first use and shared by both
    // tests that loop over it.
    static const std::vector<TWriteCase> cases = {
        {"read-only folder", true,
         [](WriteFailure& t) {
             const QString data = t.Write(QStringLiteral("ro/setup.exe"), "abc");
             t.Write(QStringLiteral("ro/setup.exe.md5"), old);
             // Both files already exist before the folder loses its write bit, so nothing can be
             // created, renamed or removed inside it, though the files can still be read.
             QFile::setPermissions(t.Path(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner);
             return data;
         },
         QString()},
        {"read-only hash file", true,
         [](WriteFailure& t) {
             const QString data = t.Write(QStringLiteral("setup.exe"), "abc");
             // Only the hash file is read-only here. Its folder stays writable, so the failure has
             // to come from the file itself.
             QFile::setPermissions(t.Write(QStringLiteral("setup.exe.md5"), old), QFile::ReadOwner);
             return data;
         },
         QString()},
        {"folder in the target's place", false,
         [](WriteFailure& t) {
             const QString data = t.Write(QStringLiteral("setup.exe"), "abc");
             QDir().mkpath(t.Path(QStringLiteral("setup.exe.md5")));
             return data;
         },
         QString()},
        {"FIFO in the target's place", false,
         [](WriteFailure& t) {
             const QString data = t.Write(QStringLiteral("setup.exe"), "abc");
             // The expected reason is "Not a regular file", so writing onto a FIFO is refused up
             // front rather than opened.
             mkfifo(QFile::encodeName(t.Path(QStringLiteral("setup.exe.md5"))).constData(), 0644);
             return data;
         },
         QStringLiteral("Not a regular file")},
        {"backup name taken by a folder", false,
         [](WriteFailure& t) {
             const QString data = t.Write(QStringLiteral("setup.exe"), "abc");
             t.Write(QStringLiteral("setup.exe.md5"), old);
             // The target is a normal writable file, but the folder at "setup.exe.~md5" blocks the
             // backup step, and the message has to say so.
             QDir().mkpath(t.Path(QStringLiteral("setup.exe.~md5")));
             return data;
         },
         QStringLiteral("The backup copy")},
        {"no temporary folder", false,
         [](WriteFailure& t) {
             // This runs before the files are written, so the TTempDirOverride in
             // ExpectReportedAndUnchanged points TMPDIR at a folder that does not exist.
             t.temp = t.Path(QStringLiteral("no-such-folder"));
             const QString data = t.Write(QStringLiteral("setup.exe"), "abc");
             t.Write(QStringLiteral("setup.exe.md5"), old);
             return data;
         },
         QStringLiteral("Cannot create a temporary file")},
    };
    return cases;
}

void WriteFailure::ExpectReportedAndUnchanged(const TWriteCase& c)
{
    SCOPED_TRACE(c.what);
    // Permissions are restored before removeRecursively, because a read-only "ro" left over from
    // an earlier case would keep its files from being deleted.
    QFile::setPermissions(Path(QStringLiteral("ro")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    // temp is reset because an earlier case may have redirected it to a missing folder.
    temp = Path(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    ui.Messages.clear();

    const QString data = c.make(*this);
    const QString target = data + QStringLiteral(".md5");
    // Only a regular file is read back: opening the FIFO would wait for a writer.
    const auto contentOf = [&] { return QFileInfo(target).isFile() ? Read(target) : QByteArray("(not a file)"); };
    const QByteArray before = contentOf();
    // Computing first gives the row whose filed value and verdict must survive the failed generate
    // unchanged.
    Select({htMD5});
    bench.SetFileName(data);
    bench.ComputeButtonClick();
    ASSERT_EQ(results.Count(), 1);
    const TResultRow rowBefore = results.Row(0);
    // The snapshot is taken after the compute, so only what GenerateHashFile itself leaves behind
    // or removes is detected.
    const QStringList filesBefore = FilesBelow(dir.path());

    // TMPDIR is redirected only from here to the end of the function, so the compute above runs
    // with the usual temporary folder.
    TTempDirOverride tmp(temp);
    EXPECT_FALSE(bench.GenerateHashFile(htMD5, hsApplication));
    ASSERT_EQ(ui.Messages.size(), 1);
    // The message is the summary with the quoted target, then "\r", then the reason.
    const QString prefix = QStringLiteral("error: Cannot write \"%1\".\r").arg(target);
    EXPECT_TRUE(ui.Messages[0].startsWith(prefix)) << ui.Messages[0].toStdString();
    // Being more than one character longer than the prefix means at least two characters of reason
    // follow the "\r".
    EXPECT_GT(ui.Messages[0].size(), prefix.size() + 1) << "no reason given";
    EXPECT_TRUE(ui.Messages[0].contains(c.reasonPart)) << ui.Messages[0].toStdString();
    EXPECT_EQ(results.Row(0).Filed, rowBefore.Filed);
    EXPECT_EQ(VerdictText(results.Row(0).Verdict), VerdictText(rowBefore.Verdict));
    EXPECT_EQ(contentOf(), before);
    // The full file list catches a stray temporary or backup file as well as a removed one.
    EXPECT_EQ(FilesBelow(dir.path()), filesBefore) << "a file was left behind or removed";
}

TEST_F(WriteFailure, ATargetThatCannotBeWrittenIsReportedAndChangesNothing)
{
    for (const TWriteCase& c : WriteCases())
        if (!c.needsNonRoot) ExpectReportedAndUnchanged(c);
}

TEST_F(WriteFailure, PermissionsThatForbidTheWriteAreReportedAndChangeNothing)
{
    if (RunningAsRoot()) GTEST_SKIP() << "permissions do not bind root: run the tests as a user for these cases";
    for (const TWriteCase& c : WriteCases())
        if (c.needsNonRoot) ExpectReportedAndUnchanged(c);
}

// The types are generated in the order CRC32, MD5, SHA1. A folder blocks only MD5, so CRC32 must
// be written and SHA1 never tried.
TEST_F(WriteFailure, AGenerateRunStopsAtTheTypeThatCannotBeWritten)
{
    const QString data = Write(QStringLiteral("setup.exe"), "abc");
    QDir().mkpath(data + QStringLiteral(".md5"));
    Select({htCRC32, htMD5, htSHA1});
    bench.SetFileName(data);
    bench.ComputeButtonClick();
    TTempDirOverride tmp(temp);
    EXPECT_FALSE(bench.GenerateSelected(hsApplication));
    EXPECT_TRUE(QFileInfo(data + QStringLiteral(".crc32")).isFile());
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral(".sha1")));
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_TRUE(ui.Messages[0].startsWith(QStringLiteral("error: Cannot write \"%1.md5\".\r").arg(data)));
    // Only the CRC32 row takes on a filed value from the file just written. MD5 and SHA1 keep
    // showing nothing filed.
    EXPECT_EQ(Rows(), QStringList({QStringLiteral("CRC32 352441C2 No"), QStringLiteral("MD5  N/A"),
                                   QStringLiteral("SHA1  N/A")}));
    // No temporary file may be left behind by the failed MD5 write.
    EXPECT_TRUE(QDir(temp).isEmpty());
}

TEST_F(WorkbenchTest, CompanionsAreFoundWhateverTheLetterCaseOfTheirExtension)
{
    // These are 64 characters that differ from kAbcSha256, so a companion holding them would give
    // the wrong filed value if it were picked.
    const QString wrong = QString(64, QLatin1Char('0'));
    struct Case {
        const char* what;
        QStringList companions; // name=content; the content "abc" stands for the right hash
        QString filed;          // what the SHA256 row must show as filed
    };
    // The cases cover, in turn: the appended extension in upper or mixed case; the exact spelling
    // winning over a case variant; a replaced extension in another case; the appended name winning
    // over the replaced one; and a base name in another case, which must not be found at all.
    const Case cases[] = {
        {"upper-case extension", {QStringLiteral("setup.exe.SHA256=abc")}, kAbcSha256},
        {"mixed case", {QStringLiteral("setup.exe.Sha256=abc")}, kAbcSha256},
        {"exact spelling preferred",
         {QStringLiteral("setup.exe.SHA256=") + wrong, QStringLiteral("setup.exe.sha256=abc")},
         kAbcSha256},
        {"replaced extension in another case", {QStringLiteral("setup.SHA256=abc")}, kAbcSha256},
        {"appended name before replaced name",
         {QStringLiteral("setup.SHA256=") + wrong, QStringLiteral("setup.exe.SHA256=abc")},
         kAbcSha256},
        {"only the extension may differ", {QStringLiteral("SETUP.exe.sha256=abc")}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        const QString data = Write(QStringLiteral("setup.exe"), "abc");
        for (const QString& companion : c.companions) {
            // The text after '=' is the content, and the marker "abc" is turned into kAbcSha256
            // before writing.
            const QString content = companion.section(QLatin1Char('='), 1);
            Write(companion.section(QLatin1Char('='), 0, 0),
                  content == QLatin1String("abc") ? kAbcSha256.toLatin1() : content.toLatin1());
        }
        Select({htSHA256});
        bench.SetFileName(data);
        bench.ComputeButtonClick();
        ASSERT_EQ(results.Count(), 1);
        EXPECT_EQ(results.Row(0).Filed, c.filed);
    }
}

TEST_F(WorkbenchTest, TheHashFileTheUserNamedIsTheOneCompared)
{
    const QString data = Write(QStringLiteral("setup.exe"), "abc");
    // The first name is a companion spelled in another case. The second leads to setup.exe only
    // through the line inside it.
    for (const QString& named : {QStringLiteral("setup.exe.SHA256"), QStringLiteral("other.sha256")}) {
        SCOPED_TRACE(named.toStdString());
        // A companion by the usual name that says otherwise must not win over the named file.
        Write(QStringLiteral("setup.exe.sha256"), QByteArray(64, '0') + "  setup.exe\n");
        const QString hashFile = Write(named, kAbcSha256.toLatin1() + "  setup.exe\n");
        bench.ResolveCommandLine({hashFile});
        EXPECT_EQ(bench.FileName(), data);
        // The filed value must come from the named file, not from the usual companion.
        EXPECT_EQ(Rows(), QStringList(QStringLiteral("SHA256 ") + kAbcSha256 + QStringLiteral(" No")));
        // The named file is removed so that neither the next round nor the final compute can find
        // it.
        QFile::remove(hashFile);
    }
    // The usual lookup is back for the next compute.
    Select({htSHA256});
    bench.ComputeButtonClick();
    // With no named file left, the usual companion setup.exe.sha256 is read, and its different
    // hash gives the other verdict.
    EXPECT_EQ(Rows(), QStringList(QStringLiteral("SHA256 ") + QString(64, QLatin1Char('0')) + QStringLiteral(" Yes")));
}

TEST_F(WorkbenchTest, ACompanionThatExistsButCannotBeReadIsSaidSo)
{
    const QString data = Write(QStringLiteral("setup.exe"), "abc");
    Write(QStringLiteral("setup.exe.sha1"), kAbcSha1.toLatin1());
    struct Case {
        const char* what;
        std::function<void()> make;
        QString reason;
    };
    const QString md5 = data + QStringLiteral(".md5");
    std::vector<Case> cases = {
        {"every read fails", [&] { QFile::link(QStringLiteral("/proc/self/mem"), md5); },
         QStringLiteral("Input/output error.")},
    };
    // Permissions do not bind root: that case is tried only as a user, and said to be skipped.
    const bool root = RunningAsRoot();
    if (!root)
        cases.push_back({"no read permission",
                         [&] { QFile::setPermissions(Write(QStringLiteral("setup.exe.md5"), kAbcMd5.toLatin1()), {}); },
                         QStringLiteral("Permission denied.")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // QFile::remove takes away the link or file from the previous case, so each case builds
        // its own md5 companion.
        QFile::remove(md5);
        c.make();
        ui.Messages.clear();
        Select({htMD5, htSHA1});
        bench.SetFileName(data);
        bench.ComputeButtonClick();
        // An unreadable MD5 companion leaves only that row with nothing filed, while the SHA1
        // companion is still read and compared.
        EXPECT_EQ(Rows(), QStringList({QStringLiteral("MD5  N/A"),
                                       QStringLiteral("SHA1 ") + kAbcSha1 + QStringLiteral(" No")}));
        // Exactly one message is shown per compute, in the same summary, "\r", reason form as
        // write failures.
        EXPECT_EQ(ui.Messages, QStringList(QStringLiteral("error: Cannot read \"%1\".\r%2").arg(md5, c.reason)));
    }
    QFile::remove(md5);
    ui.Messages.clear();
    bench.ComputeButtonClick();
    EXPECT_TRUE(ui.Messages.isEmpty()) << "a missing companion stays silent";
    // The skip comes last so that every other case still runs before the test is shown as skipped.
    if (root) GTEST_SKIP() << "the case \"no read permission\" needs a user: permissions do not bind root";
}

TEST_F(WorkbenchTest, AManifestOrNamedHashFileThatCannotBeReadIsSaidSo)
{
    Write(QStringLiteral("setup.exe"), "abc");
    // The same unreadable link is tried as a manifest and as a hash file named on the command
    // line.
    for (const QString& name : {QStringLiteral("package.mf"), QStringLiteral("setup.exe.md5")}) {
        SCOPED_TRACE(name.toStdString());
        QFile::link(QStringLiteral("/proc/self/mem"), Path(name));
        ui.Messages.clear();
        ui.Offered.clear();
        // The file name is cleared first, so a row count of zero shows that nothing was computed
        // from the unreadable file.
        bench.SetFileName(QString());
        bench.ResolveCommandLine({Path(name)});
        EXPECT_EQ(ui.Messages,
                  QStringList(QStringLiteral("error: Cannot read \"%1\".\rInput/output error.").arg(Path(name))));
        // Nothing may be offered for choosing when the file could not be read at all.
        EXPECT_TRUE(ui.Offered.isEmpty());
        EXPECT_EQ(results.Count(), 0);
    }
}

TEST_F(WorkbenchTest, EndsWithNothingDoneAreReportedWithTheirSubject)
{
    // With Threshold at 1, this file of 2,000,001 bytes is over it, and AnswerYes false declines
    // the question. The threshold is raised to 10 afterwards so the next compute is not asked.
    const QString data = Write(QStringLiteral("big.bin"), QByteArray(2'000'001, 'x'));
    settings.Threshold = 1;
    ui.AnswerYes = false;
    bench.SetFileName(data);
    bench.ComputeButtonClick();
    ui.AnswerYes = true;
    settings.Threshold = 10;

    ui.OnProgress = [](qint64, qint64) { return false; }; // cancelled on its first progress report
    bench.ComputeButtonClick();
    ui.OnProgress = {};

    // Two entries force a choice between data files, which the test chooser leaves unanswered.
    const QString mf = Write(QStringLiteral("package.mf"), "SHA1(a.vmdk)= 00\nSHA1(b.vmdk)= 00\n");
    bench.ResolveCommandLine({mf}); // the chooser answers nothing

    // "setup.md5" could belong to both setup.exe and setup.msi, and no choice is made between
    // them.
    const QString several = Write(QStringLiteral("setup.md5"), kAbcMd5.toLatin1());
    Write(QStringLiteral("setup.exe"), "abc");
    Write(QStringLiteral("setup.msi"), "abc");
    bench.ResolveCommandLine({several});

    // No data file named like lonely.sha1 exists, so there is nothing to compare.
    const QString orphan = Write(QStringLiteral("lonely.sha1"), kAbcSha1.toLatin1());
    bench.ResolveCommandLine({orphan});

    // The reports must arrive in the order the five steps ran, each naming the file it was about.
    const std::vector<std::pair<TNothingDone, QString>> expected = {
        {TNothingDone::SizeDeclined, data},       {TNothingDone::Cancelled, data},
        {TNothingDone::NoManifestChoice, mf},     {TNothingDone::NoDataFileChoice, several},
        {TNothingDone::DataFileNotFound, orphan},
    };
    EXPECT_EQ(ui.NothingDoneReports, expected);
}

TEST_F(WorkbenchTest, ADeviceIsReadLikeAFileWithoutASizeAndCanBeCancelled)
{
    std::vector<qint64> totals;
    qint64 last = 0;
    ui.OnProgress = [&](qint64 Done, qint64 Total) {
        totals.push_back(Total);
        last = Done;
        // Progress continues only until 64 MiB (67,108,864 bytes) have been read. After that the
        // false return cancels the read.
        return Done < 64 * 1024 * 1024;
    };
    Select({htCRC32});
    bench.SetFileName(QStringLiteral("/dev/zero"));
    bench.ComputeButtonClick();
    // A cancelled compute adds no row.
    EXPECT_EQ(results.Count(), 0);
    EXPECT_GE(last, 64 * 1024 * 1024);
    ASSERT_FALSE(totals.empty());
    // A total of -1 is how the progress report says the size is unknown.
    EXPECT_EQ(totals.front(), -1) << "a device has no size to show a percentage of";
    ASSERT_EQ(ui.NothingDoneReports.size(), 1u);
    EXPECT_EQ(ui.NothingDoneReports[0].first, TNothingDone::Cancelled);
}

TEST(BoundedReading, TheEncodingIsDecidedOnTheBytesThatAreRead)
{
    QTemporaryDir dir;
    // A UTF-8 name, then, far past what is read, bytes that are not UTF-8: the name must still
    // read as UTF-8, since the rest of the file is never looked at.
    QByteArray content = "900150983cd24fb0d6963f7d28e17f72  caf\xC3\xA9.iso\n";
    // This adds 8 << 20 = 8,388,608 spaces, pushing the final non-UTF-8 bytes well past what the
    // reader takes in.
    content += QByteArray(8 << 20, ' ');
    content += "\xE9\xFF";
    const QString file = WriteTestFile(dir.filePath(QStringLiteral("x.md5")), content);
    const QString text = hashfile::LoadJoinedText(file);
    EXPECT_TRUE(text.startsWith(QStringLiteral("900150983cd24fb0d6963f7d28e17f72  caf\u00e9.iso")));
    // The text is cut to exactly MaxTextLength characters, which shows that only a prefix is read.
    EXPECT_EQ(text.size(), hashfile::MaxTextLength);

    // A 2 GB companion, sparse so it costs no disk: read as a prefix like a small one.
    const QString big = dir.filePath(QStringLiteral("big.md5"));
    WriteTestFile(big, "900150983cd24fb0d6963f7d28e17f72  big\n");
    // The file is extended to 2 << 30 = 2,147,483,648 bytes without writing data, so the disk
    // holds only its first line.
    ASSERT_EQ(truncate(QFile::encodeName(big).constData(), off_t(2) << 30), 0);
    EXPECT_TRUE(hashfile::LoadJoinedText(big).startsWith(QStringLiteral("900150983cd24fb0d6963f7d28e17f72  big")));
}

} // namespace

namespace {

TEST(PrintableText, EscapesWhatCouldBreakALineOrReachATerminal)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("900150983CD24FB0D6963F7D28E17F72"), QStringLiteral("900150983CD24FB0D6963F7D28E17F72")},
        {QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\\tb\\nc\\rd")},
        {QStringLiteral("back\\slash"), QStringLiteral("back\\\\slash")},
        {QStringLiteral("\x1b[2J\x07\x7f"), QStringLiteral("\\x1b[2J\\x07\\x7f")},
        {QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("\\x00x")},
        {QStringLiteral("\u009b31m \u202eevil\u2066"), QStringLiteral("\\u009b31m \\u202eevil\\u2066")},
        {QStringLiteral("caf\u00e9 \u4e2d"), QStringLiteral("caf\u00e9 \u4e2d")},
    };
    for (const auto& [raw, shown] : cases)
        EXPECT_EQ(PrintableText(raw), shown) << raw.toStdString();

    // The window's list shows the same, while the row keeps the text for copying and comparing.
    TResultModel model;
    TResultRow row;
    row.Caption = QStringLiteral("MD5");
    row.Filed = QStringLiteral("AB\x1b\tC");
    model.Add(row);
    // DisplayRole for the filed column is escaped the same way as PrintableText.
    EXPECT_EQ(model.data(model.index(0, TResultModel::colFiled), Qt::DisplayRole).toString(),
              QStringLiteral("AB\\x1b\\tC"));
    // The row itself still holds the raw characters, so copying and comparing use the real text.
    EXPECT_EQ(model.Row(0).Filed, QStringLiteral("AB\x1b\tC"));
}

} // namespace
