// The file passes of a compute run: one read for every digest, checksums on their own, and the
// order and form of the results.
#include "HashComputer.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace {

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    return WriteTestFile(dir.filePath(name), content);
}

QByteArray Pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) data[i] = static_cast<char>(i % 251);
    return data;
}

QString DirectDigest(THashType type, const QByteArray& data)
{
    auto engine = HashCatalogue()[type].CreateEngine();
    engine->Init();
    engine->Update(data.constData(), static_cast<std::uint32_t>(data.size()));
    std::uint8_t digest[64];
    engine->Final(digest);
    return QString::fromLatin1(DigestToHex(digest, static_cast<std::size_t>(engine->HashSize() / 8)));
}

struct RunResult {
    bool ok = false;
    std::vector<std::pair<THashType, QString>> results;
};

RunResult Compute(THashComputer& computer, const QString& path, const THashComputer::TIsSelected& selected)
{
    RunResult run;
    computer.InitSelected(selected);
    run.ok = computer.ReadAndFinish(path, selected, [&](THashType t, const QString& hex) { run.results.emplace_back(t, hex); });
    return run;
}

const auto kAll = [](THashType) { return true; };

TEST(HashComputer, AllTypesOfFilesAroundTheBlockSize)
{
    QTemporaryDir dir;
    THashComputer computer; // reused across runs, as the main window does
    for (int size : {0, 1, 16383, 16384, 16385, 3 * 16384, 100000}) {
        const QByteArray data = Pattern(size);
        const RunResult run = Compute(computer, WriteFile(dir, QStringLiteral("f%1").arg(size), data), kAll);
        ASSERT_TRUE(run.ok);
        ASSERT_EQ(run.results.size(), 12u);
        for (int t = 0; t < HashTypeCount; ++t) EXPECT_EQ(run.results[t].first, t) << "order";
        if (size == 0) {
            EXPECT_EQ(run.results[htCRC16].second, QStringLiteral("0000"));
            EXPECT_EQ(run.results[htCRC32].second, QStringLiteral("00000000"));
        }
        for (int t = htHaval; t <= htTiger; ++t)
            EXPECT_EQ(run.results[t].second, DirectDigest(THashType(t), data)) << size << " " << t;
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
    EXPECT_EQ(ChecksumToHex(0x1, 8), QStringLiteral("00000001"));
    EXPECT_EQ(ChecksumToHex(0xABC, 4), QStringLiteral("0ABC"));
}

TEST(HashComputer, SelectionIsAskedAfreshAndUnselectedEnginesAreUntouched)
{
    QTemporaryDir dir;
    THashComputer computer;
    std::map<THashType, int> asked;
    const RunResult run = Compute(computer, WriteFile(dir, QStringLiteral("big"), Pattern(3 * 16384 + 5)), [&](THashType t) {
        ++asked[t];
        return t == htSHA1;
    });
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_EQ(run.results[0].first, htSHA1);
    EXPECT_FALSE(computer.Engine(htMD5).Initialized());
    EXPECT_GE(asked[htSHA1], 1 + 4 + 1); // Init, each of the four block reads, Final
}

TEST(HashComputer, UnreadableInputFails)
{
    QTemporaryDir dir;
    THashComputer computer;
    EXPECT_FALSE(Compute(computer, dir.filePath(QStringLiteral("missing")), kAll).ok);
    EXPECT_FALSE(Compute(computer, dir.path(), kAll).ok); // a folder opens but cannot be read
    // A failure in the middle keeps what was already handed over.
    RunResult partial;
    computer.InitSelected(kAll);
    partial.ok = computer.ReadAndFinish(WriteFile(dir, QStringLiteral("x"), "x"), kAll, [&](THashType t, const QString& hex) {
        partial.results.emplace_back(t, hex);
        if (t == htCRC32) throw std::runtime_error("display failed");
    });
    EXPECT_FALSE(partial.ok);
    EXPECT_EQ(partial.results.size(), 2u);
}

} // namespace
