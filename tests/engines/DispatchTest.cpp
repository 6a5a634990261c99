// Every block-function path this processor can run gives the portable path's results.
#include "ChecksumCRC.h"
#include "CpuFeatures.h"
#include "DigestSHA1.h"
#include "DigestSHA256.h"
#include "DigestSHA512.h"
#include "EngineList.h"
#include "Stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <utility>

namespace {

// Runs twelve digest engines and the CRC16 and CRC32 checksums over a fixed set of messages. It
// does this once with the portable block functions and once with each block-function table this
// processor supports, and requires the two result lists to match entry for entry. AvailablePaths
// decides which tables to build from the detected CPU flags. Messages supplies the inputs, and
// AllResults turns one table into an ordered list of labelled results. A second test checks that
// the shared active table matches the one built for the detected features and is the same object
// on every call.
struct Path {
    const char* name;
    TCpuFeatures features;
};

// Each entry but the last starts from a default TCpuFeatures and sets only the flags its name
// lists. It is added only when the running CPU reports those flags, so no table is built for
// instructions this processor lacks. The last entry, Detected, passes the full detected set.
std::vector<Path> AvailablePaths()
{
    const TCpuFeatures cpu = DetectCpuFeatures();
    std::vector<Path> paths;
    if (cpu.ShaNi()) {
        TCpuFeatures f;
        f.Sha = f.Ssse3 = f.Sse41 = true;
        paths.push_back({"ShaExtensions", f});
    }
    if (cpu.Avx2 && cpu.Bmi1 && cpu.Bmi2) {
        TCpuFeatures f;
        f.Avx2 = f.Bmi1 = f.Bmi2 = true;
        paths.push_back({"Avx2Bmi", f});
    }
    if (cpu.Avx512Vl && cpu.Bmi1 && cpu.Bmi2) {
        TCpuFeatures f;
        f.Avx512Vl = f.Bmi1 = f.Bmi2 = true;
        paths.push_back({"Avx512VlBmi", f});
    }
    if (cpu.ClmulFold()) {
        TCpuFeatures f;
        f.Pclmul = f.Sse41 = true;
        paths.push_back({"Clmul", f});
    }
    paths.push_back({"Detected", cpu});
    return paths;
}

// A fixed set of messages: random bytes of lengths around the block and fold sizes, and longer.
std::vector<std::vector<std::uint8_t>> Messages()
{
    std::mt19937_64 rng(42);
    std::vector<std::size_t> lengths;
    // Every length from 0 to 300 inclusive, then 60 random lengths below 20000, then 4 from 200000
    // to 599999: 365 messages. The fixed seed makes each call give the same bytes.
    for (std::size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    for (int i = 0; i < 60; ++i)
        lengths.push_back(rng() % 20000);
    // Long enough for BLAKE3 to fill every lane and to split a run over the workers.
    for (int i = 0; i < 4; ++i)
        lengths.push_back(200000 + rng() % 400000);
    std::vector<std::vector<std::uint8_t>> messages;
    for (std::size_t n : lengths) {
        std::vector<std::uint8_t> m(n);
        for (auto& b : m)
            b = static_cast<std::uint8_t>(rng());
        messages.push_back(std::move(m));
    }
    return messages;
}

// Every engine and checksum that has more than one path, built on the given path's functions.
std::vector<std::string> AllResults(const std::vector<std::vector<std::uint8_t>>& messages, const TBlockFunctions& path)
{
    // The lambdas capture path by reference and are only called inside this function. SHA384 and
    // SHA224 run on the SHA-512 and SHA-256 block functions, and the four SHA-3 sizes share
    // Keccak.
    const std::pair<std::string, std::function<std::unique_ptr<TDigestEngine>()>> engines[] = {
        {"SHA1", [&] { return std::make_unique<TDigestSHA1>(path.Sha1); }},
        {"SHA256", [&] { return std::make_unique<TDigestSHA256>(path.Sha256); }},
        {"SHA384", [&] { return std::make_unique<TDigestSHA384>(path.Sha512); }},
        {"SHA512", [&] { return std::make_unique<TDigestSHA512>(path.Sha512); }},
        {"SHA224", [&] { return std::make_unique<TDigestSHA224>(path.Sha256); }},
        {"SHA3-224", [&] { return std::make_unique<TDigestSHA3_224>(path.Keccak); }},
        {"SHA3-256", [&] { return std::make_unique<TDigestSHA3_256>(path.Keccak); }},
        {"SHA3-384", [&] { return std::make_unique<TDigestSHA3_384>(path.Keccak); }},
        {"SHA3-512", [&] { return std::make_unique<TDigestSHA3_512>(path.Keccak); }},
        {"BLAKE2b", [&] { return std::make_unique<TDigestBlake2b>(path.Blake2b); }},
        {"BLAKE2s", [&] { return std::make_unique<TDigestBlake2s>(path.Blake2s); }},
        {"BLAKE3", [&] { return std::make_unique<TDigestBlake3>(path.Blake3Chunks, path.Blake3Parents); }},
    };
    std::vector<std::string> results;
    // Entries are appended in a fixed order: the engines in table order, then CRC16 and CRC32,
    // then U16 and U32 for messages longer than 3 bytes. Two calls over the same messages
    // therefore line up index by index. An empty message gives 14 entries and a 4-byte one gives
    // 16.
    for (const auto& m : messages) {
        for (const auto& [name, make] : engines) {
            // Split at an odd point so both the buffered and the in-place block paths run.
            auto engine = make();
            engine->Init();
            // Example: a 7-byte message is fed as 2 then 5 bytes, and an empty one as two
            // zero-length Updates.
            const std::size_t cut = m.size() / 3;
            engine->Update(m.data(), static_cast<std::uint32_t>(cut));
            engine->Update(m.data() + cut, static_cast<std::uint32_t>(m.size() - cut));
            results.push_back(name + ":" + Finish(*engine));
        }
        // Each checksum reads its own stream over the same bytes.
        TMemoryStream s16(m.data(), static_cast<std::int64_t>(m.size()));
        TMemoryStream s32(m.data(), static_cast<std::int64_t>(m.size()));
        results.push_back("CRC16:" + std::to_string(TChecksumCRC16(path.Crc16).HashValue(s16)));
        results.push_back("CRC32:" + std::to_string(TChecksumCRC32(path.Crc32).HashValue(s32)));
        // The update functions straight, with a non-trivial running value and unaligned starts.
        if (m.size() > 3) {
            results.push_back("U16:" + std::to_string(path.Crc16(0x1234, m.data() + 3, m.size() - 3)));
            results.push_back("U32:" + std::to_string(path.Crc32(0x89ABCDEF, m.data() + 3, m.size() - 3)));
        }
    }
    return results;
}

TEST(Dispatch, EveryPathMatchesThePortableOne)
{
    const auto messages = Messages();
    const std::vector<std::string> portable = AllResults(messages, BlockFunctionsFor(TCpuFeatures{}));

    // The slicing and bytewise CRC steps agree with each other too.
    for (const auto& m : messages) {
        // Both CRC variants start from the same non-zero running value and must agree on every
        // message, including the empty one.
        ASSERT_EQ(crc::Update32Slicing8(0xFFFFFFFF, m.data(), m.size()),
                  crc::Update32Bytewise(0xFFFFFFFF, m.data(), m.size()));
        ASSERT_EQ(crc::Update16Slicing8(0x5A5A, m.data(), m.size()), crc::Update16Bytewise(0x5A5A, m.data(), m.size()));
    }

    for (const Path& path : AvailablePaths()) {
        const std::vector<std::string> results = AllResults(messages, BlockFunctionsFor(path.features));
        // Sizes are compared first so the element loop stays inside the portable list. A failure
        // names the path and index; for example, #14 is the SHA1 entry of the 1-byte message.
        ASSERT_EQ(results.size(), portable.size());
        for (std::size_t i = 0; i < results.size(); ++i)
            ASSERT_EQ(results[i], portable[i]) << path.name << " #" << i;
    }
}

TEST(Dispatch, EnginesMadeWithoutAPathUseTheOneChosenForThisProcessor)
{
    // Each field of the shared table is compared as a function pointer with a table freshly built
    // for the detected features.
    const TBlockFunctions& active = ActiveBlockFunctions();
    const TBlockFunctions detected = BlockFunctionsFor(DetectCpuFeatures());
    EXPECT_EQ(active.Sha1, detected.Sha1);
    EXPECT_EQ(active.Sha256, detected.Sha256);
    EXPECT_EQ(active.Sha512, detected.Sha512);
    EXPECT_EQ(active.Crc16, detected.Crc16);
    EXPECT_EQ(active.Crc32, detected.Crc32);
    EXPECT_EQ(active.Keccak, detected.Keccak);
    EXPECT_EQ(active.Blake2b, detected.Blake2b);
    EXPECT_EQ(active.Blake2s, detected.Blake2s);
    EXPECT_EQ(active.Blake3Chunks, detected.Blake3Chunks);
    EXPECT_EQ(active.Blake3Parents, detected.Blake3Parents);
    EXPECT_EQ(&active, &ActiveBlockFunctions()); // one table, never rebuilt
}

} // namespace
