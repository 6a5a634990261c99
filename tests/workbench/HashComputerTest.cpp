// The file passes of a compute run: one read for every digest, checksums on their own, and the
// order and form of the results.
#include "ChecksumCRC.h"
#include "HashComputer.h"
#include "Stream.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace {

// Writes the content under name inside the temporary folder and returns the full path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    return WriteTestFile(dir.filePath(name), content);
}

// Bytes repeat with a period of 251, which does not divide a power of two such as 16384 (16384 %
// 251 = 69), so a block hashed twice, skipped or out of place changes the digest.
QByteArray Pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(i % 251);
    return data;
}

// Reference digest: one fresh engine fed the whole buffer in a single Update, with no file or
// pipeline in between.
QString DirectDigest(THashType type, const QByteArray& data)
{
    auto engine = HashCatalogue()[type].CreateEngine();
    engine->Init();
    engine->Update(data.constData(), static_cast<std::uint32_t>(data.size()));
    // 64 bytes hold the largest digest, the 128 hex characters of SHA512 or BLAKE2b.
    std::uint8_t digest[64];
    engine->Final(digest);
    // HashSize is in bits, so dividing by 8 gives the number of digest bytes to turn into hex.
    return QString::fromLatin1(DigestToHex(digest, static_cast<std::size_t>(engine->HashSize() / 8)));
}

// The checksums through the stream interface, one byte step after another.
std::uint16_t DirectCrc16(const QByteArray& data)
{
    TMemoryStream stream(data.constData(), data.size());
    return TChecksumCRC16().HashValue(stream);
}

std::uint32_t DirectCrc32(const QByteArray& data)
{
    TMemoryStream stream(data.constData(), data.size());
    return TChecksumCRC32().HashValue(stream);
}

// The outcome starts as ReadFailed, so a result that is never filled in counts as a failure.
struct RunResult {
    bool ok = false;
    THashComputer::TOutcome outcome = THashComputer::TOutcome::ReadFailed;
    std::vector<std::pair<THashType, QString>> results;
};

// InitSelected has to come before ReadAndFinish, and both get the same selection; results are kept
// in the order the callback hands them over.
RunResult Compute(THashComputer& computer, const QString& path, const THashComputer::TIsSelected& selected)
{
    RunResult run;
    computer.InitSelected(selected);
    run.outcome = computer.ReadAndFinish(path, selected,
                                         [&](THashType t, const QString& hex) { run.results.emplace_back(t, hex); });
    // Only Finished counts as success; Cancelled and ReadFailed both leave ok false.
    run.ok = run.outcome == THashComputer::TOutcome::Finished;
    return run;
}

const auto kAll = [](THashType) { return true; };

TEST(HashComputer, AllTypesOfFilesAroundTheBufferSizesWithAnyNumberOfWorkers)
{
    QTemporaryDir dir;
    // The pipeline's slot and ring sizes, so the sizes below sit one byte either side of each
    // boundary, plus 16384 and a ring plus a slot plus 3 that ends off every boundary.
    constexpr int slot = static_cast<int>(THashPipeline::SlotSize);
    constexpr int ring = slot * THashPipeline::SlotCount;
    for (int threads : {1, 2, 5, 12}) {
        THashComputer computer(threads); // reused across runs, as the main window does
        for (int size : {0, 1, 16383, 16384, 16385, slot - 1, slot, slot + 1, ring - 1, ring, ring + slot + 3}) {
            const QByteArray data = Pattern(size);
            const RunResult run = Compute(computer, WriteFile(dir, QStringLiteral("f%1").arg(size), data), kAll);
            ASSERT_TRUE(run.ok);
            // One result per type in catalogue order, which lets the checks below index results by
            // type.
            ASSERT_EQ(run.results.size(), std::size_t(HashTypeCount));
            for (int t = 0; t < HashTypeCount; ++t)
                EXPECT_EQ(run.results[t].first, t) << "order";
            // Checksums are compared with the stream implementations, padded to 4 and 8 hex
            // digits.
            EXPECT_EQ(run.results[htCRC16].second, ChecksumToHex(DirectCrc16(data), 4)) << size;
            EXPECT_EQ(run.results[htCRC32].second, ChecksumToHex(DirectCrc32(data), 8)) << size;
            // Every type from Haval on is checked against a single-Update reference digest, for
            // each size and worker count.
            for (int t = htHaval; t < HashTypeCount; ++t)
                EXPECT_EQ(run.results[t].second, DirectDigest(THashType(t), data))
                    << size << " " << t << " " << threads;
        }
    }
}

