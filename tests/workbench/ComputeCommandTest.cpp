// The Compute command: existence, the size question, selection, case, companion hash files,
// button states and the final order of the rows.
#include "HashFiles.h"
#include "WorkbenchFixture.h"

namespace {

const QString kCannotOpen = QStringLiteral("error: Cannot open \"%1\".\rThe file has been deleted or moved.");
const QString kLarge =
    QStringLiteral("question: The file size is pretty large. Do you still want to compute hash(es) for this file?");

TEST_F(WorkbenchTest, MissingOrEmptyFileBoxClearsTheListWithOrWithoutAMessage)
{
    // The first run fills the list with three rows so that the later runs can show that a bad file
    // name empties it.
    bench.SetFileName(Write(QStringLiteral("abc"), "abc"));
    bench.ComputeButtonClick();
    ASSERT_EQ(results.Count(), 3);

    bench.SetFileName(Path(QStringLiteral("gone.bin")));
    bench.ComputeButtonClick();
    EXPECT_EQ(results.Count(), 0);
    // A path that names nothing both empties the list and adds exactly one "Cannot open" message
    // with the path put into it.
    EXPECT_EQ(ui.Messages, QStringList{kCannotOpen.arg(Path(QStringLiteral("gone.bin")))});

    // A folder path gets the same "Cannot open" message as a missing file, so the check is not
    // only whether the path exists.
    bench.SetFileName(dir.path()); // a folder is not a file
    bench.ComputeButtonClick();
    EXPECT_EQ(ui.Messages.last(), kCannotOpen.arg(dir.path()));

    ui.Messages.clear();
    // An empty file box still clears the list, as the earlier runs did, but it adds no message at
    // all.
    bench.SetFileName(QString());
    bench.ComputeButtonClick();
    EXPECT_TRUE(ui.Messages.isEmpty());
}

TEST_F(WorkbenchTest, DefaultSelectionInNameOrderWithButtonsRestored)
{
    bench.SetFileName(Write(QStringLiteral("abc"), "abc"));
    bench.ComputeButtonClick();
    // Rows() joins caption, filed hash and verdict with single spaces, so with no companion file
    // the empty filed value shows as a double space before "N/A".
    EXPECT_EQ(Rows(),
              (QStringList{QStringLiteral("CRC32  N/A"), QStringLiteral("MD5  N/A"), QStringLiteral("SHA1  N/A")}));
    EXPECT_EQ(results.Row(1).Computed, kAbcMd5);
    // Row 0 is CRC32, and its digest comes out in upper case under the default case setting, like
    // the MD5 in row 1.
    EXPECT_EQ(results.Row(0).Computed, QStringLiteral("352441C2"));
    // After a normal run all three buttons are enabled again and the wait cursor is gone.
    EXPECT_TRUE(ui.ComputeEnabled && ui.GenerateEnabled && ui.ClearEnabled);
    EXPECT_FALSE(ui.WaitCursor);
    EXPECT_TRUE(ui.Messages.isEmpty());

    // With every type checked, the captions come out sorted by name rather than in the order the
    // types are listed.
    settings.Checked.fill(true);
    bench.ComputeButtonClick();
    QStringList captions;
    for (const TResultRow& r : results.Rows())
        captions << r.Caption;
    EXPECT_EQ(captions.join(' '),
              QStringLiteral("BLAKE2b BLAKE2s BLAKE3 CRC16 CRC32 Haval MD4 MD5 RipeMD128 RipeMD160 SHA1 SHA224 SHA256 "
                             "SHA3-224 SHA3-256 SHA3-384 SHA3-512 SHA384 SHA512 Tiger XXH128"));
}

TEST_F(WorkbenchTest, NoTypeSelectedLeavesAnEmptyListWithClearDisabled)
{
    // With no type checked nothing is computed, so Clear stays disabled while Compute and Generate
    // still follow the file.
    Select({});
    bench.SetFileName(Write(QStringLiteral("abc"), "abc"));
    bench.ComputeButtonClick();
    EXPECT_EQ(results.Count(), 0);
    EXPECT_TRUE(ui.ComputeEnabled);
    EXPECT_TRUE(ui.GenerateEnabled);
    EXPECT_FALSE(ui.ClearEnabled);
}

TEST_F(WorkbenchTest, SizeQuestionUsesDecimalMegabytesIn64Bits)
{
    struct Case {
        int thresholdMb;
        qint64 size;
        bool asked;
    };
    // The question is asked only when the size is strictly greater than threshold times 1000000.
    // For example, threshold 1 asks at 1000001 bytes but not at 1000000, and threshold 0 asks at 1
    // byte but not at 0. With threshold 3000 the limit is 3000000000, which is past the 32-bit
    // range, so 3500000000 is asked only if the product is taken in 64 bits.
    const Case cases[] = {
        {0, 0, false},       {0, 1, true},       {3000, 3500000000LL, true},     {3000, 2900000000LL, false},
        {1, 1000000, false}, {1, 1000001, true}, {1000000, 5000000000LL, false},
    };
    const QString path = Write(QStringLiteral("sparse"), "");
    // Answering No to the size question ends the compute before any read, which keeps the large
    // resized files from being hashed.
    ui.AnswerYes = false; // never read the big sparse files
    bench.SetFileName(Write(QStringLiteral("abc"), "abc"));
    bench.ComputeButtonClick();
    // This snapshot is what an answered No must leave in place: the rows from the earlier "abc"
    // run.
    const QStringList before = Rows();
    bench.SetFileName(path);
    for (const Case& c : cases) {
        // QFile::resize grows the file to each case's size without writing its content.
        ASSERT_TRUE(QFile::resize(path, c.size));
        settings.Threshold = c.thresholdMb;
        ui.Messages.clear();
        bench.ComputeButtonClick();
        EXPECT_EQ(ui.Messages, c.asked ? QStringList{kLarge} : QStringList{}) << c.thresholdMb << " " << c.size;
        if (c.asked) {
            EXPECT_EQ(Rows(), before) << "No leaves the list as it was";
        }
    }
}

TEST_F(WorkbenchTest, ForcedTypeOverridesTheSelection)
{
    Select({htMD5});
    bench.SetFileName(Write(QStringLiteral("abc"), "abc"));
    TRunRequest request;
    request.ForcedHashType = htSHA1;
    // Compute takes a run request directly, and a forced type replaces the checked set entirely:
    // MD5 is checked, yet only a SHA1 row appears.
    bench.Compute(request);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("SHA1  N/A")});
}

