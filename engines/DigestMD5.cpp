// MD5 (RFC 1321): the block function and the final block.
#include "DigestMD5.h"

using namespace bytes;

// The four functions in forms equal to RFC 1321's. The message word and constant are added
// first and, in G, the term without b is added separately, so that only the last operations
// wait for b, the previous step's result.
#define MD5_F(x, y, z) ((((y) ^ (z)) & (x)) ^ (z))
// Parity: a result bit is set when an odd number of the x, y, z bits are set, e.g. 1, 1, 0 gives
// 0.
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
// Flips y's bit where x is 1 or z is 0 and keeps it otherwise; unlike F, G and H it uses a
// complement of z.
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Adds the message word X[k] and the constant to a, then f of the other three, rotates left by s
// and adds b. The result stays in a, so callers rename the registers from step to step instead of
// moving values.
#define MD5_STEP(f, a, b, c, d, k, t, s)                                                                               \
    a += X[k] + (t);                                                                                                   \
    a += f(b, c, d);                                                                                                   \
    a = Rotl32(a, s) + b
// G is (b & d) | (c & ~d). The two terms never share a set bit, since one needs d's bit at 1 and
// the other at 0, so their OR equals their sum and c & ~d can be added before b.
#define MD5_STEP_G(a, b, c, d, k, t, s)                                                                                \
    a += X[k] + (t) + (c & ~d);                                                                                        \
    a += b & d;                                                                                                        \
    a = Rotl32(a, s) + b

