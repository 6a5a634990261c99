// Checking a list's entries with the files spread over workers: verdicts in list order whatever
// the number of workers, progress in files and bytes, and a cancel that stops at once.
#include "ListCheck.h"
#include "ChecksumList.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

// AddressSanitizer keeps freed memory aside for a while (its quarantine), which the peak-memory
// bound of the streamed check below would count as held; in this program it reuses it at once.
#if defined(__SANITIZE_ADDRESS__)
#define TESSALY_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSALY_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TESSALY_ADDRESS_SANITIZER
// The sanitizer runtime looks this function up by its C name when it starts, so it has C linkage
// and is compiled only under AddressSanitizer; a quarantine of 0 MB lets freed blocks be reused at
// once.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=0";
}
#endif

namespace {

// toHex yields lowercase digits, so a caller that wants uppercase converts the result itself, as
// the SHA-256 case below does.
QString Hex(const QByteArray& Data, QCryptographicHash::Algorithm Algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(Data, Algorithm).toHex());
}

// One verdict as the checker reported it; the defaulted == lets EXPECT_EQ compare whole vectors,
// so both order and reasons must match.
struct TReported {
    std::size_t index;
    TEntryVerdict verdict;
    QString reason;
    bool operator==(const TReported&) const = default;
};

// Collects the verdicts in the order the result callback receives them; the progress callback
// always returns true, so the run is never cancelled and must finish. The tests put each named
// file in the same folder as List, and List itself need not exist.
std::vector<TReported> RunAll(int Workers, const QString& List, const std::vector<TListEntry>& Entries,
                              std::vector<checksumlist::TListProgress>* Progress = nullptr)
{
    std::vector<TReported> reported;
    checksumlist::TListChecker checker(Workers);
    const bool finished = checker.Run(
        List, Entries,
        [&](std::size_t index, const TEntryResult& result) {
            reported.push_back({index, result.Verdict, result.Reason});
        },
        [&](const checksumlist::TListProgress& progress) {
            if (Progress) Progress->push_back(progress);
            // Returning false here would cancel the run, as the last test shows.
            return true;
        });
    EXPECT_TRUE(finished);
    return reported;
}

TEST(ListChecker, VerdictsComeInListOrderWhateverTheWorkers)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("SUMS"));
    std::vector<TListEntry> entries;
    std::vector<TReported> expected;
    // A mix of sizes so that the workers finish out of order.
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("f%1.bin").arg(i);
        // The length is (i % 7) * 40000 + i, so i = 6 gives 240006 bytes and i = 7 only 7 bytes;
        // small files later in the list can finish before large earlier ones.
        const QByteArray content((i % 7) * 40'000 + i, char('a' + i % 26));
        TEntryVerdict verdict = TEntryVerdict::Ok;
        QString hash;
        // i % 5 picks the case: an uppercase SHA-256, so hex case must not matter; an MD5; 64
        // zeros on an existing file (Failed); 64 zeros with no file (Missing); a SHA-1.
        switch (i % 5) {
        case 0:
            hash = Hex(content, QCryptographicHash::Sha256).toUpper();
            break;
        case 1:
            hash = Hex(content, QCryptographicHash::Md5);
            break;
        case 2: // a wrong hash
            hash = QString(64, u'0');
            verdict = TEntryVerdict::Failed;
            break;
        case 3: // no such file
            hash = QString(64, u'0');
            verdict = TEntryVerdict::Missing;
            break;
        case 4:
            hash = Hex(content, QCryptographicHash::Sha1);
            break;
        }
        if (verdict != TEntryVerdict::Missing) WriteTestFile(dir.filePath(name), content);
        // The type follows the hash length: 32 is MD5, 40 is SHA-1, anything else (64 here,
        // including the zero hashes) is SHA-256.
        const THashType type = hash.size() == 32 ? htMD5 : hash.size() == 40 ? htSHA1 : htSHA256;
        entries.push_back({type, hash, name, i + 1});
        // Ok, Failed and Missing are expected with an empty reason.
        expected.push_back({std::size_t(i), verdict, {}});
    }
    // A folder or a link loop named as a file cannot be read, as the common tools say; a file
    // that cannot be read says why.
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    entries.push_back({htMD5, QString(32, u'0'), QStringLiteral("folder"), 61});
    expected.push_back({entries.size() - 1, TEntryVerdict::Unreadable, QStringLiteral("Is a directory")});
    // The link points to its own name, so opening it fails with a loop error instead of a missing
    // file.
    QFile::link(QStringLiteral("loop"), dir.filePath(QStringLiteral("loop")));
    entries.push_back({htMD5, QString(32, u'0'), QStringLiteral("loop"), 62});
    expected.push_back(
        {entries.size() - 1, TEntryVerdict::Unreadable, QStringLiteral("Too many levels of symbolic links")});
    const QString unreadable = dir.filePath(QStringLiteral("mem"));
    // Reading /proc/self/mem from its start fails with an I/O error on Linux, which gives a file
    // that opens but cannot be read.
    QFile::link(QStringLiteral("/proc/self/mem"), unreadable);
    entries.push_back({htMD5, QString(32, u'0'), QStringLiteral("mem"), 63});
    expected.push_back({entries.size() - 1, TEntryVerdict::Unreadable, QStringLiteral("Input/output error")});

    // The same entries are checked with 1, 2 and 5 workers, and each run must give the identical
    // vector; SCOPED_TRACE labels any failure with the worker count.
    for (const int workers : {1, 2, 5}) {
        SCOPED_TRACE(workers);
        EXPECT_EQ(RunAll(workers, list, entries), expected);
    }
}

