#include "DigestRipeMD160.h"

using namespace bytes;

TDigestRipeMD160::TBlockFunction TDigestRipeMD160::BlockFunction = &TDigestRipeMD160::PortableBlocks;

// The five boolean functions, in forms equal to the published ones.
#define F1(x, y, z) ((x) ^ (y) ^ (z))
#define F2(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))
#define F3(x, y, z) (((x) | ~(y)) ^ (z))
#define F4(x, y, z) ((((x) ^ (y)) & (z)) ^ (y))
#define F5(x, y, z) ((x) ^ ((y) | ~(z)))
#define R160_STEP(f, a, b, c, d, e, x, k, s) \
    a = Rotl32(a + f(b, c, d) + (x) + (k), s) + e; \
    c = Rotl32(c, 10)

void TDigestRipeMD160::PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    // Message-word selections, rotation amounts and constants of the published algorithm.
    std::uint32_t X[16];
    for (; Count != 0; --Count, Blocks += 64) {
        for (int i = 0; i < 16; ++i) X[i] = LoadLE32(Blocks + 4 * i);
        std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3], e = State[4];
        std::uint32_t ar = a, br = b, cr = c, dr = d, er = e;

        // left line
        R160_STEP(F1, a, b, c, d, e, X[0], 0, 11);
        R160_STEP(F1, e, a, b, c, d, X[1], 0, 14);
        R160_STEP(F1, d, e, a, b, c, X[2], 0, 15);
        R160_STEP(F1, c, d, e, a, b, X[3], 0, 12);
        R160_STEP(F1, b, c, d, e, a, X[4], 0, 5);
        R160_STEP(F1, a, b, c, d, e, X[5], 0, 8);
        R160_STEP(F1, e, a, b, c, d, X[6], 0, 7);
        R160_STEP(F1, d, e, a, b, c, X[7], 0, 9);
        R160_STEP(F1, c, d, e, a, b, X[8], 0, 11);
        R160_STEP(F1, b, c, d, e, a, X[9], 0, 13);
        R160_STEP(F1, a, b, c, d, e, X[10], 0, 14);
        R160_STEP(F1, e, a, b, c, d, X[11], 0, 15);
        R160_STEP(F1, d, e, a, b, c, X[12], 0, 6);
        R160_STEP(F1, c, d, e, a, b, X[13], 0, 7);
        R160_STEP(F1, b, c, d, e, a, X[14], 0, 9);
        R160_STEP(F1, a, b, c, d, e, X[15], 0, 8);
        R160_STEP(F2, e, a, b, c, d, X[7], 0x5A827999, 7);
        R160_STEP(F2, d, e, a, b, c, X[4], 0x5A827999, 6);
        R160_STEP(F2, c, d, e, a, b, X[13], 0x5A827999, 8);
        R160_STEP(F2, b, c, d, e, a, X[1], 0x5A827999, 13);
        R160_STEP(F2, a, b, c, d, e, X[10], 0x5A827999, 11);
        R160_STEP(F2, e, a, b, c, d, X[6], 0x5A827999, 9);
        R160_STEP(F2, d, e, a, b, c, X[15], 0x5A827999, 7);
        R160_STEP(F2, c, d, e, a, b, X[3], 0x5A827999, 15);
        R160_STEP(F2, b, c, d, e, a, X[12], 0x5A827999, 7);
        R160_STEP(F2, a, b, c, d, e, X[0], 0x5A827999, 12);
        R160_STEP(F2, e, a, b, c, d, X[9], 0x5A827999, 15);
        R160_STEP(F2, d, e, a, b, c, X[5], 0x5A827999, 9);
        R160_STEP(F2, c, d, e, a, b, X[2], 0x5A827999, 11);
        R160_STEP(F2, b, c, d, e, a, X[14], 0x5A827999, 7);
        R160_STEP(F2, a, b, c, d, e, X[11], 0x5A827999, 13);
        R160_STEP(F2, e, a, b, c, d, X[8], 0x5A827999, 12);
        R160_STEP(F3, d, e, a, b, c, X[3], 0x6ED9EBA1, 11);
        R160_STEP(F3, c, d, e, a, b, X[10], 0x6ED9EBA1, 13);
        R160_STEP(F3, b, c, d, e, a, X[14], 0x6ED9EBA1, 6);
        R160_STEP(F3, a, b, c, d, e, X[4], 0x6ED9EBA1, 7);
        R160_STEP(F3, e, a, b, c, d, X[9], 0x6ED9EBA1, 14);
        R160_STEP(F3, d, e, a, b, c, X[15], 0x6ED9EBA1, 9);
        R160_STEP(F3, c, d, e, a, b, X[8], 0x6ED9EBA1, 13);
        R160_STEP(F3, b, c, d, e, a, X[1], 0x6ED9EBA1, 15);
        R160_STEP(F3, a, b, c, d, e, X[2], 0x6ED9EBA1, 14);
        R160_STEP(F3, e, a, b, c, d, X[7], 0x6ED9EBA1, 8);
        R160_STEP(F3, d, e, a, b, c, X[0], 0x6ED9EBA1, 13);
        R160_STEP(F3, c, d, e, a, b, X[6], 0x6ED9EBA1, 6);
        R160_STEP(F3, b, c, d, e, a, X[13], 0x6ED9EBA1, 5);
        R160_STEP(F3, a, b, c, d, e, X[11], 0x6ED9EBA1, 12);
        R160_STEP(F3, e, a, b, c, d, X[5], 0x6ED9EBA1, 7);
        R160_STEP(F3, d, e, a, b, c, X[12], 0x6ED9EBA1, 5);
        R160_STEP(F4, c, d, e, a, b, X[1], 0x8F1BBCDC, 11);
        R160_STEP(F4, b, c, d, e, a, X[9], 0x8F1BBCDC, 12);
        R160_STEP(F4, a, b, c, d, e, X[11], 0x8F1BBCDC, 14);
        R160_STEP(F4, e, a, b, c, d, X[10], 0x8F1BBCDC, 15);
        R160_STEP(F4, d, e, a, b, c, X[0], 0x8F1BBCDC, 14);
        R160_STEP(F4, c, d, e, a, b, X[8], 0x8F1BBCDC, 15);
        R160_STEP(F4, b, c, d, e, a, X[12], 0x8F1BBCDC, 9);
        R160_STEP(F4, a, b, c, d, e, X[4], 0x8F1BBCDC, 8);
        R160_STEP(F4, e, a, b, c, d, X[13], 0x8F1BBCDC, 9);
        R160_STEP(F4, d, e, a, b, c, X[3], 0x8F1BBCDC, 14);
        R160_STEP(F4, c, d, e, a, b, X[7], 0x8F1BBCDC, 5);
        R160_STEP(F4, b, c, d, e, a, X[15], 0x8F1BBCDC, 6);
        R160_STEP(F4, a, b, c, d, e, X[14], 0x8F1BBCDC, 8);
        R160_STEP(F4, e, a, b, c, d, X[5], 0x8F1BBCDC, 6);
        R160_STEP(F4, d, e, a, b, c, X[6], 0x8F1BBCDC, 5);
        R160_STEP(F4, c, d, e, a, b, X[2], 0x8F1BBCDC, 12);
        R160_STEP(F5, b, c, d, e, a, X[4], 0xA953FD4E, 9);
        R160_STEP(F5, a, b, c, d, e, X[0], 0xA953FD4E, 15);
        R160_STEP(F5, e, a, b, c, d, X[5], 0xA953FD4E, 5);
        R160_STEP(F5, d, e, a, b, c, X[9], 0xA953FD4E, 11);
        R160_STEP(F5, c, d, e, a, b, X[7], 0xA953FD4E, 6);
        R160_STEP(F5, b, c, d, e, a, X[12], 0xA953FD4E, 8);
        R160_STEP(F5, a, b, c, d, e, X[2], 0xA953FD4E, 13);
        R160_STEP(F5, e, a, b, c, d, X[10], 0xA953FD4E, 12);
        R160_STEP(F5, d, e, a, b, c, X[14], 0xA953FD4E, 5);
        R160_STEP(F5, c, d, e, a, b, X[1], 0xA953FD4E, 12);
        R160_STEP(F5, b, c, d, e, a, X[3], 0xA953FD4E, 13);
        R160_STEP(F5, a, b, c, d, e, X[8], 0xA953FD4E, 14);
        R160_STEP(F5, e, a, b, c, d, X[11], 0xA953FD4E, 11);
        R160_STEP(F5, d, e, a, b, c, X[6], 0xA953FD4E, 8);
        R160_STEP(F5, c, d, e, a, b, X[15], 0xA953FD4E, 5);
        R160_STEP(F5, b, c, d, e, a, X[13], 0xA953FD4E, 6);
        // right line
        R160_STEP(F5, ar, br, cr, dr, er, X[5], 0x50A28BE6, 8);
        R160_STEP(F5, er, ar, br, cr, dr, X[14], 0x50A28BE6, 9);
        R160_STEP(F5, dr, er, ar, br, cr, X[7], 0x50A28BE6, 9);
        R160_STEP(F5, cr, dr, er, ar, br, X[0], 0x50A28BE6, 11);
        R160_STEP(F5, br, cr, dr, er, ar, X[9], 0x50A28BE6, 13);
        R160_STEP(F5, ar, br, cr, dr, er, X[2], 0x50A28BE6, 15);
        R160_STEP(F5, er, ar, br, cr, dr, X[11], 0x50A28BE6, 15);
        R160_STEP(F5, dr, er, ar, br, cr, X[4], 0x50A28BE6, 5);
        R160_STEP(F5, cr, dr, er, ar, br, X[13], 0x50A28BE6, 7);
        R160_STEP(F5, br, cr, dr, er, ar, X[6], 0x50A28BE6, 7);
        R160_STEP(F5, ar, br, cr, dr, er, X[15], 0x50A28BE6, 8);
        R160_STEP(F5, er, ar, br, cr, dr, X[8], 0x50A28BE6, 11);
        R160_STEP(F5, dr, er, ar, br, cr, X[1], 0x50A28BE6, 14);
        R160_STEP(F5, cr, dr, er, ar, br, X[10], 0x50A28BE6, 14);
        R160_STEP(F5, br, cr, dr, er, ar, X[3], 0x50A28BE6, 12);
        R160_STEP(F5, ar, br, cr, dr, er, X[12], 0x50A28BE6, 6);
        R160_STEP(F4, er, ar, br, cr, dr, X[6], 0x5C4DD124, 9);
        R160_STEP(F4, dr, er, ar, br, cr, X[11], 0x5C4DD124, 13);
        R160_STEP(F4, cr, dr, er, ar, br, X[3], 0x5C4DD124, 15);
        R160_STEP(F4, br, cr, dr, er, ar, X[7], 0x5C4DD124, 7);
        R160_STEP(F4, ar, br, cr, dr, er, X[0], 0x5C4DD124, 12);
        R160_STEP(F4, er, ar, br, cr, dr, X[13], 0x5C4DD124, 8);
        R160_STEP(F4, dr, er, ar, br, cr, X[5], 0x5C4DD124, 9);
        R160_STEP(F4, cr, dr, er, ar, br, X[10], 0x5C4DD124, 11);
        R160_STEP(F4, br, cr, dr, er, ar, X[14], 0x5C4DD124, 7);
        R160_STEP(F4, ar, br, cr, dr, er, X[15], 0x5C4DD124, 7);
        R160_STEP(F4, er, ar, br, cr, dr, X[8], 0x5C4DD124, 12);
        R160_STEP(F4, dr, er, ar, br, cr, X[12], 0x5C4DD124, 7);
        R160_STEP(F4, cr, dr, er, ar, br, X[4], 0x5C4DD124, 6);
        R160_STEP(F4, br, cr, dr, er, ar, X[9], 0x5C4DD124, 15);
        R160_STEP(F4, ar, br, cr, dr, er, X[1], 0x5C4DD124, 13);
        R160_STEP(F4, er, ar, br, cr, dr, X[2], 0x5C4DD124, 11);
        R160_STEP(F3, dr, er, ar, br, cr, X[15], 0x6D703EF3, 9);
        R160_STEP(F3, cr, dr, er, ar, br, X[5], 0x6D703EF3, 7);
        R160_STEP(F3, br, cr, dr, er, ar, X[1], 0x6D703EF3, 15);
        R160_STEP(F3, ar, br, cr, dr, er, X[3], 0x6D703EF3, 11);
        R160_STEP(F3, er, ar, br, cr, dr, X[7], 0x6D703EF3, 8);
        R160_STEP(F3, dr, er, ar, br, cr, X[14], 0x6D703EF3, 6);
        R160_STEP(F3, cr, dr, er, ar, br, X[6], 0x6D703EF3, 6);
        R160_STEP(F3, br, cr, dr, er, ar, X[9], 0x6D703EF3, 14);
        R160_STEP(F3, ar, br, cr, dr, er, X[11], 0x6D703EF3, 12);
        R160_STEP(F3, er, ar, br, cr, dr, X[8], 0x6D703EF3, 13);
        R160_STEP(F3, dr, er, ar, br, cr, X[12], 0x6D703EF3, 5);
        R160_STEP(F3, cr, dr, er, ar, br, X[2], 0x6D703EF3, 14);
        R160_STEP(F3, br, cr, dr, er, ar, X[10], 0x6D703EF3, 13);
        R160_STEP(F3, ar, br, cr, dr, er, X[0], 0x6D703EF3, 13);
        R160_STEP(F3, er, ar, br, cr, dr, X[4], 0x6D703EF3, 7);
        R160_STEP(F3, dr, er, ar, br, cr, X[13], 0x6D703EF3, 5);
        R160_STEP(F2, cr, dr, er, ar, br, X[8], 0x7A6D76E9, 15);
        R160_STEP(F2, br, cr, dr, er, ar, X[6], 0x7A6D76E9, 5);
        R160_STEP(F2, ar, br, cr, dr, er, X[4], 0x7A6D76E9, 8);
        R160_STEP(F2, er, ar, br, cr, dr, X[1], 0x7A6D76E9, 11);
        R160_STEP(F2, dr, er, ar, br, cr, X[3], 0x7A6D76E9, 14);
        R160_STEP(F2, cr, dr, er, ar, br, X[11], 0x7A6D76E9, 14);
        R160_STEP(F2, br, cr, dr, er, ar, X[15], 0x7A6D76E9, 6);
        R160_STEP(F2, ar, br, cr, dr, er, X[0], 0x7A6D76E9, 14);
        R160_STEP(F2, er, ar, br, cr, dr, X[5], 0x7A6D76E9, 6);
        R160_STEP(F2, dr, er, ar, br, cr, X[12], 0x7A6D76E9, 9);
        R160_STEP(F2, cr, dr, er, ar, br, X[2], 0x7A6D76E9, 12);
        R160_STEP(F2, br, cr, dr, er, ar, X[13], 0x7A6D76E9, 9);
        R160_STEP(F2, ar, br, cr, dr, er, X[9], 0x7A6D76E9, 12);
        R160_STEP(F2, er, ar, br, cr, dr, X[7], 0x7A6D76E9, 5);
        R160_STEP(F2, dr, er, ar, br, cr, X[10], 0x7A6D76E9, 15);
        R160_STEP(F2, cr, dr, er, ar, br, X[14], 0x7A6D76E9, 8);
        R160_STEP(F1, br, cr, dr, er, ar, X[12], 0, 8);
        R160_STEP(F1, ar, br, cr, dr, er, X[15], 0, 5);
        R160_STEP(F1, er, ar, br, cr, dr, X[10], 0, 12);
        R160_STEP(F1, dr, er, ar, br, cr, X[4], 0, 9);
        R160_STEP(F1, cr, dr, er, ar, br, X[1], 0, 12);
        R160_STEP(F1, br, cr, dr, er, ar, X[5], 0, 5);
        R160_STEP(F1, ar, br, cr, dr, er, X[8], 0, 14);
        R160_STEP(F1, er, ar, br, cr, dr, X[7], 0, 6);
        R160_STEP(F1, dr, er, ar, br, cr, X[6], 0, 8);
        R160_STEP(F1, cr, dr, er, ar, br, X[2], 0, 13);
        R160_STEP(F1, br, cr, dr, er, ar, X[13], 0, 6);
        R160_STEP(F1, ar, br, cr, dr, er, X[14], 0, 5);
        R160_STEP(F1, er, ar, br, cr, dr, X[0], 0, 15);
        R160_STEP(F1, dr, er, ar, br, cr, X[3], 0, 13);
        R160_STEP(F1, cr, dr, er, ar, br, X[9], 0, 11);
        R160_STEP(F1, br, cr, dr, er, ar, X[11], 0, 11);

        const std::uint32_t t = State[1] + c + dr;
        State[1] = State[2] + d + er;
        State[2] = State[3] + e + ar;
        State[3] = State[4] + a + br;
        State[4] = State[0] + b + cr;
        State[0] = t;
    }
}

void TDigestRipeMD160::Init()
{
    Start(MDInitialValue);
}

void TDigestRipeMD160::Final(void* Digest)
{
    FinalMD<false>(Digest, 5);
}

bool TDigestRipeMD160::SelfTest()
{
    // Published RIPEMD-160 test values.
    return RunSelfTest<TDigestRipeMD160>("a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe",
                                         "abcdefghijklmnopqrstuvwxyz", "f71c27109c692c1b56bbdceb5b9d2865b3708dbc");
}
