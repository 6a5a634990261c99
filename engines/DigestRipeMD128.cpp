#include "DigestRipeMD128.h"

using namespace bytes;

TDigestRipeMD128::TBlockFunction TDigestRipeMD128::BlockFunction = &TDigestRipeMD128::PortableBlocks;

// The four boolean functions, in forms equal to the published ones.
#define F1(x, y, z) ((x) ^ (y) ^ (z))
#define F2(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))
#define F3(x, y, z) (((x) | ~(y)) ^ (z))
#define F4(x, y, z) ((((x) ^ (y)) & (z)) ^ (y))
#define R128_STEP(f, a, b, c, d, x, k, s) a = Rotl32(a + f(b, c, d) + (x) + (k), s)

void TDigestRipeMD128::PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    // Message-word selections, rotation amounts and constants of the published algorithm.
    std::uint32_t X[16];
    for (; Count != 0; --Count, Blocks += 64) {
        for (int i = 0; i < 16; ++i) X[i] = LoadLE32(Blocks + 4 * i);
        std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
        std::uint32_t ar = a, br = b, cr = c, dr = d;

        // left line
        R128_STEP(F1, a, b, c, d, X[0], 0, 11);
        R128_STEP(F1, d, a, b, c, X[1], 0, 14);
        R128_STEP(F1, c, d, a, b, X[2], 0, 15);
        R128_STEP(F1, b, c, d, a, X[3], 0, 12);
        R128_STEP(F1, a, b, c, d, X[4], 0, 5);
        R128_STEP(F1, d, a, b, c, X[5], 0, 8);
        R128_STEP(F1, c, d, a, b, X[6], 0, 7);
        R128_STEP(F1, b, c, d, a, X[7], 0, 9);
        R128_STEP(F1, a, b, c, d, X[8], 0, 11);
        R128_STEP(F1, d, a, b, c, X[9], 0, 13);
        R128_STEP(F1, c, d, a, b, X[10], 0, 14);
        R128_STEP(F1, b, c, d, a, X[11], 0, 15);
        R128_STEP(F1, a, b, c, d, X[12], 0, 6);
        R128_STEP(F1, d, a, b, c, X[13], 0, 7);
        R128_STEP(F1, c, d, a, b, X[14], 0, 9);
        R128_STEP(F1, b, c, d, a, X[15], 0, 8);
        R128_STEP(F2, a, b, c, d, X[7], 0x5A827999, 7);
        R128_STEP(F2, d, a, b, c, X[4], 0x5A827999, 6);
        R128_STEP(F2, c, d, a, b, X[13], 0x5A827999, 8);
        R128_STEP(F2, b, c, d, a, X[1], 0x5A827999, 13);
        R128_STEP(F2, a, b, c, d, X[10], 0x5A827999, 11);
        R128_STEP(F2, d, a, b, c, X[6], 0x5A827999, 9);
        R128_STEP(F2, c, d, a, b, X[15], 0x5A827999, 7);
        R128_STEP(F2, b, c, d, a, X[3], 0x5A827999, 15);
        R128_STEP(F2, a, b, c, d, X[12], 0x5A827999, 7);
        R128_STEP(F2, d, a, b, c, X[0], 0x5A827999, 12);
        R128_STEP(F2, c, d, a, b, X[9], 0x5A827999, 15);
        R128_STEP(F2, b, c, d, a, X[5], 0x5A827999, 9);
        R128_STEP(F2, a, b, c, d, X[2], 0x5A827999, 11);
        R128_STEP(F2, d, a, b, c, X[14], 0x5A827999, 7);
        R128_STEP(F2, c, d, a, b, X[11], 0x5A827999, 13);
        R128_STEP(F2, b, c, d, a, X[8], 0x5A827999, 12);
        R128_STEP(F3, a, b, c, d, X[3], 0x6ED9EBA1, 11);
        R128_STEP(F3, d, a, b, c, X[10], 0x6ED9EBA1, 13);
        R128_STEP(F3, c, d, a, b, X[14], 0x6ED9EBA1, 6);
        R128_STEP(F3, b, c, d, a, X[4], 0x6ED9EBA1, 7);
        R128_STEP(F3, a, b, c, d, X[9], 0x6ED9EBA1, 14);
        R128_STEP(F3, d, a, b, c, X[15], 0x6ED9EBA1, 9);
        R128_STEP(F3, c, d, a, b, X[8], 0x6ED9EBA1, 13);
        R128_STEP(F3, b, c, d, a, X[1], 0x6ED9EBA1, 15);
        R128_STEP(F3, a, b, c, d, X[2], 0x6ED9EBA1, 14);
        R128_STEP(F3, d, a, b, c, X[7], 0x6ED9EBA1, 8);
        R128_STEP(F3, c, d, a, b, X[0], 0x6ED9EBA1, 13);
        R128_STEP(F3, b, c, d, a, X[6], 0x6ED9EBA1, 6);
        R128_STEP(F3, a, b, c, d, X[13], 0x6ED9EBA1, 5);
        R128_STEP(F3, d, a, b, c, X[11], 0x6ED9EBA1, 12);
        R128_STEP(F3, c, d, a, b, X[5], 0x6ED9EBA1, 7);
        R128_STEP(F3, b, c, d, a, X[12], 0x6ED9EBA1, 5);
        R128_STEP(F4, a, b, c, d, X[1], 0x8F1BBCDC, 11);
        R128_STEP(F4, d, a, b, c, X[9], 0x8F1BBCDC, 12);
        R128_STEP(F4, c, d, a, b, X[11], 0x8F1BBCDC, 14);
        R128_STEP(F4, b, c, d, a, X[10], 0x8F1BBCDC, 15);
        R128_STEP(F4, a, b, c, d, X[0], 0x8F1BBCDC, 14);
        R128_STEP(F4, d, a, b, c, X[8], 0x8F1BBCDC, 15);
        R128_STEP(F4, c, d, a, b, X[12], 0x8F1BBCDC, 9);
        R128_STEP(F4, b, c, d, a, X[4], 0x8F1BBCDC, 8);
        R128_STEP(F4, a, b, c, d, X[13], 0x8F1BBCDC, 9);
        R128_STEP(F4, d, a, b, c, X[3], 0x8F1BBCDC, 14);
        R128_STEP(F4, c, d, a, b, X[7], 0x8F1BBCDC, 5);
        R128_STEP(F4, b, c, d, a, X[15], 0x8F1BBCDC, 6);
        R128_STEP(F4, a, b, c, d, X[14], 0x8F1BBCDC, 8);
        R128_STEP(F4, d, a, b, c, X[5], 0x8F1BBCDC, 6);
        R128_STEP(F4, c, d, a, b, X[6], 0x8F1BBCDC, 5);
        R128_STEP(F4, b, c, d, a, X[2], 0x8F1BBCDC, 12);
        // right line
        R128_STEP(F4, ar, br, cr, dr, X[5], 0x50A28BE6, 8);
        R128_STEP(F4, dr, ar, br, cr, X[14], 0x50A28BE6, 9);
        R128_STEP(F4, cr, dr, ar, br, X[7], 0x50A28BE6, 9);
        R128_STEP(F4, br, cr, dr, ar, X[0], 0x50A28BE6, 11);
        R128_STEP(F4, ar, br, cr, dr, X[9], 0x50A28BE6, 13);
        R128_STEP(F4, dr, ar, br, cr, X[2], 0x50A28BE6, 15);
        R128_STEP(F4, cr, dr, ar, br, X[11], 0x50A28BE6, 15);
        R128_STEP(F4, br, cr, dr, ar, X[4], 0x50A28BE6, 5);
        R128_STEP(F4, ar, br, cr, dr, X[13], 0x50A28BE6, 7);
        R128_STEP(F4, dr, ar, br, cr, X[6], 0x50A28BE6, 7);
        R128_STEP(F4, cr, dr, ar, br, X[15], 0x50A28BE6, 8);
        R128_STEP(F4, br, cr, dr, ar, X[8], 0x50A28BE6, 11);
        R128_STEP(F4, ar, br, cr, dr, X[1], 0x50A28BE6, 14);
        R128_STEP(F4, dr, ar, br, cr, X[10], 0x50A28BE6, 14);
        R128_STEP(F4, cr, dr, ar, br, X[3], 0x50A28BE6, 12);
        R128_STEP(F4, br, cr, dr, ar, X[12], 0x50A28BE6, 6);
        R128_STEP(F3, ar, br, cr, dr, X[6], 0x5C4DD124, 9);
        R128_STEP(F3, dr, ar, br, cr, X[11], 0x5C4DD124, 13);
        R128_STEP(F3, cr, dr, ar, br, X[3], 0x5C4DD124, 15);
        R128_STEP(F3, br, cr, dr, ar, X[7], 0x5C4DD124, 7);
        R128_STEP(F3, ar, br, cr, dr, X[0], 0x5C4DD124, 12);
        R128_STEP(F3, dr, ar, br, cr, X[13], 0x5C4DD124, 8);
        R128_STEP(F3, cr, dr, ar, br, X[5], 0x5C4DD124, 9);
        R128_STEP(F3, br, cr, dr, ar, X[10], 0x5C4DD124, 11);
        R128_STEP(F3, ar, br, cr, dr, X[14], 0x5C4DD124, 7);
        R128_STEP(F3, dr, ar, br, cr, X[15], 0x5C4DD124, 7);
        R128_STEP(F3, cr, dr, ar, br, X[8], 0x5C4DD124, 12);
        R128_STEP(F3, br, cr, dr, ar, X[12], 0x5C4DD124, 7);
        R128_STEP(F3, ar, br, cr, dr, X[4], 0x5C4DD124, 6);
        R128_STEP(F3, dr, ar, br, cr, X[9], 0x5C4DD124, 15);
        R128_STEP(F3, cr, dr, ar, br, X[1], 0x5C4DD124, 13);
        R128_STEP(F3, br, cr, dr, ar, X[2], 0x5C4DD124, 11);
        R128_STEP(F2, ar, br, cr, dr, X[15], 0x6D703EF3, 9);
        R128_STEP(F2, dr, ar, br, cr, X[5], 0x6D703EF3, 7);
        R128_STEP(F2, cr, dr, ar, br, X[1], 0x6D703EF3, 15);
        R128_STEP(F2, br, cr, dr, ar, X[3], 0x6D703EF3, 11);
        R128_STEP(F2, ar, br, cr, dr, X[7], 0x6D703EF3, 8);
        R128_STEP(F2, dr, ar, br, cr, X[14], 0x6D703EF3, 6);
        R128_STEP(F2, cr, dr, ar, br, X[6], 0x6D703EF3, 6);
        R128_STEP(F2, br, cr, dr, ar, X[9], 0x6D703EF3, 14);
        R128_STEP(F2, ar, br, cr, dr, X[11], 0x6D703EF3, 12);
        R128_STEP(F2, dr, ar, br, cr, X[8], 0x6D703EF3, 13);
        R128_STEP(F2, cr, dr, ar, br, X[12], 0x6D703EF3, 5);
        R128_STEP(F2, br, cr, dr, ar, X[2], 0x6D703EF3, 14);
        R128_STEP(F2, ar, br, cr, dr, X[10], 0x6D703EF3, 13);
        R128_STEP(F2, dr, ar, br, cr, X[0], 0x6D703EF3, 13);
        R128_STEP(F2, cr, dr, ar, br, X[4], 0x6D703EF3, 7);
        R128_STEP(F2, br, cr, dr, ar, X[13], 0x6D703EF3, 5);
        R128_STEP(F1, ar, br, cr, dr, X[8], 0, 15);
        R128_STEP(F1, dr, ar, br, cr, X[6], 0, 5);
        R128_STEP(F1, cr, dr, ar, br, X[4], 0, 8);
        R128_STEP(F1, br, cr, dr, ar, X[1], 0, 11);
        R128_STEP(F1, ar, br, cr, dr, X[3], 0, 14);
        R128_STEP(F1, dr, ar, br, cr, X[11], 0, 14);
        R128_STEP(F1, cr, dr, ar, br, X[15], 0, 6);
        R128_STEP(F1, br, cr, dr, ar, X[0], 0, 14);
        R128_STEP(F1, ar, br, cr, dr, X[5], 0, 6);
        R128_STEP(F1, dr, ar, br, cr, X[12], 0, 9);
        R128_STEP(F1, cr, dr, ar, br, X[2], 0, 12);
        R128_STEP(F1, br, cr, dr, ar, X[13], 0, 9);
        R128_STEP(F1, ar, br, cr, dr, X[9], 0, 12);
        R128_STEP(F1, dr, ar, br, cr, X[7], 0, 5);
        R128_STEP(F1, cr, dr, ar, br, X[10], 0, 15);
        R128_STEP(F1, br, cr, dr, ar, X[14], 0, 8);

        const std::uint32_t t = State[1] + c + dr;
        State[1] = State[2] + d + ar;
        State[2] = State[3] + a + br;
        State[3] = State[0] + b + cr;
        State[0] = t;
    }
}

void TDigestRipeMD128::Init()
{
    Start(MDInitialValue);
}

void TDigestRipeMD128::Final(void* Digest)
{
    FinalMD<false>(Digest, 4);
}

bool TDigestRipeMD128::SelfTest()
{
    // Published RIPEMD-128 test values.
    return RunSelfTest<TDigestRipeMD128>("a", "86be7afa339d0fc7cfc785e72f578d33",
                                         "abcdefghijklmnopqrstuvwxyz", "fd2aa607f71dc8f510714922b371834e");
}