TEST_F(WorkbenchTest, CompanionHashFilesFillTheFiledColumn)
{
    struct Case {
        const char* name;
        QByteArray content;
        int caseIndex;
        const char* expected; // row of the MD5 type
    };
    const QByteArray upper = kAbcMd5.toLatin1();
    const QByteArray lower = kAbcMd5.toLower().toLatin1();
    // The filed column shows the companion hash converted to the chosen case, whatever case it had
    // in the file. Leading "MD5 (name) = " text and a trailing file name after two spaces are
    // stripped, and CR LF ends are accepted. A mismatch gives "Yes", a match "No", and an empty
    // companion file "N/A".
    const Case cases[] = {
        {"data.bin.md5", upper + "  data.bin\n", 1, "MD5 900150983CD24FB0D6963F7D28E17F72 No"},
        {"data.bin.md5", upper + "\n", 0, "MD5 900150983cd24fb0d6963f7d28e17f72 No"}, // other case still matches
        {"data.bin.md5", "MD5 (data.bin) = " + lower + "\r\n", 1, "MD5 900150983CD24FB0D6963F7D28E17F72 No"},
        {"data.bin.md5", "", 1, "MD5  N/A"},                               // empty hash file
        {"data.md5", upper, 1, "MD5 900150983CD24FB0D6963F7D28E17F72 No"}, // extension replaced
        {"data.bin.md5", "00000000000000000000000000000000", 1, "MD5 00000000000000000000000000000000 Yes"},
        {"data.bin.md5", upper + "\tdata.bin", 1, nullptr}, // a tab stays: the whole text, a mismatch
    };
    for (const Case& c : cases) {
        QTemporaryDir local;
        const QString data = local.filePath(QStringLiteral("data.bin"));
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
        f.close();
        QFile h(local.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(h.open(QIODevice::WriteOnly));
        h.write(c.content);
        h.close();
        // Index 0 selects lower case and index 1 upper case, as the expected filed and computed
        // values show.
        settings.Case = HashCaseFromIndex(c.caseIndex);
        Select({htMD5});
        bench.SetFileName(data);
        bench.ComputeButtonClick();
        ASSERT_EQ(results.Count(), 1);
        if (c.expected) {
            EXPECT_EQ(Rows().first(), QString::fromLatin1(c.expected)) << c.content.constData();
        } else {
            // With a tab in place of the spaces, the whole line is kept as the filed value,
            // upper-cased, and it cannot match the digest.
            EXPECT_EQ(results.Row(0).Filed, QString::fromLatin1(upper + "\tDATA.BIN"));
            EXPECT_EQ(VerdictText(results.Row(0).Verdict), QStringLiteral("Yes"));
        }
        // The computed digest follows the case setting even when the companion file used the other
        // case.
        EXPECT_EQ(results.Row(0).Computed, c.caseIndex == 0 ? kAbcMd5.toLower() : kAbcMd5);
    }
}

TEST_F(WorkbenchTest, FileNamePlusExtensionWinsOverTheReplacedExtension)
{
    const QString data = Write(QStringLiteral("setup.exe"), "abc");
    Write(QStringLiteral("setup.exe.md5"), kAbcMd5.toLatin1());
    // Both companion names exist here; the name that keeps the full ".exe" wins, because the row
    // shows the matching hash and not the ones from setup.md5.
    Write(QStringLiteral("setup.md5"), "11111111111111111111111111111111");
    Select({htMD5});
    bench.SetFileName(data);
    bench.ComputeButtonClick();
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("MD5 %1 No").arg(kAbcMd5)});
}