TEST(ListChecker, ProgressCountsFilesAndBytes)
{
    QTemporaryDir dir;
    // 8 << 20 is 8388608 bytes.
    const QByteArray big(8 << 20, 'x');
    WriteTestFile(dir.filePath(QStringLiteral("big")), big);
    WriteTestFile(dir.filePath(QStringLiteral("small")), "abc");
    // The middle entry names a file that is never written, so it is reported as Missing but adds
    // no bytes.
    const std::vector<TListEntry> entries{{htSHA256, Hex(big, QCryptographicHash::Sha256), QStringLiteral("big"), 1},
                                          {htMD5, QString(32, u'0'), QStringLiteral("gone"), 2},
                                          {htMD5, Hex("abc", QCryptographicHash::Md5), QStringLiteral("small"), 3}};
    std::vector<checksumlist::TListProgress> progress;
    const auto reported = RunAll(1, dir.filePath(QStringLiteral("SUMS")), entries, &progress);
    // A missing file still gets a verdict, so all three entries are reported.
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0].verdict, TEntryVerdict::Ok);
    ASSERT_FALSE(progress.empty());
    qint64 bytes = 0;
    std::size_t files = 0;
    qint64 bytesTotal = 0;
    std::size_t filesTotal = 0;
    for (const checksumlist::TListProgress& p : progress) {
        // The totals grow as the list is read; only the files that exist count towards the bytes.
        EXPECT_GE(p.BytesTotal, bytesTotal);
        EXPECT_GE(p.FilesTotal, filesTotal);
        EXPECT_GE(p.BytesDone, bytes);
        EXPECT_GE(p.FilesDone, files);
        EXPECT_LE(p.BytesDone, p.BytesTotal);
        EXPECT_LE(p.FilesDone, p.FilesTotal);
        bytes = p.BytesDone;
        files = p.FilesDone;
        bytesTotal = p.BytesTotal;
        filesTotal = p.FilesTotal;
    }
    // 8388608 + 3 = 8388611 bytes in all; the missing file counts towards FilesTotal and FilesDone
    // but not towards the bytes.
    EXPECT_EQ(progress.back().BytesTotal, big.size() + 3);
    EXPECT_EQ(progress.back().FilesTotal, 3u);
    EXPECT_EQ(progress.back().FilesDone, 3u);
}

TEST(ListChecker, AStreamedListOfMillionsIsCheckedWholeInBoundedMemory)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("SHA256SUMS"));
    constexpr int count = 2'000'000;
    {
        // Written in chunks: the test itself must not hold the list.
        QFile out(list);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Each line is 64 zeros, two spaces, "gone" and a newline, 71 bytes, so a chunk is 710000
        // bytes and 200 chunks make a 142000000-byte list.
        QByteArray chunk;
        for (int i = 0; i < 10'000; ++i)
            chunk += QByteArray(64, '0') + "  gone\n";
        for (int i = 0; i < count / 10'000; ++i)
            ASSERT_EQ(out.write(chunk), chunk.size());
    }
    const qint64 before = PeakKiB();
    if (before < 0) GTEST_SKIP() << "no /proc/self/status to read the peak memory from";
    // The stream hands over one entry per Next call, which the producer callback below forwards,
    // returning false once the list is used up.
    checksumlist::TListStream stream(list);
    TListSummary summary;
    std::size_t next = 0;
    bool inOrder = true;
    checksumlist::TListChecker checker(2);
    // This form of Run pulls entries from a callback instead of a vector, and it passes each entry
    // back with its result; no progress callback is given.
    const bool finished = checker.Run(
        list, [&](TListEntry& entry) { return stream.Next(entry); },
        [&](std::size_t index, const TListEntry&, const TEntryResult& result) {
            // Stays true only while indexes arrive as 0, 1, 2 and so on, with no gap or repeat.
            inOrder = inOrder && index == next++;
            summary.Add(result.Verdict);
        });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(stream.Error().isEmpty()) << stream.Error().toStdString();
    // No file "gone" exists in the folder, so every one of the 2000000 lines is Missing.
    EXPECT_EQ(summary.Missing, count);
    EXPECT_EQ(stream.Malformed(), 0);
    // Holding the entries would take hundreds of MiB.
    EXPECT_LT(PeakKiB() - before, 32 * 1024);
}

TEST(ListChecker, CancelStopsAWaitingReadAndReportsNoMore)
{
    QTemporaryDir dir;
    WriteTestFile(dir.filePath(QStringLiteral("first")), "abc");
    WriteTestFile(dir.filePath(QStringLiteral("last")), "abc");
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A writer that never writes: reading the pipe waits until the cancel.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR);
    ASSERT_GE(writer, 0);
    const QString md5 = Hex("abc", QCryptographicHash::Md5);
    const std::vector<TListEntry> entries{{htMD5, md5, QStringLiteral("first"), 1},
                                          {htMD5, md5, QStringLiteral("pipe"), 2},
                                          {htMD5, md5, QStringLiteral("last"), 3}};
    std::vector<std::size_t> reported;
    int calls = 0;
    checksumlist::TListChecker checker(1);
    // With one worker, "first" is reported and the read of "pipe" then blocks; the fifth progress
    // call returns false, which must end that read and the run.
    const bool finished = checker.Run(
        dir.filePath(QStringLiteral("SUMS")), entries,
        [&](std::size_t index, const TEntryResult&) { reported.push_back(index); },
        [&](const checksumlist::TListProgress&) { return ++calls < 5; });
    ::close(writer);
    EXPECT_FALSE(finished);
    // Exactly five calls means no progress is reported after the cancel, and only index 0 means
    // neither "pipe" nor "last" got a verdict.
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(reported, std::vector<std::size_t>{0});
}

} // namespace
