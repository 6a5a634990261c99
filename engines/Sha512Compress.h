// The SHA-512 compression function, compiled by the portable build and again, with wider
// instruction sets, by the files that use it.
#pragma once

#include "ByteOrder.h"

#include <cstddef>
#include <cstdint>

namespace sha512_detail {
// Internal linkage on purpose: each file that includes this compiles its own copy with its own
// instruction-set flags, and the linker must never swap one copy for another.
namespace {

using namespace bytes;

// First 64 bits of the fractional parts of the cube roots of the first 80 primes (FIPS 180-4 4.2.3).
constexpr std::uint64_t K[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

inline std::uint64_t Sigma0(std::uint64_t x)
{
    return Rotr64(x, 28) ^ Rotr64(x, 34) ^ Rotr64(x, 39);
}
inline std::uint64_t Sigma1(std::uint64_t x)
{
    return Rotr64(x, 14) ^ Rotr64(x, 18) ^ Rotr64(x, 41);
}
inline std::uint64_t sigma0(std::uint64_t x)
{
    return Rotr64(x, 1) ^ Rotr64(x, 8) ^ (x >> 7);
}
inline std::uint64_t sigma1(std::uint64_t x)
{
    return Rotr64(x, 19) ^ Rotr64(x, 61) ^ (x >> 6);
}

// h, the constant and the message word are summed before e is known; only Sigma1(e), Ch and
// the final adds wait for the previous round. Maj is ((a ^ b) & (b ^ c)) ^ b, whose b ^ c is the
// previous round's a ^ b.
#define SHA512_ROUND(a, b, c, d, e, f, g, h, t, w)                                                                     \
    {                                                                                                                  \
        std::uint64_t t1 = h + K[t] + (w);                                                                             \
        t1 += (((f) ^ (g)) & (e)) ^ (g);                                                                               \
        t1 += Sigma1(e);                                                                                               \
        d += t1;                                                                                                       \
        h = t1 + Sigma0(a) + ((((a) ^ (b)) & ((b) ^ (c))) ^ (b));                                                      \
    }
#define SHA512_NEXT_W(t) (W[(t)&15] += sigma1(W[((t) + 14) & 15]) + W[((t) + 9) & 15] + sigma0(W[((t) + 1) & 15]))
#define SHA512_EIGHT(t, wexpr)                                                                                         \
    SHA512_ROUND(a, b, c, d, e, f, g, h, (t), wexpr(t));                                                               \
    SHA512_ROUND(h, a, b, c, d, e, f, g, (t) + 1, wexpr((t) + 1));                                                     \
    SHA512_ROUND(g, h, a, b, c, d, e, f, (t) + 2, wexpr((t) + 2));                                                     \
    SHA512_ROUND(f, g, h, a, b, c, d, e, (t) + 3, wexpr((t) + 3));                                                     \
    SHA512_ROUND(e, f, g, h, a, b, c, d, (t) + 4, wexpr((t) + 4));                                                     \
    SHA512_ROUND(d, e, f, g, h, a, b, c, (t) + 5, wexpr((t) + 5));                                                     \
    SHA512_ROUND(c, d, e, f, g, h, a, b, (t) + 6, wexpr((t) + 6));                                                     \
    SHA512_ROUND(b, c, d, e, f, g, h, a, (t) + 7, wexpr((t) + 7))
#define SHA512_W0(t) W[t]

// The end of a block: the working variables are added into the chaining state.
inline void AddWorkingVariables(std::uint64_t* State, std::uint64_t a, std::uint64_t b, std::uint64_t c,
                                std::uint64_t d, std::uint64_t e, std::uint64_t f, std::uint64_t g, std::uint64_t h)
{
    State[0] += a;
    State[1] += b;
    State[2] += c;
    State[3] += d;
    State[4] += e;
    State[5] += f;
    State[6] += g;
    State[7] += h;
}

inline void Sha512Compress(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    std::uint64_t W[16];
    for (; Count != 0; --Count, Blocks += 128) {
        for (int i = 0; i < 16; ++i)
            W[i] = LoadBE64(Blocks + 8 * i);
        std::uint64_t a = State[0], b = State[1], c = State[2], d = State[3];
        std::uint64_t e = State[4], f = State[5], g = State[6], h = State[7];

        SHA512_EIGHT(0, SHA512_W0);
        SHA512_EIGHT(8, SHA512_W0);
        for (int t = 16; t < 80; t += 8) {
            SHA512_EIGHT(t, SHA512_NEXT_W);
        }

        AddWorkingVariables(State, a, b, c, d, e, f, g, h);
    }
}

} // namespace
} // namespace sha512_detail