// Folds Count consecutive 64-byte blocks into State in order, each block starting from the State
// the previous one left; a Count of zero returns at once.
void TDigestMD5::PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    std::uint32_t X[16];
    for (; Count != 0; --Count, Blocks += 64) {
        // Words are read little-endian: bytes 01 02 03 04 give 0x04030201.
        for (int i = 0; i < 16; ++i)
            X[i] = LoadLE32(Blocks + 4 * i);
        // State changes only by the additions after the 64 steps, so the block's incoming value is
        // still there to be added back.
        std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3];

        // Additive constants: floor(abs(sin(i + 1)) * 2^32), RFC 1321 section 3.4.
        MD5_STEP(MD5_F, a, b, c, d, 0, 0xd76aa478, 7);
        // The names shift one place per step, so a, d, c, b are written in turn, and after four
        // steps every register is back in its first role.
        MD5_STEP(MD5_F, d, a, b, c, 1, 0xe8c7b756, 12);
        MD5_STEP(MD5_F, c, d, a, b, 2, 0x242070db, 17);
        MD5_STEP(MD5_F, b, c, d, a, 3, 0xc1bdceee, 22);
        MD5_STEP(MD5_F, a, b, c, d, 4, 0xf57c0faf, 7);
        MD5_STEP(MD5_F, d, a, b, c, 5, 0x4787c62a, 12);
        MD5_STEP(MD5_F, c, d, a, b, 6, 0xa8304613, 17);
        MD5_STEP(MD5_F, b, c, d, a, 7, 0xfd469501, 22);
        MD5_STEP(MD5_F, a, b, c, d, 8, 0x698098d8, 7);
        MD5_STEP(MD5_F, d, a, b, c, 9, 0x8b44f7af, 12);
        MD5_STEP(MD5_F, c, d, a, b, 10, 0xffff5bb1, 17);
        MD5_STEP(MD5_F, b, c, d, a, 11, 0x895cd7be, 22);
        MD5_STEP(MD5_F, a, b, c, d, 12, 0x6b901122, 7);
        MD5_STEP(MD5_F, d, a, b, c, 13, 0xfd987193, 12);
        MD5_STEP(MD5_F, c, d, a, b, 14, 0xa679438e, 17);
        MD5_STEP(MD5_F, b, c, d, a, 15, 0x49b40821, 22);

        // Round 2 reads word (1 + 5i) mod 16 at step i: 1, 6, 11, 0, 5, and so on.
        MD5_STEP_G(a, b, c, d, 1, 0xf61e2562, 5);
        MD5_STEP_G(d, a, b, c, 6, 0xc040b340, 9);
        MD5_STEP_G(c, d, a, b, 11, 0x265e5a51, 14);
        MD5_STEP_G(b, c, d, a, 0, 0xe9b6c7aa, 20);
        MD5_STEP_G(a, b, c, d, 5, 0xd62f105d, 5);
        MD5_STEP_G(d, a, b, c, 10, 0x02441453, 9);
        MD5_STEP_G(c, d, a, b, 15, 0xd8a1e681, 14);
        MD5_STEP_G(b, c, d, a, 4, 0xe7d3fbc8, 20);
        MD5_STEP_G(a, b, c, d, 9, 0x21e1cde6, 5);
        MD5_STEP_G(d, a, b, c, 14, 0xc33707d6, 9);
        MD5_STEP_G(c, d, a, b, 3, 0xf4d50d87, 14);
        MD5_STEP_G(b, c, d, a, 8, 0x455a14ed, 20);
        MD5_STEP_G(a, b, c, d, 13, 0xa9e3e905, 5);
        MD5_STEP_G(d, a, b, c, 2, 0xfcefa3f8, 9);
        MD5_STEP_G(c, d, a, b, 7, 0x676f02d9, 14);
        MD5_STEP_G(b, c, d, a, 12, 0x8d2a4c8a, 20);

        // Round 3 reads word (5 + 3i) mod 16: 5, 8, 11, 14, 1, and so on.
        MD5_STEP(MD5_H, a, b, c, d, 5, 0xfffa3942, 4);
        MD5_STEP(MD5_H, d, a, b, c, 8, 0x8771f681, 11);
        MD5_STEP(MD5_H, c, d, a, b, 11, 0x6d9d6122, 16);
        MD5_STEP(MD5_H, b, c, d, a, 14, 0xfde5380c, 23);
        MD5_STEP(MD5_H, a, b, c, d, 1, 0xa4beea44, 4);
        MD5_STEP(MD5_H, d, a, b, c, 4, 0x4bdecfa9, 11);
        MD5_STEP(MD5_H, c, d, a, b, 7, 0xf6bb4b60, 16);
        MD5_STEP(MD5_H, b, c, d, a, 10, 0xbebfbc70, 23);
        MD5_STEP(MD5_H, a, b, c, d, 13, 0x289b7ec6, 4);
        MD5_STEP(MD5_H, d, a, b, c, 0, 0xeaa127fa, 11);
        MD5_STEP(MD5_H, c, d, a, b, 3, 0xd4ef3085, 16);
        MD5_STEP(MD5_H, b, c, d, a, 6, 0x04881d05, 23);
        MD5_STEP(MD5_H, a, b, c, d, 9, 0xd9d4d039, 4);
        MD5_STEP(MD5_H, d, a, b, c, 12, 0xe6db99e5, 11);
        MD5_STEP(MD5_H, c, d, a, b, 15, 0x1fa27cf8, 16);
        MD5_STEP(MD5_H, b, c, d, a, 2, 0xc4ac5665, 23);

        // Round 4 reads word 7i mod 16: 0, 7, 14, 5, 12, and so on.
        MD5_STEP(MD5_I, a, b, c, d, 0, 0xf4292244, 6);
        MD5_STEP(MD5_I, d, a, b, c, 7, 0x432aff97, 10);
        MD5_STEP(MD5_I, c, d, a, b, 14, 0xab9423a7, 15);
        MD5_STEP(MD5_I, b, c, d, a, 5, 0xfc93a039, 21);
        MD5_STEP(MD5_I, a, b, c, d, 12, 0x655b59c3, 6);
        MD5_STEP(MD5_I, d, a, b, c, 3, 0x8f0ccc92, 10);
        MD5_STEP(MD5_I, c, d, a, b, 10, 0xffeff47d, 15);
        MD5_STEP(MD5_I, b, c, d, a, 1, 0x85845dd1, 21);
        MD5_STEP(MD5_I, a, b, c, d, 8, 0x6fa87e4f, 6);
        MD5_STEP(MD5_I, d, a, b, c, 15, 0xfe2ce6e0, 10);
        MD5_STEP(MD5_I, c, d, a, b, 6, 0xa3014314, 15);
        MD5_STEP(MD5_I, b, c, d, a, 13, 0x4e0811a1, 21);
        MD5_STEP(MD5_I, a, b, c, d, 4, 0xf7537e82, 6);
        MD5_STEP(MD5_I, d, a, b, c, 11, 0xbd3af235, 10);
        MD5_STEP(MD5_I, c, d, a, b, 2, 0x2ad7d2bb, 15);
        MD5_STEP(MD5_I, b, c, d, a, 9, 0xeb86d391, 21);

        // Addition is modulo 2^32, so any carry out of the top bit is dropped.
        State[0] += a;
        State[1] += b;
        State[2] += c;
        State[3] += d;
    }
}

void TDigestMD5::Init()
{
    // MDInitialValue is the same table the SHA-1 and RIPEMD engines here start from.
    Start(MDInitialValue);
}

void TDigestMD5::Final(void* Digest)
{
    // Writes four state words, the 16 bytes of the 128-bit digest; SHA-1 passes true as the
    // template argument, MD5 false.
    FinalMD<false>(Digest, 4);
}

bool TDigestMD5::SelfTest()
{
    // RFC 1321, appendix A.5.
    return RunSelfTest<TDigestMD5>("abc", "900150983cd24fb0d6963f7d28e17f72", "abcdefghijklmnopqrstuvwxyz",
                                   "c3fcd3d76192e4007dfb496cca67e13b");
}
