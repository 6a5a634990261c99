// SHA-1 (FIPS 180-4): the portable block function and the final block.
#include "DigestSHA1.h"

using namespace bytes;

// W[t] for t >= 16 over a rolling 16-word window.
#define SHA1_W(t) (W[(t)&15] = Rotl32(W[((t) + 13) & 15] ^ W[((t) + 8) & 15] ^ W[((t) + 2) & 15] ^ W[(t)&15], 1))
// Choose: each bit comes from c where b's bit is 1 and from d where it is 0, the same form as
// MD5_F.
#define SHA1_CH(b, c, d) ((((c) ^ (d)) & (b)) ^ (d))
#define SHA1_PARITY(b, c, d) ((b) ^ (c) ^ (d))
// Majority: a bit is set when at least two of b, c, d have it, e.g. 1, 0, 1 gives 0 | (1 & 1) = 1.
#define SHA1_MAJ(b, c, d) (((b) & (c)) | (((b) | (c)) & (d)))
// Adds into e and rotates b by 30 instead of shifting five registers; callers rename the registers
// instead.
#define SHA1_STEP(f, k, a, b, c, d, e, w)                                                                              \
    e += Rotl32(a, 5) + f(b, c, d) + (k) + (w);                                                                        \
    b = Rotl32(b, 30)
// Five steps with the names shifted once per step bring every register back to its role, so the
// loops can repeat the group.
#define SHA1_FIVE(f, k, t, wexpr)                                                                                      \
    SHA1_STEP(f, k, a, b, c, d, e, wexpr(t));                                                                          \
    SHA1_STEP(f, k, e, a, b, c, d, wexpr((t) + 1));                                                                    \
    SHA1_STEP(f, k, d, e, a, b, c, wexpr((t) + 2));                                                                    \
    SHA1_STEP(f, k, c, d, e, a, b, wexpr((t) + 3));                                                                    \
    SHA1_STEP(f, k, b, c, d, e, a, wexpr((t) + 4))
#define SHA1_W0(t) W[t]

void TDigestSHA1::PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    // FIPS 180-4 section 4.2.1.
    constexpr std::uint32_t k0 = 0x5A827999, k1 = 0x6ED9EBA1, k2 = 0x8F1BBCDC, k3 = 0xCA62C1D6;
    // W is a 16-word ring. SHA1_W(t) reads words t-3, t-8, t-14 and t-16 as slots (t+13)&15,
    // (t+8)&15, (t+2)&15 and t&15, then overwrites slot t&15; for t = 16 it reads W[13], W[8],
    // W[2] and W[0].
    std::uint32_t W[16];
    for (; Count != 0; --Count, Blocks += 64) {
        for (int i = 0; i < 16; ++i)
            W[i] = LoadBE32(Blocks + 4 * i);
        std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3], e = State[4];

        SHA1_FIVE(SHA1_CH, k0, 0, SHA1_W0);
        SHA1_FIVE(SHA1_CH, k0, 5, SHA1_W0);
        SHA1_FIVE(SHA1_CH, k0, 10, SHA1_W0);
        // Step 15 takes the last unexpanded word and steps 16 to 19 need expansion, so this group
        // of five is written out by hand.
        SHA1_STEP(SHA1_CH, k0, a, b, c, d, e, W[15]);
        SHA1_STEP(SHA1_CH, k0, e, a, b, c, d, SHA1_W(16));
        SHA1_STEP(SHA1_CH, k0, d, e, a, b, c, SHA1_W(17));
        SHA1_STEP(SHA1_CH, k0, c, d, e, a, b, SHA1_W(18));
        SHA1_STEP(SHA1_CH, k0, b, c, d, e, a, SHA1_W(19));
        for (int t = 20; t < 40; t += 5) {
            SHA1_FIVE(SHA1_PARITY, k1, t, SHA1_W);
        }
        for (int t = 40; t < 60; t += 5) {
            SHA1_FIVE(SHA1_MAJ, k2, t, SHA1_W);
        }
        for (int t = 60; t < 80; t += 5) {
            SHA1_FIVE(SHA1_PARITY, k3, t, SHA1_W);
        }

        State[0] += a;
        State[1] += b;
        State[2] += c;
        State[3] += d;
        State[4] += e;
    }
}

void TDigestSHA1::Init()
{
    Start(MDInitialValue);
}

void TDigestSHA1::Final(void* Digest)
{
    // Five state words, 20 bytes for the 160-bit digest.
    FinalMD<true>(Digest, 5);
}

bool TDigestSHA1::SelfTest()
{
    // FIPS 180 examples.
    return RunSelfTest<TDigestSHA1>("abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
                                    "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                    "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}
