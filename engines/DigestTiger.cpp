// Tiger: the three passes of the block function and the padding with 0x01.
#include "DigestTiger.h"

using namespace bytes;

namespace {

// The four S-box tables, each indexed by one byte of c.
const auto& T1 = TigerSBoxes[0];
const auto& T2 = TigerSBoxes[1];
const auto& T3 = TigerSBoxes[2];
const auto& T4 = TigerSBoxes[3];

// Byte n of v, counting from the least significant: v = 0x1122334455667788 and n = 1 give 0x77.
inline unsigned Byte(std::uint64_t v, int n)
{
    return static_cast<unsigned>(v >> (8 * n)) & 0xFF;
}

} // namespace

// XORs a message word into c and subtracts from a the four tables looked up by c's even bytes. It
// adds to b the tables for c's odd bytes, in reversed table order, then multiplies b by mul modulo
// 2^64.
#define TIGER_ROUND(a, b, c, x, mul)                                                                                   \
    c ^= x;                                                                                                            \
    a -= T1[Byte(c, 0)] ^ T2[Byte(c, 2)] ^ T3[Byte(c, 4)] ^ T4[Byte(c, 6)];                                            \
    b += T4[Byte(c, 1)] ^ T3[Byte(c, 3)] ^ T2[Byte(c, 5)] ^ T1[Byte(c, 7)];                                            \
    b *= mul
// Eight rounds, one per message word, with a, b, c rotating roles each round; mul is fixed for the
// whole pass.
#define TIGER_PASS(a, b, c, mul)                                                                                       \
    TIGER_ROUND(a, b, c, x0, mul);                                                                                     \
    TIGER_ROUND(b, c, a, x1, mul);                                                                                     \
    TIGER_ROUND(c, a, b, x2, mul);                                                                                     \
    TIGER_ROUND(a, b, c, x3, mul);                                                                                     \
    TIGER_ROUND(b, c, a, x4, mul);                                                                                     \
    TIGER_ROUND(c, a, b, x5, mul);                                                                                     \
    TIGER_ROUND(a, b, c, x6, mul);                                                                                     \
    TIGER_ROUND(b, c, a, x7, mul)
// Rewrites x0 to x7 in place between passes, each line folding in the word just updated, so the
// next pass reads mixed words rather than the message as loaded.
#define TIGER_KEY_SCHEDULE                                                                                             \
    x0 -= x7 ^ 0xA5A5A5A5A5A5A5A5ull;                                                                                  \
    x1 ^= x0;                                                                                                          \
    x2 += x1;                                                                                                          \
    x3 -= x2 ^ ((~x1) << 19);                                                                                          \
    x4 ^= x3;                                                                                                          \
    x5 += x4;                                                                                                          \
    x6 -= x5 ^ ((~x4) >> 23);                                                                                          \
    x7 ^= x6;                                                                                                          \
    x0 += x7;                                                                                                          \
    x1 -= x0 ^ ((~x7) << 19);                                                                                          \
    x2 ^= x1;                                                                                                          \
    x3 += x2;                                                                                                          \
    x4 -= x3 ^ ((~x2) >> 23);                                                                                          \
    x5 ^= x4;                                                                                                          \
    x6 += x5;                                                                                                          \
    x7 -= x6 ^ 0x0123456789ABCDEFull

// Reads each 64-byte block as eight little-endian 64-bit words and folds it into the three state
// words.
void TDigestTiger::PortableBlocks(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    for (; Count != 0; --Count, Blocks += 64) {
        std::uint64_t x0 = LoadLE64(Blocks), x1 = LoadLE64(Blocks + 8), x2 = LoadLE64(Blocks + 16),
                      x3 = LoadLE64(Blocks + 24), x4 = LoadLE64(Blocks + 32), x5 = LoadLE64(Blocks + 40),
                      x6 = LoadLE64(Blocks + 48), x7 = LoadLE64(Blocks + 56);
        std::uint64_t a = State[0], b = State[1], c = State[2];

        // Three passes with multipliers 5, 7 and 9; each later pass starts with the names rotated.
        TIGER_PASS(a, b, c, 5);
        TIGER_KEY_SCHEDULE;
        TIGER_PASS(c, a, b, 7);
        TIGER_KEY_SCHEDULE;
        TIGER_PASS(b, c, a, 9);

        // Each state word is combined differently: XOR for the first, the new b minus the old word
        // for the second (in that order), and addition for the third.
        State[0] ^= a;
        State[1] = b - State[1];
        State[2] += c;
    }
}

void TDigestTiger::Init()
{
    static constexpr std::uint64_t initial[3] = {0x0123456789ABCDEF, 0xFEDCBA9876543210, 0xF096A5B4C3B2E187};
    Start(initial);
}

void TDigestTiger::Final(void* Digest)
{
    RequireInitialized();
    // Tiger marks the end of the message with 0x01 where SHA-384 and SHA-512 use 0x80. Padding
    // stops at 56 to leave the last eight bytes for the length.
    Pad(0x01, 56);
    // Len goes little-endian into bytes 56 to 63 of the last block.
    StoreLE64(HashBuffer + 56, Len);
    CompressBuffer();
    auto* out = static_cast<std::uint8_t*>(Digest);
    // Three little-endian words, 24 bytes.
    for (int i = 0; i < 3; ++i)
        StoreLE64(out + 8 * i, CurrentHash[i]);
    Burn();
}

// Each 64-byte input fills a block exactly, and the marker plus the eight-byte length cannot fit
// beside it, so the padding takes a whole second block.
bool TDigestTiger::SelfTest()
{
    // Published Tiger test values; both inputs are exactly one block long.
    return RunSelfTest<TDigestTiger>("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-",
                                     "f71c8583902afb879edfe610f82c0d4786a3a534504486b5",
                                     "Tiger - A Fast New Hash Function, by Ross Anderson and Eli Biham",
                                     "8a866829040a410c729ad23f5ada711603b3cdd357e4c15e");
}