TEST(HashComputer, ChecksumsAreFixedWidthUpperCaseHex)
{
    QTemporaryDir dir;
    THashComputer computer;
    const RunResult run = Compute(computer, WriteFile(dir, QStringLiteral("nine"), "123456789"),
                                  [](THashType t) { return t == htCRC16 || t == htCRC32 || t == htMD5; });
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.results.size(), 3u);
    EXPECT_EQ(run.results[0], std::make_pair(htCRC16, QStringLiteral("BB3D")));
    EXPECT_EQ(run.results[1], std::make_pair(htCRC32, QStringLiteral("CBF43926")));
    EXPECT_EQ(run.results[2], std::make_pair(htMD5, QStringLiteral("25F9E794323B453885F5181F1B624D0B")));
    // ChecksumToHex pads with leading zeros to the given width in upper case: 0xABC at width 4 is
    // "0ABC".
    EXPECT_EQ(ChecksumToHex(0x1, 8), QStringLiteral("00000001"));
    EXPECT_EQ(ChecksumToHex(0xABC, 4), QStringLiteral("0ABC"));
}

TEST(HashComputer, UnselectedEnginesAreUntouchedAndTypesDroppedDuringTheRunAreNotShown)
{
    QTemporaryDir dir;
    THashComputer computer;
    const QString path = WriteFile(dir, QStringLiteral("big"), Pattern(3 * 16384 + 5));
    const RunResult run = Compute(computer, path, [&](THashType t) { return t == htSHA1; });
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_EQ(run.results[0].first, htSHA1);
    // InitSelected touched only SHA1, so the MD5 engine is still uninitialised.
    EXPECT_FALSE(computer.Engine(htMD5).Initialized());

    // Unticked while the file was read: hashed, but not handed over.
    int asked = 0;
    // The selection answers yes for MD5 only on its first two calls, so a later call made when
    // results are handed out sees it unticked: the run finishes and hands over nothing.
    const RunResult dropped = Compute(computer, path, [&](THashType t) { return t == htMD5 && ++asked <= 2; });
    EXPECT_TRUE(dropped.ok);
    EXPECT_TRUE(dropped.results.empty());
}

TEST(HashComputer, ProgressIsReportedOnTheCallersThreadAndCancelShowsNothing)
{
    QTemporaryDir dir;
    THashComputer computer;
    const QString path = WriteFile(dir, QStringLiteral("f"), Pattern(100000));
    std::vector<qint64> seen;
    computer.InitSelected(kAll);
    // The progress callback answers false to its first report, which cancels the run.
    const auto outcome = computer.ReadAndFinish(
        path, kAll, [](THashType, const QString&) { FAIL() << "a cancelled run shows nothing"; },
        [&](qint64 done) {
            seen.push_back(done);
            return false;
        });
    EXPECT_EQ(outcome, THashComputer::TOutcome::Cancelled);
    // The first report is 0, before any byte counts, so cancelling there leaves it the only one.
    EXPECT_EQ(seen, std::vector<qint64>{0});
    // The engines can start over after a cancelled run.
    const RunResult run = Compute(computer, path, kAll);
    ASSERT_TRUE(run.ok);
    // The MD5 still matches the reference, so nothing from the cancelled run carries into the
    // next.
    EXPECT_EQ(run.results[htMD5].second, DirectDigest(htMD5, Pattern(100000)));
}

