// Known answers, buffering, counters and misuse of the digest engines.
#include "EngineList.h"
#include "Stream.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One engine name, its input and the expected digest as lowercase hex, fed to KnownAnswerTest.
struct KnownAnswer {
    const char* engine;
    std::string input;
    const char* digest;
};

std::string A(std::size_t n)
{
    return std::string(n, 'a');
}

const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";
const std::string kSha448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string kSha896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
const std::string kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Sources: RFC 1320 and 1321 appendices, FIPS 180 examples, the RIPEMD and Tiger designers'
// published test values, and this program's HAVAL values (pad byte 0x80). The 55/56/63/64/111/112/
// 117/118/128-byte rows sit on both sides of the point where the length field stops fitting.
const std::vector<KnownAnswer> kKnownAnswers = {
    {"MD5", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"MD5", kAlphabet, "c3fcd3d76192e4007dfb496cca67e13b"},
    {"MD5", A(55), "ef1772b6dff9a122358552954ad0df65"},
    {"MD5", A(56), "3b0c8ac703f828b04c6c197006d17218"},
    {"MD5", A(63), "b06521f39153d618550606be297466d5"},
    {"MD5", A(64), "014842d480b571495a4a0363793f7367"},
    {"MD5", A(1000000), "7707d6ae4e027c70eea2a935c2296f21"},
    {"MD4", "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
    {"MD4", "abc", "a448017aaf21d8525fc10ae87aa6729d"},
    {"MD4", kAlphabet, "d79e1c308aa5bbcdeea8ed63df412da9"},
    {"MD4", A(55), "c889c81dd86c4d2e025778944ea02881"},
    {"MD4", A(56), "d5f9a9e9257077a5f08b0b92f348b0ad"},
    {"MD4", A(64), "52f5076fabd22680234a3fa9f9dc5732"},
    {"SHA1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"SHA1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"SHA1", kSha448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"SHA1", A(55), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
    {"SHA1", A(56), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
    {"SHA1", A(64), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
    {"SHA1", A(1000000), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {"SHA256", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"SHA256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"SHA256", kSha448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"SHA256", A(55), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {"SHA256", A(56), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {"SHA256", A(64), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    {"SHA256", A(1000000), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"SHA384", "", "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {"SHA384", "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {"SHA384", kSha896,
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
    {"SHA384", A(111),
     "3c37955051cb5c3026f94d551d5b5e2ac38d572ae4e07172085fed81f8466b8f90dc23a8ffcdea0b8d8e58e8fdacc80a"},
    {"SHA384", A(112),
     "187d4e07cb306103c69967bf544d0dfbe9042577599c73c330abc0cb64c61236d5ed565ee19119d8c31779a38f791fcd"},
    {"SHA384", A(128),
     "edb12730a366098b3b2beac75a3bef1b0969b15c48e2163c23d96994f8d1bef760c7e27f3c464d3829f56c0d53808b0b"},
    {"SHA512", "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a"
     "538327af927da3e"},
    {"SHA512", "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2"
     "a9ac94fa54ca49f"},
    {"SHA512", kSha896,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545"
     "e96e55b874be909"},
    {"SHA512", A(111),
     "fa9121c7b32b9e01733d034cfc78cbf67f926c7ed83e82200ef86818196921760b4beff48404df811b953828274461673c68d04e297b0eb7b"
     "2b4d60fc6b566a2"},
    {"SHA512", A(112),
     "c01d080efd492776a1c43bd23dd99d0a2e626d481e16782e75d54c2503b5dc32bd05f0f1ba33e568b88fd2d970929b719ecbb152f58f130a4"
     "07c8830604b70ca"},
    {"SHA512", A(128),
     "b73d1929aa615934e61a871596b3f3b33359f42b8175602e89f7e06e5f658a243667807ed300314b95cacdd579f3e33abdfbe351909519a84"
     "6d465c59582f321"},
    {"RipeMD128", "", "cdf26213a150dc3ecb610f18f6b38b46"},
    {"RipeMD128", "a", "86be7afa339d0fc7cfc785e72f578d33"},
    {"RipeMD128", "abc", "c14a12199c66e4ba84636b0f69144c77"},
    {"RipeMD128", kAlphabet, "fd2aa607f71dc8f510714922b371834e"},
    {"RipeMD128", A(55), "418486955c126b27903aa01fef5d5d15"},
    {"RipeMD128", A(56), "6356ebd92cd62ee084789c6ec8eb3de3"},
    {"RipeMD128", A(64), "680716ac638f0d601982c696d37e5e56"},
    {"RipeMD128", A(1000000), "4a7f5723f954eba1216c9d8f6320431f"},
    {"RipeMD160", "", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
    {"RipeMD160", "a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
    {"RipeMD160", "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
    {"RipeMD160", kAlphabet, "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
    {"RipeMD160", A(55), "0d8a8c9063a48576a7c97e9f95253a6e53ff6765"},
    {"RipeMD160", A(56), "e72334b46c83cc70bef979e15453706c95b888be"},
    {"RipeMD160", A(64), "9dfb7d374ad924f3f88de96291c33e9abed53e32"},
    {"RipeMD160", A(1000000), "52783243c1697bdbe16d37f97f68f08325dc1528"},
    {"Haval", "", "5981d3f8cce7f5674752595f4ad24c184ba1c738c986d4d2eddf2bd86c3f8679"},
    {"Haval", "a", "166f2218e0994a78ebad3feab0211b612b14e93e5cceb60e6f143df0fa166d39"},
    {"Haval", "abc", "4abaef95a29102e6ca3c47f0ebacd3fb7afc6ca2d14305d7a08a470ccde62185"},
    {"Haval", kAlphabet, "1a1dc8099bdaa7f35b4da4e805f1a28fee909d8dee920198185cbcaed8a10a8d"},
    {"Haval", kAlnum, "c5647fc6c1877fff96742f27e9266b6874894f41a08f5913033d9d532aeddb39"},
    {"Haval", A(117), "9162113cd45d74ef93b936c553e3b9df9b551462f2243d826e45e4e7e0abc16c"},
    {"Haval", A(118), "1157d39b89a1498db92b5f220fa529c9f79500d089d57b379ff501ee1b5829a9"},
    {"Haval", A(128), "d21af8967b0f8301da7a7c0035d6bb1d576c675525201a733b5774acb863542c"},
    {"Tiger", "", "3293ac630c13f0245f92bbb1766e16167a4e58492dde73f3"},
    {"Tiger", "a", "77befbef2e7ef8ab2ec8f93bf587a7fc613e247f5f247809"},
    {"Tiger", "abc", "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93"},
    {"Tiger", "Tiger", "dd00230799f5009fec6debc838bb6a27df2b9d6f110c7937"},
    {"Tiger", kAlnum + "+-", "f71c8583902afb879edfe610f82c0d4786a3a534504486b5"},
    {"Tiger", "Tiger - A Fast New Hash Function, by Ross Anderson and Eli Biham",
     "8a866829040a410c729ad23f5ada711603b3cdd357e4c15e"},
    {"Tiger", A(55), "ec03564f7ff39bfba848b5ab3ecdf21a1ea371549a7a62e3"},
    {"Tiger", A(56), "45fdd791e96900f7ec26c2923a86f8109a67fb45e50c16c9"},
    {"Tiger", A(64), "7503f313bbea92eddca90c5d3fcc4368237457df366fb76e"},
    {"Tiger", A(1000000), "6db0e2729cbead93d715c6a7d36302e9b3cee0d2bc314b41"},
};

// Prints the engine and input length rather than the input, so million-byte rows do not flood
// failure output.
void PrintTo(const KnownAnswer& k, std::ostream* os)
{
    *os << k.engine << " of " << k.input.size() << " bytes";
}

class KnownAnswerTest : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(KnownAnswerTest, OneCallAndOddChunksGiveThePublishedDigest)
{
    const KnownAnswer& k = GetParam();
    const EngineInfo& info = EngineNamed(k.engine);
    // The one-call digest comes first; the chunked feed below must reach the same value.
    EXPECT_EQ(DigestOf(info, k.input), k.digest);

    // The same message fed in chunks of 1, 7, 63, 64, 65, 127, ... bytes.
    auto engine = info.make();
    engine->Init();
    std::size_t pos = 0;
    // step runs 1, 4, 13, 40, 121, 153, 38, 115, 135, 195, ...; kept between 1 and 211 by the
    // modulus, it gives chunks below, near and above one block at shifting offsets.
    for (std::size_t step = 1; pos < k.input.size(); step = step * 3 % 211 + 1) {
        // The last chunk is cut to what remains so Update never reads past the input.
        const std::size_t n = std::min(step, k.input.size() - pos);
        engine->Update(k.input.data() + pos, static_cast<std::uint32_t>(n));
        pos += n;
    }
    EXPECT_EQ(Finish(*engine), k.digest);
}

std::string KnownAnswerName(const ::testing::TestParamInfo<KnownAnswer>& info)
{
    // Inputs of up to 8 bytes appear as they are, longer ones as len followed by their size; the
    // row index keeps names unique, and every character that is not a letter or digit becomes '_',
    // so the empty MD5 row is named MD5_0_.
    std::string input =
        info.param.input.size() <= 8 ? info.param.input : "len" + std::to_string(info.param.input.size());
    std::string name = std::string(info.param.engine) + "_" + std::to_string(info.index) + "_" + input;
    for (auto& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Vectors, KnownAnswerTest, ::testing::ValuesIn(kKnownAnswers), KnownAnswerName);

// Parameterised over engine records, so each TEST_P below runs once for every engine.
class EachEngine : public ::testing::TestWithParam<EngineInfo> {};

std::string EngineName(const ::testing::TestParamInfo<EngineInfo>& info)
{
    return TestNameOf(info.param.name); // "SHA3-256" is no test name
}

// AllEngines() supplies the records for EachEngine's instances.
INSTANTIATE_TEST_SUITE_P(Engines, EachEngine, ::testing::ValuesIn(AllEngines()), EngineName);

TEST_P(EachEngine, SelfTestPasses)
{
    EXPECT_TRUE(GetParam().selfTest());
}

TEST_P(EachEngine, AnySplitGivesTheOneCallDigest)
{
    const EngineInfo& info = GetParam();
    const unsigned B = info.blockSize;
    // Seeding from the block size makes each engine's random splits repeat the same way on every
    // run.
    std::mt19937 rng(B * 7919u);
    for (std::size_t length : {std::size_t(0), std::size_t(1), std::size_t(B - 1), std::size_t(B), std::size_t(B + 1),
                               std::size_t(3 * B + 17), std::size_t(40000)}) {
        // Each length gets its own pattern, with the length as the second argument, and its
        // one-call digest is the reference for all 20 trials.
        const auto data = Pattern(length, static_cast<unsigned>(length));
        const std::string expected = DigestOf(info, data.data(), data.size());
        for (int trial = 0; trial < 20; ++trial) {
            auto engine = info.make();
            engine->Init();
            std::size_t pos = 0;
            while (pos < length) {
                // Mix the sizes that matter at a block edge with random ones, and empty updates.
                const std::size_t picks[] = {0, 1, B - 1, B, B + 1, rng() % (2 * B + 3), rng() % 20000};
                // min keeps the last update inside the data; a pick of 0 makes an empty Update
                // that must change nothing.
                const std::size_t n = std::min(picks[rng() % 7], length - pos);
                engine->Update(data.data() + pos, static_cast<std::uint32_t>(n));
                pos += n;
            }
            // ASSERT ends this engine's test at the first mismatch, so one fault does not print
            // hundreds of failures.
            ASSERT_EQ(Finish(*engine), expected) << "length " << length << " trial " << trial;
        }
    }
}

TEST_P(EachEngine, EveryLengthAroundBlockEdgesMatchesByteByByteFeeding)
{
    const EngineInfo& info = GetParam();
    // Four blocks plus two bytes covers every length just before, at and after the first four
    // block edges.
    const auto data = Pattern(4 * info.blockSize + 2);
    for (std::size_t length = 0; length <= data.size(); ++length) {
        auto engine = info.make();
        engine->Init();
        for (std::size_t i = 0; i < length; ++i)
            engine->Update(&data[i], 1);
        // One byte per Update sends every byte through the engine's buffering; the one-call digest
        // of the same prefix is the reference.
        ASSERT_EQ(Finish(*engine), DigestOf(info, data.data(), length)) << "length " << length;
    }
}

TEST_P(EachEngine, MisuseRaisesAndLeavesTheEngineUsable)
{
    const EngineInfo& info = GetParam();
    auto engine = info.make();
    // 64 bytes fits the 512-bit SHA512 digest, the largest in the rows table below.
    std::uint8_t digest[64];
    const std::uint8_t byte = 'a';
    // Each misuse must throw EDigestEngine with exactly this message and leave the engine
    // uninitialized.
    auto expectNotInitialized = [&](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const EDigestEngine& e) {
            EXPECT_STREQ(e.what(), "Hash not initialized");
        }
        EXPECT_FALSE(engine->Initialized());
    };

    expectNotInitialized([&] { engine->Update(&byte, 1); });
    expectNotInitialized([&] { engine->Final(digest); });
    expectNotInitialized([&] { engine->UpdateStr(std::string_view("abc")); });
    expectNotInitialized([&] { engine->UpdateStr(std::u16string_view(u"abc")); });

    engine->Init();
    engine->Final(digest);
    // Final ends the run, so a second Final without a new Init is misuse.
    expectNotInitialized([&] { engine->Final(digest); }); // a second Final

    engine->Init();
    engine->Update(&byte, 1);
    // Burn ends the run as well, so the following Update must fail.
    engine->Burn();
    expectNotInitialized([&] { engine->Update(&byte, 1); });

    // After the errors a normal run gives the right digest; Init also discards a half-done one.
    engine->Init();
    engine->Update("zzz", 3);
    // Init restarts the run, dropping "zzz", so the result must equal the digest of "a" alone.
    engine->Init();
    engine->Update(&byte, 1);
    EXPECT_EQ(Finish(*engine), DigestOf(info, "a"));
}

TEST_P(EachEngine, Utf16StringsHashTheirCodeUnitsLowByteFirst)
{
    const EngineInfo& info = GetParam();
    auto engine = info.make();
    engine->Init();
    // The code units 0x0061, 0x0062, 0x0063 and 0x20AC are each hashed as two bytes, low byte
    // first, matching bytes[].
    engine->UpdateStr(std::u16string_view(u"abc\u20ac"));
    const std::uint8_t bytes[] = {0x61, 0, 0x62, 0, 0x63, 0, 0xAC, 0x20};
    EXPECT_EQ(Finish(*engine), DigestOf(info, bytes, sizeof bytes));

    engine->Init();
    engine->UpdateStr(std::string_view("abc"));
    EXPECT_EQ(Finish(*engine), DigestOf(info, "abc"));
    // The first 6 bytes are "abc" as UTF-16; their digest differing from 8-bit "abc" shows the two
    // UpdateStr overloads feed different bytes.
    EXPECT_NE(DigestOf(info, "abc"), DigestOf(info, bytes, 6));

    // Longer than the internal conversion chunk.
    const std::u16string longText(5000, u'\u0102');
    std::vector<std::uint8_t> longBytes;
    for (int i = 0; i < 5000; ++i)
        longBytes.insert(longBytes.end(), {0x02, 0x01});
    engine->Init();
    engine->UpdateStr(longText);
    EXPECT_EQ(Finish(*engine), DigestOf(info, longBytes.data(), longBytes.size()));
}

// A stream whose reads fail, to show a failed read counts as zero bytes.
class FailingStream : public TStream {
public:
    // Every read fails with -1 while Size claims 100 bytes.
    std::int64_t Read(void*, std::int64_t) override { return -1; }
    std::int64_t Position() const override { return 0; }
    void Seek(std::int64_t) override {}
    std::int64_t Size() const override { return 100; }
};

TEST_P(EachEngine, UpdateStreamHashesOnlyTheBytesPresent)
{
    const EngineInfo& info = GetParam();
    const auto data = Pattern(20000);
    // From offset 7 only 19993 of the 20000 bytes remain, so 20000 and 50000 both cut to 19993;
    // 8192, 8193 and 16384 sit at and past multiples of 8192.
    for (std::uint32_t want : {0u, 100u, 8192u, 8193u, 16384u, 20000u, 50000u}) {
        TMemoryStream stream(data.data(), static_cast<std::int64_t>(data.size()));
        stream.Seek(7);
        auto engine = info.make();
        engine->Init();
        engine->UpdateStream(stream, want);
        // present is what UpdateStream should hash: the smaller of want and the bytes after
        // position 7.
        const std::size_t present = std::min<std::size_t>(want, data.size() - 7);
        EXPECT_EQ(Finish(*engine), DigestOf(info, data.data() + 7, present)) << want;
    }
    FailingStream failing;
    auto engine = info.make();
    engine->Init();
    engine->UpdateStream(failing, 10000);
    // Although 10000 bytes are requested, no read succeeds, so the digest must be that of empty
    // input and UpdateStream must not throw.
    EXPECT_EQ(Finish(*engine), DigestOf(info, ""));
}

TEST(DigestEngineClass, ConstantsAreAskedOfTheClassAndOfAnInstance)
{
    struct Row {
        const char* name;
        int id;
        const char* algorithm;
        int bits;
    };
    const Row rows[] = {
        {"Haval", 14, "Haval (256bit, 5 passes)", 256},
        {"MD4", 17, "MD4", 128},
        {"MD5", 16, "MD5", 128},
        {"RipeMD128", 27, "RipeMD-128", 128},
        {"RipeMD160", 10, "RipeMD-160", 160},
        {"SHA1", 2, "SHA1", 160},
        {"SHA256", 28, "SHA256", 256},
        {"SHA384", 29, "SHA384", 384},
        {"SHA512", 30, "SHA512", 512},
        {"Tiger", 18, "Tiger", 192},
    };
    for (const Row& row : rows) {
        // make() returns a fresh instance; Id, Algorithm and HashSize are then asked of it.
        const std::unique_ptr<TDigestEngine> engine = EngineNamed(row.name).make();
        EXPECT_EQ(engine->Id(), row.id) << row.name;
        EXPECT_EQ(engine->Algorithm(), row.algorithm) << row.name;
        EXPECT_EQ(engine->HashSize(), row.bits) << row.name;
    }
    // The static Get functions answer without an instance; the base class gives -1, an empty name
    // and a failed self-test.
    EXPECT_EQ(TDigestSHA384::GetHashSize(), 384);
    EXPECT_EQ(TDigestTiger::GetAlgorithm(), "Tiger");
    EXPECT_EQ(TDigestEngine::GetId(), -1);
    EXPECT_EQ(TDigestEngine::GetAlgorithm(), "");
    EXPECT_EQ(TDigestEngine::GetHashSize(), -1);
    EXPECT_FALSE(TDigestEngine::SelfTest());
}

// Messages of 2^29 bytes and more: a 32-bit count of bits wraps here, so the counters must carry.
// One engine of each counter kind; a single huge Update must agree with a chunked feed, which
// adds to the counter in small steps.
TEST(LargeMessage, CountersCarryPastTwoToTheThirtyTwoBits)
{
    // 2^29 + 77 bytes is 2^32 + 616 bits, so a bit count passes 2^32; the extra 77 bytes leave a
    // partial final block.
    const std::size_t length = (std::size_t(1) << 29) + 77;
    const auto data = Pattern(length);
    for (const char* name : {"MD5", "SHA512", "Tiger"}) {
        const EngineInfo& info = EngineNamed(name);
        const std::string oneCall = DigestOf(info, data.data(), data.size());
        auto engine = info.make();
        engine->Init();
        // 16384-byte chunks make 32768 full updates and a last one of 77 bytes, each adding a
        // small step to the counter.
        for (std::size_t pos = 0; pos < length; pos += 16384)
            engine->Update(data.data() + pos, static_cast<std::uint32_t>(std::min<std::size_t>(16384, length - pos)));
        // name labels the failure, since the loop goes on to the next engine.
        EXPECT_EQ(Finish(*engine), oneCall) << name;
    }
}

} // namespace