// A settings store whose type list lacks an item.
class TSettingsWithoutTiger : public TFixedSettings {
public:
    std::optional<bool> HashTypeChecked(const QString& Name) const override
    {
        // Returning no value for "Tiger" makes that type look absent from the list, while every
        // other name keeps the fixed setting.
        return Name == QLatin1String("Tiger") ? std::nullopt : TFixedSettings::HashTypeChecked(Name);
    }
};

TEST(WorkbenchUnknownType, MissingListItemIsReportedAtEachTestAndCountsAsUnselected)
{
    TSettingsWithoutTiger settings;
    TRecordingUi ui;
    TResultModel results;
    TWorkbench bench(settings, ui, results);
    // The check is repeated to show that each query reports again; nothing remembers the first
    // failure.
    EXPECT_FALSE(bench.IsHashTypeSelected(htTiger));
    EXPECT_FALSE(bench.IsHashTypeSelected(htTiger));
    EXPECT_EQ(ui.Messages,
              (QStringList{QStringLiteral("error: Unknown hash type."), QStringLiteral("error: Unknown hash type.")}));
    // The other types still answer from the settings after the error.
    EXPECT_TRUE(bench.IsHashTypeSelected(htMD5));
}

TEST_F(WorkbenchTest, UnreadableFileShowsTheReadErrorAndRestoresTheButtons)
{
    // Opens, reports size 0, and fails every read.
    const QString unreadable = QStringLiteral("/proc/self/mem");
    bench.SetFileName(unreadable);
    bench.ComputeButtonClick();
    EXPECT_EQ(ui.Messages, QStringList{QStringLiteral("error: An error occurred while reading the file.")});
    EXPECT_FALSE(ui.WaitCursor);
    EXPECT_TRUE(ui.ComputeEnabled);
}

TEST_F(WorkbenchTest, CancelledRunAddsNoRowsAndNoMessageAndRestoresTheButtons)
{
    const QString file = Write(QStringLiteral("data.bin"), QByteArray(300000, 'x'));
    // The zero-filled companion file makes the first run produce three rows, so the cancelled run
    // is seen to empty them.
    Write(QStringLiteral("data.bin.md5"), "00000000000000000000000000000000");
    bench.SetFileName(file);
    bench.ComputeButtonClick();
    ASSERT_EQ(results.Count(), 3);

    std::vector<std::pair<qint64, qint64>> reports;
    // Returning false from the first progress report cancels the run. That report comes before any
    // data is read, with done 0 and the full size as total.
    ui.OnProgress = [&](qint64 done, qint64 total) {
        reports.emplace_back(done, total);
        return false;
    };
    bench.ComputeButtonClick();
    EXPECT_EQ(reports, (std::vector<std::pair<qint64, qint64>>{{0, 300000}}));
    EXPECT_EQ(results.Count(), 0);
    EXPECT_TRUE(ui.Messages.isEmpty());
    // Progress is ended twice, matching the two runs here: the earlier run and the cancelled one.
    EXPECT_EQ(ui.ProgressEnded, 2);
    EXPECT_FALSE(ui.WaitCursor);
    // As after a read error: Compute and Generate follow the file, Clear the empty list.
    EXPECT_TRUE(ui.ComputeEnabled);
    EXPECT_TRUE(ui.GenerateEnabled);
    EXPECT_FALSE(ui.ClearEnabled);
}

