// Our engines against OpenSSL, an independent implementation, on many random lengths and splits.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "EngineList.h"

#include <gtest/gtest.h>
#include <openssl/md4.h>
#include <openssl/md5.h>
#include <openssl/ripemd.h>
#include <openssl/sha.h>

#include <random>

namespace {

using OracleFn = unsigned char* (*)(const unsigned char*, size_t, unsigned char*);

// Compares seven catalogue engines with OpenSSL's one-shot digest functions. Each Oracle row names
// a catalogue engine, the matching OpenSSL function and its digest length in bytes. The
// parameterised test looks the engine up with EngineNamed, feeds it random-sized pieces of random
// bytes from a random offset, and compares the hex of Finish with OracleDigest. A second test
// digests one message just over 2^29 bytes with the MD5, SHA1 and SHA512 engines.
struct Oracle;
void PrintTo(const Oracle& o, std::ostream* os);

struct Oracle {
    const char* engine;
    OracleFn fn;
    int bytes;
};

const Oracle kOracles[] = {
    {"MD4", MD4, 16},       {"MD5", MD5, 16},       {"SHA1", SHA1, 20},           {"SHA256", SHA256, 32},
    {"SHA384", SHA384, 48}, {"SHA512", SHA512, 64}, {"RipeMD160", RIPEMD160, 20},
};

void PrintTo(const Oracle& o, std::ostream* os)
{
    *os << o.engine;
}

std::string OracleDigest(const Oracle& o, const std::uint8_t* data, std::size_t length)
{
    // 64 bytes holds the longest row, SHA512; only the row's byte count is turned into hex.
    unsigned char out[64];
    o.fn(data, length, out);
    return Lower(DigestToHex(out, static_cast<std::size_t>(o.bytes)));
}

class AgainstOpenSsl : public ::testing::TestWithParam<Oracle> {};

TEST_P(AgainstOpenSsl, RandomLengthsAndSplits)
{
    const Oracle& o = GetParam();
    const EngineInfo& info = EngineNamed(o.engine);
    std::mt19937_64 rng(0x7E55A1);
    std::vector<std::uint8_t> data(70000);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(rng());

    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    for (int i = 0; i < 200; ++i)
        lengths.push_back(rng() % data.size());
    for (std::size_t length : lengths) {
        const std::size_t offset = rng() % 8; // unaligned input too
        // Lengths that would run past the 70000 bytes are skipped, for example length 69995 at
        // offset 6.
        if (offset + length > data.size()) continue;
        const std::string expected = OracleDigest(o, data.data() + offset, length);
        auto engine = info.make();
        engine->Init();
        std::size_t pos = 0;
        while (pos < length) {
            // Pieces are under 3000 bytes and may be empty.
            const std::size_t n = std::min<std::size_t>(rng() % 3000, length - pos);
            engine->Update(data.data() + offset + pos, static_cast<std::uint32_t>(n));
            pos += n;
        }
        ASSERT_EQ(Finish(*engine), expected) << "length " << length;
    }
}

INSTANTIATE_TEST_SUITE_P(Oracles, AgainstOpenSsl, ::testing::ValuesIn(kOracles),
                         [](const auto& info) { return std::string(info.param.engine); });

// Beyond 2^29 bytes the bit count no longer fits 32 bits; OpenSSL confirms the carried count for
// the 32-bit pair counter (MD5, SHA-1) and the 64-bit pair counter (SHA-512).
TEST(AgainstOpenSslLarge, MessagesBeyondTwoToTheTwentyNineBytes)
{
    // 536871912 bytes, or 4294975296 bits: 8000 bits past 2^32, while still fitting the 32-bit
    // length that DigestOf passes to Update.
    const std::size_t length = (std::size_t(1) << 29) + 1000;
    const auto data = Pattern(length, 3);
    for (const Oracle& o : kOracles) {
        const std::string name = o.engine;
        if (name != "MD5" && name != "SHA1" && name != "SHA512") continue;
        EXPECT_EQ(DigestOf(EngineNamed(o.engine), data.data(), data.size()), OracleDigest(o, data.data(), length))
            << name;
    }
}

} // namespace
