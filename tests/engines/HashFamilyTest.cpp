// SHA-224, SHA-3, BLAKE2, BLAKE3 and XXH128: published answers, and OpenSSL as an independent
// implementation over every length to 2 KiB and every way of splitting a message in two.
#include "EngineList.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <thread>

namespace {

// Checks nine digest families against known answers, against OpenSSL where an EVP getter exists,
// and against their own one-call digest under many ways of feeding the same bytes. Each Family row
// binds a name to a factory that default-constructs the engine class, an optional OpenSSL getter,
// the class's block size and its self-test. Families builds the rows once, and the parameterised
// suites and FamilyNamed all read from it. DigestInPieces is the common feeding path: Init,
// Updates of the given lengths in order, then Finish. Where a family has no getter, its own
// one-call digest serves as the expected value.
struct Family {
    const char* name;
    std::function<std::unique_ptr<TDigestEngine>()> make;
    const EVP_MD* (*evp)(); // null where OpenSSL lacks the algorithm
    unsigned blockSize;
    bool (*selfTest)();
};

// Each call to make constructs a fresh T with no arguments. The block size and self-test are taken
// from the class itself, so a row cannot disagree with its engine on either.
template <class T> Family Make(const char* name, const EVP_MD* (*evp)())
{
    return {name, [] { return std::make_unique<T>(); }, evp, T::BlockBytes, &T::SelfTest};
}

// Built on first use and returned by reference; the row order fixes the order of the parameterised
// instances. BLAKE3 and XXH128 are the only rows with a null OpenSSL getter.
const std::vector<Family>& Families()
{
    static const std::vector<Family> families = {
        Make<TDigestSHA224>("SHA224", EVP_sha224),       Make<TDigestSHA3_224>("SHA3-224", EVP_sha3_224),
        Make<TDigestSHA3_256>("SHA3-256", EVP_sha3_256), Make<TDigestSHA3_384>("SHA3-384", EVP_sha3_384),
        Make<TDigestSHA3_512>("SHA3-512", EVP_sha3_512), Make<TDigestBlake2b>("BLAKE2b", EVP_blake2b512),
        Make<TDigestBlake2s>("BLAKE2s", EVP_blake2s256), Make<TDigestBlake3>("BLAKE3", nullptr),
        Make<TDigestXXH128>("XXH128", nullptr),
    };
    return families;
}

// A linear search on string contents, since one side is a std::string. An unknown name throws, so
// a mistyped family in a known-answer row fails that case rather than being skipped.
const Family& FamilyNamed(const std::string& name)
{
    for (const Family& f : Families())
        if (f.name == name) return f;
    throw std::runtime_error("no family " + name);
}

// Makes test listings show the family name for a parameter.
void PrintTo(const Family& f, std::ostream* os)
{
    *os << f.name;
}

// Feeds the pieces in order: each is a length.
std::string DigestInPieces(const Family& f, const std::uint8_t* data, std::initializer_list<std::size_t> pieces)
{
    // The caller keeps the sum of the pieces within the buffer and each piece within 32 bits,
    // since Update takes a 32-bit length. Example: pieces {64, 1} over 65 bytes give Update(data,
    // 64) then Update(data + 64, 1).
    auto engine = f.make();
    engine->Init();
    for (std::size_t n : pieces) {
        engine->Update(data, static_cast<std::uint32_t>(n));
        data += n;
    }
    return Finish(*engine);
}

std::string OpenSslDigest(const Family& f, const std::uint8_t* data, std::size_t length)
{
    // EVP_MAX_MD_SIZE covers the largest OpenSSL digest, and EVP_Digest writes the actual length
    // into size, so the hex has exactly the algorithm's length. f.evp must be non-null: every
    // caller either checks it or gets only rows from OpenSslFamilies.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // A null engine argument makes OpenSSL use its default implementation. Any result other than 1
    // throws, so a failed reference never compares as a digest.
    if (EVP_Digest(data, length, out, &size, f.evp(), nullptr) != 1) throw std::runtime_error("EVP_Digest failed");
    return Lower(DigestToHex(out, size));
}

// input is a std::string so it can carry arbitrary bytes such as 0xA3. digest is lowercase hex,
// matching what Finish returns after Lower.
struct KnownAnswer {
    const char* family;
    std::string input;
    const char* digest;
};

// Prints the family and input length instead of the input, which for the million-'a' rows would be
// a million characters.
void PrintTo(const KnownAnswer& k, std::ostream* os)
{
    *os << k.family << " of " << k.input.size() << " bytes";
}

// A(3) is "aaa"; A(1000000) builds the million-'a' input.
std::string A(std::size_t n)
{
    return std::string(n, 'a');
}

// The BLAKE3 vectors' input: byte i is i mod 251.
std::string P(std::size_t n)
{
    // Pattern with seed 0 writes i mod 251, so P(252) ends with bytes 250 and 0.
    const auto bytes = Pattern(n);
    return std::string(bytes.begin(), bytes.end());
}

// 56 bytes, which is 448 bits; kSha896 below is 112 bytes.
const std::string kSha448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string kSha896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// FIPS 180-4 and FIPS 202 examples (the empty message, "abc", the 448- and 896-bit messages, 200
// bytes of 0xA3, a million "a"), the RFC 7693 appendices ("abc"), the BLAKE3 team's published
// vectors (their lengths of the i mod 251 pattern), and xxh128sum's digests around XXH3's
// length classes (16, 128, 240 bytes, its 1024-byte stripes block).
const std::vector<KnownAnswer> kKnownAnswers = {
    {"SHA224", "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
    {"SHA224", "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {"SHA224", kSha448, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
    {"SHA224", kSha896, "c97ca9a559850ce97a04a96def6d99a9e0e0e2ab14e6b8df265fc0b3"},
    {"SHA224", std::string(200, '\xA3'), "5232de71f65951bcd3d6dd18b73e6f12ebb5702de4c738446222217a"},
    {"SHA224", A(1000000), "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
    {"SHA3-224", "", "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
    {"SHA3-224", "abc", "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
    {"SHA3-224", kSha448, "8a24108b154ada21c9fd5574494479ba5c7e7ab76ef264ead0fcce33"},
    {"SHA3-224", kSha896, "543e6868e1666c1a643630df77367ae5a62a85070a51c14cbf665cbc"},
    {"SHA3-224", std::string(200, '\xA3'), "9376816aba503f72f96ce7eb65ac095deee3be4bf9bbc2a1cb7e11e0"},
    {"SHA3-224", A(1000000), "d69335b93325192e516a912e6d19a15cb51c6ed5c15243e7a7fd653c"},
    {"SHA3-256", "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
    {"SHA3-256", "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {"SHA3-256", kSha448, "41c0dba2a9d6240849100376a8235e2c82e1b9998a999e21db32dd97496d3376"},
    {"SHA3-256", kSha896, "916f6061fe879741ca6469b43971dfdb28b1a32dc36cb3254e812be27aad1d18"},
    {"SHA3-256", std::string(200, '\xA3'), "79f38adec5c20307a98ef76e8324afbfd46cfd81b22e3973c65fa1bd9de31787"},
    {"SHA3-256", A(1000000), "5c8875ae474a3634ba4fd55ec85bffd661f32aca75c6d699d0cdcb6c115891c1"},
    {"SHA3-384", "",
     "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5f004"},
    {"SHA3-384", "abc",
     "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
    {"SHA3-384", kSha448,
     "991c665755eb3a4b6bbdfb75c78a492e8c56a22c5c4d7e429bfdbc32b9d4ad5aa04a1f076e62fea19eef51acd0657c22"},
    {"SHA3-384", kSha896,
     "79407d3b5916b59c3e30b09822974791c313fb9ecc849e406f23592d04f625dc8c709b98b43b3852b337216179aa7fc7"},
    {"SHA3-384", std::string(200, '\xA3'),
     "1881de2ca7e41ef95dc4732b8f5f002b189cc1e42b74168ed1732649ce1dbcdd76197a31fd55ee989f2d7050dd473e8f"},
    {"SHA3-384", A(1000000),
     "eee9e24d78c1855337983451df97c8ad9eedf256c6334f8e948d252d5e0e76847aa0774ddb90a842190d2c558b4b8340"},
    {"SHA3-512", "",
     "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e30"
     "1758586281dcd26"},
    {"SHA3-512", "abc",
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56"
     "592f8274eec53f0"},
    {"SHA3-512", kSha448,
     "04a371e84ecfb5b8b77cb48610fca8182dd457ce6f326a0fd3d7ec2f1e91636dee691fbe0c985302ba1b0d8dc78c086346b533b49c030d99a"
     "27daf1139d6e75e"},
    {"SHA3-512", kSha896,
     "afebb2ef542e6579c50cad06d2e578f9f8dd6881d7dc824d26360feebf18a4fa73e3261122948efcfd492e74e82e2189ed0fb440d187f3822"
     "70cb455f21dd185"},
    {"SHA3-512", std::string(200, '\xA3'),
     "e76dfad22084a8b1467fcf2ffa58361bec7628edf5f3fdc0e4805dc48caeeca81b7c13c30adf52a3659584739a2df46be589c51ca1a4a8416"
     "df6545a1ce8ba00"},
    {"SHA3-512", A(1000000),
     "3c3a876da14034ab60627c077bb98f7e120a2a5370212dffb3385a18d4f38859ed311d0a9d5141ce9cc5c66ee689b266a8aa18ace8282a0e0"
     "db596c90b0a7b87"},
    {"BLAKE2b", "",
     "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419d25e1031afee585313896444934eb04b903a685b1448b755d"
     "56f701afe9be2ce"},
    {"BLAKE2b", "abc",
     "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab"
     "92386edd4009923"},
    {"BLAKE2b", kSha448,
     "7285ff3e8bd768d69be62b3bf18765a325917fa9744ac2f582a20850bc2b1141ed1b3e4528595acc90772bdf2d37dc8a47130b44f33a02e87"
     "30e5ad8e166e888"},
    {"BLAKE2b", kSha896,
     "ce741ac5930fe346811175c5227bb7bfcd47f42612fae46c0809514f9e0e3a11ee1773287147cdeaeedff50709aa716341fe65240f4ad6777"
     "d6bfaf9726e5e52"},
    {"BLAKE2b", std::string(200, '\xA3'),
     "763688d800631280e9ffe005af43679c5958cceb80a42d20baac8858ecc25dbc9870520c773e2b2d26fbc35f88f40987f88bcaa7af5eed654"
     "cb7c15675852f39"},
    {"BLAKE2b", A(1000000),
     "98fb3efb7206fd19ebf69b6f312cf7b64e3b94dbe1a17107913975a793f177e1d077609d7fba363cbba00d05f7aa4e4fa8715d6428104c0a7"
     "5643b0ff3fd3eaf"},
    {"BLAKE2s", "", "69217a3079908094e11121d042354a7c1f55b6482ca1a51e1b250dfd1ed0eef9"},
    {"BLAKE2s", "abc", "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"},
    {"BLAKE2s", kSha448, "6f4df5116a6f332edab1d9e10ee87df6557beab6259d7663f3bcd5722c13f189"},
    {"BLAKE2s", kSha896, "358dd2ed0780d4054e76cb6f3a5bce2841e8e2f547431d4d09db21b66d941fc7"},
    {"BLAKE2s", std::string(200, '\xA3'), "462f5a236559c276cd0bdac7ae17ee36c279e968befe254e3ee04b7ed0a02b50"},
    {"BLAKE2s", A(1000000), "bec0c0e6cde5b67acb73b81f79a67a4079ae1c60dac9d2661af18e9f8b50dfa5"},
    {"XXH128", P(0), "99aa06d3014798d86001c324468d497f"},
    {"XXH128", P(1), "a6cd5e9392000f6ac44bdff4074eecdb"},
    {"XXH128", P(16), "72950631827607e2842812cc870dcae2"},
    {"XXH128", P(17), "685bc458b37d057fc06e233df7729217"},
    {"XXH128", P(128), "14792fc3af88dc6c05321a0b64d67b41"},
    {"XXH128", P(129), "dd5e74ac6b45f54ebc30b63382b09a3b"},
    {"XXH128", P(240), "65b5be86da5540e7c92b68e16f83bbb6"},
    {"XXH128", P(241), "1da1cb61bcb8a2a102e8cd95421c6d02"},
    {"XXH128", P(1024), "d0ac1f7b93bf57b9e5d78bafa45b2aa5"},
    {"XXH128", P(1025), "2882ebca04ec915ce95c42288f28186e"},
    {"XXH128", P(2048), "a5141efedfefc1af25339063db861586"},
    {"XXH128", P(4096), "e12cd72144990fe57135ffa504f1bc71"},
    {"XXH128", P(10000), "89dec82a789965e61cb3abee1c2fc1c4"},
    {"XXH128", "abc", "06b05ab6733a618578af5f94892f3950"},
    {"BLAKE3", P(0), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
    {"BLAKE3", P(1), "2d3adedff11b61f14c886e35afa036736dcd87a74d27b5c1510225d0f592e213"},
    {"BLAKE3", P(1023), "10108970eeda3eb932baac1428c7a2163b0e924c9a9e25b35bba72b28f70bd11"},
    {"BLAKE3", P(1024), "42214739f095a406f3fc83deb889744ac00df831c10daa55189b5d121c855af7"},
    {"BLAKE3", P(1025), "d00278ae47eb27b34faecf67b4fe263f82d5412916c1ffd97c8cb7fb814b8444"},
    {"BLAKE3", P(2048), "e776b6028c7cd22a4d0ba182a8bf62205d2ef576467e838ed6f2529b85fba24a"},
    {"BLAKE3", P(2049), "5f4d72f40d7a5f82b15ca2b2e44b1de3c2ef86c426c95c1af0b6879522563030"},
    {"BLAKE3", P(3072), "b98cb0ff3623be03326b373de6b9095218513e64f1ee2edd2525c7ad1e5cffd2"},
    {"BLAKE3", P(3073), "7124b49501012f81cc7f11ca069ec9226cecb8a2c850cfe644e327d22d3e1cd3"},
    {"BLAKE3", P(4096), "015094013f57a5277b59d8475c0501042c0b642e531b0a1c8f58d2163229e969"},
    {"BLAKE3", P(4097), "9b4052b38f1c5fc8b1f9ff7ac7b27cd242487b3d890d15c96a1c25b8aa0fb995"},
    {"BLAKE3", P(5120), "9cadc15fed8b5d854562b26a9536d9707cadeda9b143978f319ab34230535833"},
    {"BLAKE3", P(5121), "628bd2cb2004694adaab7bbd778a25df25c47b9d4155a55f8fbd79f2fe154cff"},
    {"BLAKE3", P(6144), "3e2e5b74e048f3add6d21faab3f83aa44d3b2278afb83b80b3c35164ebeca205"},
    {"BLAKE3", P(6145), "f1323a8631446cc50536a9f705ee5cb619424d46887f3c376c695b70e0f0507f"},
    {"BLAKE3", P(7168), "61da957ec2499a95d6b8023e2b0e604ec7f6b50e80a9678b89d2628e99ada77a"},
    {"BLAKE3", P(7169), "a003fc7a51754a9b3c7fae0367ab3d782dccf28855a03d435f8cfe74605e7817"},
    {"BLAKE3", P(8192), "aae792484c8efe4f19e2ca7d371d8c467ffb10748d8a5a1ae579948f718a2a63"},
    {"BLAKE3", P(8193), "bab6c09cb8ce8cf459261398d2e7aef35700bf488116ceb94a36d0f5f1b7bc3b"},
    {"BLAKE3", P(16384), "f875d6646de28985646f34ee13be9a576fd515f76b5b0a26bb324735041ddde4"},
    {"BLAKE3", P(31744), "62b6960e1a44bcc1eb1a611a8d6235b6b4b78f32e7abc4fb4c6cdcce94895c47"},
    {"BLAKE3", P(102400), "bc3e3d41a1146b069abffad3c0d44860cf664390afce4d9661f7902e7943e085"},
    {"BLAKE3", "abc", "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85"},
};

// Parameterised over kKnownAnswers, with one instance per row.
class FamilyKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(FamilyKnownAnswer, OneCallAndOddChunksGiveThePublishedDigest)
{
    const KnownAnswer& k = GetParam();
    const Family& f = FamilyNamed(k.family);
    const auto* data = reinterpret_cast<const std::uint8_t*>(k.input.data());
    // First the whole input goes in a single Update, which is zero bytes for the empty rows.
    EXPECT_EQ(DigestInPieces(f, data, {k.input.size()}), k.digest);

    // The same message fed in chunks of 1, 4, 13, 40, ... bytes.
    auto engine = f.make();
    engine->Init();
    std::size_t pos = 0;
    // The step grows as step·3 mod 2111 + 1, so it never exceeds 2111 and wraps instead of
    // growing: after 1093 comes 1169, then 1397. The last chunk is cut to what remains, and an
    // empty input feeds nothing before Finish.
    for (std::size_t step = 1; pos < k.input.size(); step = step * 3 % 2111 + 1) {
        const std::size_t n = std::min(step, k.input.size() - pos);
        engine->Update(data + pos, static_cast<std::uint32_t>(n));
        pos += n;
    }
    EXPECT_EQ(Finish(*engine), k.digest);
}

// Test names may hold only letters, digits and underscores; the row index makes each name unique.
// For example, the empty SHA3-256 row, index 12, becomes SHA3_256_12_len0.
std::string KnownAnswerName(const ::testing::TestParamInfo<KnownAnswer>& info)
{
    return TestNameOf(std::string(info.param.family) + "_" + std::to_string(info.index) + "_len" +
                      std::to_string(info.param.input.size()));
}

INSTANTIATE_TEST_SUITE_P(Vectors, FamilyKnownAnswer, ::testing::ValuesIn(kKnownAnswers), KnownAnswerName);

class EachFamily : public ::testing::TestWithParam<Family> {};

std::string FamilyName(const ::testing::TestParamInfo<Family>& info)
{
    return TestNameOf(info.param.name);
}

// One instance per row of Families, named through TestNameOf, so SHA3-224 becomes SHA3_224.
INSTANTIATE_TEST_SUITE_P(Families, EachFamily, ::testing::ValuesIn(Families()), FamilyName);

// The families OpenSSL also has; the reference tool test covers the others.
class OpenSslFamily : public ::testing::TestWithParam<Family> {};

// Copies only the rows with an OpenSSL getter, which leaves out BLAKE3 and XXH128.
std::vector<Family> OpenSslFamilies()
{
    std::vector<Family> list;
    for (const Family& f : Families())
        if (f.evp) list.push_back(f);
    return list;
}

INSTANTIATE_TEST_SUITE_P(Families, OpenSslFamily, ::testing::ValuesIn(OpenSslFamilies()), FamilyName);

// Runs each engine class's own SelfTest.
TEST_P(EachFamily, SelfTestPasses)
{
    EXPECT_TRUE(GetParam().selfTest());
}

TEST_P(OpenSslFamily, EveryLengthToTwoKibibytesMatches)
{
    const Family& f = GetParam();
    // The buffer is 2056 bytes because offset plus length never exceeds 2055. For example, length
    // 2047 at offset 7 reads bytes 7 to 2053.
    const auto data = Pattern(2048 + 8, 5);
    for (std::size_t length = 0; length <= 2048; ++length) {
        const std::size_t offset = length % 8; // unaligned input too
        ASSERT_EQ(DigestInPieces(f, data.data() + offset, {length}), OpenSslDigest(f, data.data() + offset, length))
            << "length " << length;
    }
}

// Every split point of messages around one, two and several blocks (and, for BLAKE3, chunks):
// the digest of the two Updates is the one-call digest, which OpenSSL confirms where it can.
TEST_P(EachFamily, EverySplitInTwoGivesTheOneCallDigest)
{
    const Family& f = GetParam();
    // With a block size of 64, the lengths start 63, 64, 65, 128 and 197. The 5000-byte buffer
    // needs 3·B + 5 ≤ 5000.
    const std::size_t B = f.blockSize;
    const auto data = Pattern(5000, 11);
    for (std::size_t length : {B - 1, B, B + 1, 2 * B, 3 * B + 5, std::size_t(1023), std::size_t(1024),
                               std::size_t(1025), std::size_t(2049), std::size_t(4097)}) {
        // OpenSSL gives the reference where the family has a getter. Otherwise the engine's own
        // one-call digest does, so only independence from the split point is checked.
        const std::string expected =
            f.evp ? OpenSslDigest(f, data.data(), length) : DigestInPieces(f, data.data(), {length});
        // cut runs from 0 to length inclusive, so the first and last cases each feed one empty
        // Update.
        for (std::size_t cut = 0; cut <= length; ++cut)
            ASSERT_EQ(DigestInPieces(f, data.data(), {cut, length - cut}), expected)
                << "length " << length << " cut at " << cut;
    }
}

TEST_P(EachFamily, RandomPiecesOfLongMessagesMatch)
{
    const Family& f = GetParam();
    // Seeded from the block size, so families with different block sizes draw different lengths
    // and pieces, while every run draws the same ones.
    std::mt19937_64 rng(f.blockSize * 31 + 7);
    const auto data = Pattern(600000, 3);
    for (int trial = 0; trial < 12; ++trial) {
        // Twelve lengths below 600000, each a prefix of the same pattern.
        const std::size_t length = rng() % data.size();
        const std::string expected =
            f.evp ? OpenSslDigest(f, data.data(), length) : DigestInPieces(f, data.data(), {length});
        auto engine = f.make();
        engine->Init();
        for (std::size_t pos = 0; pos < length;) {
            // The candidates are rebuilt at each step: an empty Update, one byte, one block, 1024,
            // and random sizes under 5000 and 300000. One candidate is picked at random and cut to
            // what remains. Braced-list elements are evaluated left to right, so the draws come in
            // a fixed order.
            const std::size_t picks[] = {0, 1, f.blockSize, 1024, rng() % 5000, rng() % 300000};
            const std::size_t n = std::min(picks[rng() % 6], length - pos);
            engine->Update(data.data() + pos, static_cast<std::uint32_t>(n));
            pos += n;
        }
        ASSERT_EQ(Finish(*engine), expected) << "length " << length;
    }
}

// Final leaves the engine ready for Init, and Init discards a message half fed.
TEST_P(EachFamily, AnEngineIsReusedAfterFinalAndInit)
{
    const Family& f = GetParam();
    const auto data = Pattern(70000);
    // The reference is one Update of all 70000 bytes.
    const std::string expected = DigestInPieces(f, data.data(), {data.size()});
    auto engine = f.make();
    for (int round = 0; round < 3; ++round) {
        engine->Init();
        engine->Update(data.data(), 50000);
        // The digest matches only if this second Init drops the 50000 bytes already fed.
        engine->Init();
        engine->Update(data.data(), static_cast<std::uint32_t>(data.size()));
        EXPECT_EQ(Finish(*engine), expected) << "round " << round;
    }
    // After the last Finish the engine reports not initialized, and an Update without a new Init
    // throws EDigestEngine.
    EXPECT_FALSE(engine->Initialized());
    EXPECT_THROW(engine->Update(data.data(), 1), EDigestEngine);
}

// BLAKE3 splits long Updates over shared workers: engines on several threads at once, some
// finding the workers busy, still give each its own digest.
TEST(Blake3Workers, EnginesOnManyThreadsAtOnceAgree)
{
    const Family& f = FamilyNamed("BLAKE3");
    std::vector<std::vector<std::uint8_t>> messages;
    std::vector<std::string> expected;
    for (unsigned seed = 0; seed < 6; ++seed) {
        // Six messages of 3 MiB plus 1000·seed bytes, for example 3147728 for seed 2, each with
        // its own pattern seed.
        messages.push_back(Pattern(3 * 1024 * 1024 + 1000 * seed, seed));
        // The reference uses the portable chunk and parent functions with 4096-byte Updates, all
        // on this thread before any worker thread starts.
        auto engine = std::make_unique<TDigestBlake3>(&TDigestBlake3::PortableChunks, &TDigestBlake3::PortableParents);
        engine->Init();
        // Small Updates stay on the calling thread.
        for (std::size_t pos = 0; pos < messages.back().size(); pos += 4096)
            engine->Update(messages.back().data() + pos,
                           static_cast<std::uint32_t>(std::min<std::size_t>(4096, messages.back().size() - pos)));
        expected.push_back(Finish(*engine));
    }
    std::vector<std::string> results(messages.size());
    std::vector<std::thread> threads;
    // One thread per message. Each thread writes only its own results element, and all threads are
    // joined before any element is read.
    for (std::size_t i = 0; i < messages.size(); ++i)
        threads.emplace_back([&, i] {
            // Three rounds with fresh default-constructed engines and 256 KiB Updates, so threads
            // overlap mid-message. The three digests are concatenated and compared with the
            // reference repeated three times.
            for (int round = 0; round < 3; ++round) {
                auto engine = f.make();
                engine->Init();
                for (std::size_t pos = 0; pos < messages[i].size(); pos += 256 * 1024)
                    engine->Update(messages[i].data() + pos, static_cast<std::uint32_t>(std::min<std::size_t>(
                                                                 256 * 1024, messages[i].size() - pos)));
                results[i] += Finish(*engine);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (std::size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(results[i], expected[i] + expected[i] + expected[i]) << "message " << i;
}

} // namespace