TEST_F(WorkbenchTest, FileDeletedWhileReadGivesTheReadError)
{
    const QString file = Write(QStringLiteral("going.bin"), QByteArray(100000, 'y'));
    bench.SetFileName(file);
    ui.OnProgress = [&](qint64 done, qint64) {
        // Removing the file after it has been opened does not stop the read, yet the run still
        // ends with the read error and no rows.
        if (done == 0) QFile::remove(file); // already open: the read goes on
        return true;
    };
    bench.ComputeButtonClick();
    EXPECT_EQ(ui.Messages, QStringList{QStringLiteral("error: An error occurred while reading the file.")});
    EXPECT_TRUE(Rows().isEmpty());
    // Compute is disabled because the name no longer points at a file.
    EXPECT_FALSE(ui.ComputeEnabled); // nothing left to compute
}

} // namespace

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

TEST_F(WorkbenchTest, AFifoIsHashedWhenItsWriterComesLate)
{
    // The writer connects after the compute has started waiting, as `tessaly-cli compute FIFO`
    // meets it when the pipe is fed by another command started later.
    const QString fifo = Path(QStringLiteral("pipe"));
    // Both the data pipe and a companion pipe named like an MD5 hash file are created.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo + ".md5").constData(), 0600), 0);
    // The loop runs once with one type and once with a checksum plus a digest, because a pipe can
    // be read only once.
    for (const std::size_t types : {1u, 2u}) {
        if (types == 1)
            Select({htMD5});
        else
            Select({htCRC32, htMD5});
        std::thread writer([&] {
            // The delay lets the compute open the pipe first. Opening for writing then blocks
            // until that reader is there.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "abc", 3), 3);
            ::close(fd);
        });
        bench.SetFileName(fifo);
        bench.ComputeButtonClick();
        writer.join();
        const auto md5 = std::find_if(results.Rows().begin(), results.Rows().end(),
                                      [](const TResultRow& r) { return r.Caption == QLatin1String("MD5"); });
        ASSERT_NE(md5, results.Rows().end());
        EXPECT_EQ(md5->Computed, QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
        // Checksums and digests come from the same single read, which a pipe can give.
        EXPECT_EQ(results.Rows().size(), types);
    }
    // The companion FIFO is no hash file: it is never opened, so nothing waits on it.
    EXPECT_EQ(bench.ReadFileFromHashFile(fifo + ".md5"), QString());
    EXPECT_FALSE(hashfile::IsBinaryFile(fifo));
    EXPECT_TRUE(ui.Messages.isEmpty());
}

TEST_F(WorkbenchTest, AFifoWaitingForItsWriterCanBeCancelled)
{
    for (const bool silentWriter : {false, true}) {
        SCOPED_TRACE(silentWriter ? "a writer that never writes" : "no writer at all");
        const QString fifo = Path(silentWriter ? QStringLiteral("silent") : QStringLiteral("lonely"));
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // O_RDWR holds the pipe open without waiting for a reader, and never writes.
        const int writer = silentWriter ? ::open(QFile::encodeName(fifo).constData(), O_RDWR) : -1;
        ASSERT_TRUE(!silentWriter || writer >= 0);
        Select({htMD5});
        bench.SetFileName(fifo);
        int calls = 0;
        // The callback returns true twice and false on the third call, so progress reports keep
        // coming while the open or read waits.
        ui.OnProgress = [&](qint64, qint64) { return ++calls < 3; };
        bench.ComputeButtonClick();
        if (writer >= 0) ::close(writer);
        // Exactly three calls show that the run stopped at the first false return.
        EXPECT_EQ(calls, 3);
        EXPECT_TRUE(Rows().isEmpty());
        EXPECT_TRUE(ui.Messages.isEmpty());
        EXPECT_TRUE(ui.ComputeEnabled);
        EXPECT_FALSE(ui.WaitCursor);
    }
}

} // namespace