TEST(HashComputer, UnreadableInputFails)
{
    QTemporaryDir dir;
    THashComputer computer;
    EXPECT_FALSE(Compute(computer, dir.filePath(QStringLiteral("missing")), kAll).ok);
    EXPECT_FALSE(Compute(computer, dir.path(), kAll).ok); // a folder opens but cannot be read
    // A failure while handing results over ends the run with what was already handed over.
    RunResult partial;
    computer.InitSelected(kAll);
    partial.outcome =
        computer.ReadAndFinish(WriteFile(dir, QStringLiteral("x"), "x"), kAll, [&](THashType t, const QString& hex) {
            partial.results.emplace_back(t, hex);
            if (t == htCRC32) throw std::runtime_error("display failed");
        });
    EXPECT_EQ(partial.outcome, THashComputer::TOutcome::ReadFailed);
    EXPECT_EQ(partial.results.size(), 2u);
}

} // namespace

#include <openssl/evp.h>

#include <unistd.h>

#include <cmath>

namespace {

// The digest of Zeros zero bytes followed by Tail, by OpenSSL.
QString OpenSslDigest(const EVP_MD* md, qint64 Zeros, const QByteArray& Tail)
{
    // An independent reference from OpenSSL, so the expected digest does not come from the code
    // under test.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, md, nullptr);
    // A 1 MiB zero buffer is fed again and again; the last step is cut to what is left, so exactly
    // Zeros bytes go in.
    const std::vector<unsigned char> zeros(1 << 20, 0);
    for (qint64 left = Zeros; left > 0; left -= static_cast<qint64>(zeros.size()))
        EVP_DigestUpdate(ctx, zeros.data(),
                         static_cast<std::size_t>(std::min<qint64>(left, static_cast<qint64>(zeros.size()))));
    EVP_DigestUpdate(ctx, Tail.constData(), static_cast<std::size_t>(Tail.size()));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    return QString::fromLatin1(DigestToHex(digest, length));
}

TEST(HashComputer, FilesLargerThanFourGibibytesHaveTheRightDigests)
{
    // A sparse file: 4 GiB + 3 of holes, then a tail that ends off any block boundary.
    QTemporaryDir dir;
    // 2^32 + 3 bytes, past the range of any 32-bit offset or size.
    const qint64 zeros = (qint64(1) << 32) + 3;
    const QByteArray tail = Pattern(1000);
    const QString path = dir.filePath(QStringLiteral("sparse.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing creates the zero range without writing it, so the test needs no 4 GiB of
        // writes; the seek then places the tail after it.
        ASSERT_TRUE(file.resize(zeros));
        ASSERT_TRUE(file.seek(zeros));
        ASSERT_EQ(file.write(tail), tail.size());
    }
    THashComputer computer;
    std::vector<std::pair<THashType, QString>> results;
    // MD5 and SHA1 only; MD5 comes first in catalogue order, which results[0] and results[1] rely
    // on.
    const auto selected = [](THashType t) { return t == htMD5 || t == htSHA1; };
    computer.InitSelected(selected);
    ASSERT_EQ(
        computer.ReadAndFinish(path, selected, [&](THashType t, const QString& hex) { results.emplace_back(t, hex); }),
        THashComputer::TOutcome::Finished);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].second, OpenSslDigest(EVP_md5(), zeros, tail));
    EXPECT_EQ(results[1].second, OpenSslDigest(EVP_sha1(), zeros, tail));
}

TEST(HashComputer, CostsAreMeasuredOnceForEveryType)
{
    // A static table indexed by type; each entry must be a positive, finite number.
    const std::array<double, HashTypeCount>& costs = THashComputer::MeasuredCosts();
    for (const THashTypeInfo& info : HashCatalogue()) {
        EXPECT_GT(costs[info.Type], 0.0) << info.Name;
        EXPECT_TRUE(std::isfinite(costs[info.Type])) << info.Name;
    }
    // A second call returns the same object, so the costs are measured once and kept.
    EXPECT_EQ(&THashComputer::MeasuredCosts(), &costs);
}

} // namespace
