// MD4 (RFC 1320): the block function and the final block.
#include "DigestMD4.h"

using namespace bytes;

// Selection without a complement: where x has a 1 bit this yields y's bit (y ^ z ^ z), elsewhere
// z's bit.
#define MD4_F(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))
#define MD4_H(x, y, z) ((x) ^ (y) ^ (z))
// The message word and constant are added before the function, which waits for b.
#define MD4_STEP(f, a, b, c, d, k, t, s)                                                                               \
    a += X[k] + (t);                                                                                                   \
    a = Rotl32(a + f(b, c, d), s)
// Majority as the sum of its two disjoint parts, the first without b.
#define MD4_STEP_G(a, b, c, d, k, t, s)                                                                                \
    a += X[k] + (t) + ((c) & (d));                                                                                     \
    a = Rotl32(a + ((b) & ((c) ^ (d))), s)

// Compresses Count consecutive 64-byte blocks: each block's sixteen little-endian words go into X,
// three rounds of sixteen steps run on a copy of the state, and the result is added back into
// State.
void TDigestMD4::PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    constexpr std::uint32_t k2 = 0x5A827999; // sqrt(2) * 2^30
    constexpr std::uint32_t k3 = 0x6ED9EBA1; // sqrt(3) * 2^30
    std::uint32_t X[16];
    for (; Count != 0; --Count, Blocks += 64) {
        for (int i = 0; i < 16; ++i)
            X[i] = LoadLE32(Blocks + 4 * i);
        std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3];

        // Round 1 takes the words in order with rotations 3, 7, 11 and 19 and no constant.
        for (int i = 0; i < 16; i += 4) {
            MD4_STEP(MD4_F, a, b, c, d, i + 0, 0, 3);
            MD4_STEP(MD4_F, d, a, b, c, i + 1, 0, 7);
            MD4_STEP(MD4_F, c, d, a, b, i + 2, 0, 11);
            MD4_STEP(MD4_F, b, c, d, a, i + 3, 0, 19);
        }
        // Round 2 takes the words by column: pass i = 1 uses words 1, 5, 9 and 13.
        for (int i = 0; i < 4; ++i) {
            MD4_STEP_G(a, b, c, d, i + 0, k2, 3);
            MD4_STEP_G(d, a, b, c, i + 4, k2, 5);
            MD4_STEP_G(c, d, a, b, i + 8, k2, 9);
            MD4_STEP_G(b, c, d, a, i + 12, k2, 13);
        }
        // Round 3 visits 0, 8, 4, 12, then 2, 10, 6, 14, then 1, 9, 5, 13; order3 swaps the middle
        // two so that word 2 comes before word 1.
        static constexpr int order3[4] = {0, 2, 1, 3};
        for (int j = 0; j < 4; ++j) {
            const int i = order3[j];
            MD4_STEP(MD4_H, a, b, c, d, i + 0, k3, 3);
            MD4_STEP(MD4_H, d, a, b, c, i + 8, k3, 9);
            MD4_STEP(MD4_H, c, d, a, b, i + 4, k3, 11);
            MD4_STEP(MD4_H, b, c, d, a, i + 12, k3, 15);
        }

        // The block's result is added to the incoming chaining value, modulo 2^32.
        State[0] += a;
        State[1] += b;
        State[2] += c;
        State[3] += d;
    }
}

void TDigestMD4::Init()
{
    Start(MDInitialValue);
}

void TDigestMD4::Final(void* Digest)
{
    // Four little-endian words make the 16-byte digest.
    FinalMD<false>(Digest, 4);
}

bool TDigestMD4::SelfTest()
{
    // RFC 1320, appendix A.5.
    return RunSelfTest<TDigestMD4>("abc", "a448017aaf21d8525fc10ae87aa6729d", "abcdefghijklmnopqrstuvwxyz",
                                   "d79e1c308aa5bbcdeea8ed63df412da9");
}
