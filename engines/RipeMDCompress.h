// The RIPEMD-128 and RIPEMD-160 compression functions, compiled by the portable build and again,
// with wider instruction sets, by the files that use them.
#pragma once

#include "ByteOrder.h"

#include <cstddef>
#include <cstdint>

namespace ripemd_detail {
// Internal linkage on purpose: each file that includes this compiles its own copy with its own
// instruction-set flags, and the linker must never swap one copy for another.
namespace {

using namespace bytes;

// Message word and rotation of each step, left and right lines. RIPEMD-128 uses the first 64.
constexpr int RL[80] = {0,  1, 2,  3, 4,  5,  6, 7,  8, 9,  10, 11, 12, 13, 14, 15, 7,  4,  13, 1,
                        10, 6, 15, 3, 12, 0,  9, 5,  2, 14, 11, 8,  3,  10, 14, 4,  9,  15, 8,  1,
                        2,  7, 0,  6, 13, 11, 5, 12, 1, 9,  11, 10, 0,  8,  12, 4,  13, 3,  7,  15,
                        14, 5, 6,  2, 4,  0,  5, 9,  7, 12, 2,  10, 14, 1,  3,  8,  11, 6,  15, 13};
constexpr int RR[80] = {5,  14, 7,  0,  9,  2,  11, 4,  13, 6, 15, 8, 1,  10, 3,  12, 6, 11, 3, 7,
                        0,  13, 5,  10, 14, 15, 8,  12, 4,  9, 1,  2, 15, 5,  1,  3,  7, 14, 6, 9,
                        11, 8,  12, 2,  10, 0,  4,  13, 8,  6, 4,  1, 3,  11, 15, 0,  5, 12, 2, 13,
                        9,  7,  10, 14, 12, 15, 10, 4,  1,  5, 8,  7, 6,  2,  13, 14, 0, 3,  9, 11};
constexpr int SL[80] = {11, 14, 15, 12, 5, 8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,  7,  6,  8,  13,
                        11, 9,  7,  15, 7, 12, 15, 9,  11, 7,  13, 12, 11, 13, 6,  7,  14, 9,  13, 15,
                        14, 8,  13, 6,  5, 12, 7,  5,  11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,
                        8,  6,  5,  12, 9, 15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr int SR[80] = {8,  9,  9,  11, 13, 15, 15, 5, 7,  7,  8,  11, 14, 14, 12, 6,  9,  13, 15, 7,
                        12, 8,  9,  11, 7,  7,  12, 7, 6,  15, 13, 11, 9,  7,  15, 11, 8,  6,  6,  14,
                        12, 13, 5,  14, 13, 13, 7,  5, 15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,
                        12, 5,  15, 8,  8,  5,  12, 9, 12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};

// Round constants of the left line and of each algorithm's right line.
constexpr std::uint32_t KL[5] = {0, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr std::uint32_t KR160[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0};
constexpr std::uint32_t KR128[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0};

// The five boolean functions, F<0> to F<4>, in forms equal to the published ones but with the
// newest word (x) as late as possible: the rest is worked out while x is still being computed.
// F<3> is the sum of two halves with no bit in common, so the adder takes its parts in any order.
template <int N> [[gnu::always_inline]] inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    if constexpr (N == 0)
        return x ^ (y ^ z);
    else if constexpr (N == 1)
        return (x & (y ^ z)) ^ z;
    else if constexpr (N == 2)
        return (x | ~y) ^ z;
    else if constexpr (N == 3)
        return (y & ~z) + (x & z);
    else
        return x ^ (y | ~z);
}

[[gnu::always_inline]] inline std::uint32_t Word(const std::uint8_t* Block, int Index)
{
    return LoadLE32(Block + 4 * Index);
}

// Step J of both lines of RIPEMD-160, side by side: the two lines share no data, so the
// processor runs one while the other waits on its adds and rotations.
template <int J>
[[gnu::always_inline]] inline void Step160(std::uint32_t& a, std::uint32_t b, std::uint32_t& c, std::uint32_t d,
                                           std::uint32_t e, std::uint32_t& ar, std::uint32_t br, std::uint32_t& cr,
                                           std::uint32_t dr, std::uint32_t er, const std::uint8_t* Block)
{
    constexpr int round = J / 16;
    a = Rotl32(a + Word(Block, RL[J]) + KL[round] + F<round>(b, c, d), SL[J]) + e;
    ar = Rotl32(ar + Word(Block, RR[J]) + KR160[round] + F<4 - round>(br, cr, dr), SR[J]) + er;
    c = Rotl32(c, 10);
    cr = Rotl32(cr, 10);
}

template <int J>
[[gnu::always_inline]] inline void Step128(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                                           std::uint32_t& ar, std::uint32_t br, std::uint32_t cr, std::uint32_t dr,
                                           const std::uint8_t* Block)
{
    constexpr int round = J / 16;
    a = Rotl32(a + Word(Block, RL[J]) + KL[round] + F<round>(b, c, d), SL[J]);
    ar = Rotl32(ar + Word(Block, RR[J]) + KR128[round] + F<3 - round>(br, cr, dr), SR[J]);
}

// Five steps bring the names of RIPEMD-160's working words back to where they started, four
// steps those of RIPEMD-128's.
#define RIPEMD160_FIVE(j)                                                                                              \
    Step160<(j)>(a, b, c, d, e, ar, br, cr, dr, er, Block);                                                            \
    Step160<(j) + 1>(e, a, b, c, d, er, ar, br, cr, dr, Block);                                                        \
    Step160<(j) + 2>(d, e, a, b, c, dr, er, ar, br, cr, Block);                                                        \
    Step160<(j) + 3>(c, d, e, a, b, cr, dr, er, ar, br, Block);                                                        \
    Step160<(j) + 4>(b, c, d, e, a, br, cr, dr, er, ar, Block)
#define RIPEMD128_FOUR(j)                                                                                              \
    Step128<(j)>(a, b, c, d, ar, br, cr, dr, Block);                                                                   \
    Step128<(j) + 1>(d, a, b, c, dr, ar, br, cr, Block);                                                               \
    Step128<(j) + 2>(c, d, a, b, cr, dr, ar, br, Block);                                                               \
    Step128<(j) + 3>(b, c, d, a, br, cr, dr, ar, Block)

inline void RipeMD160Compress(std::uint32_t* State, const std::uint8_t* Block, std::size_t Count)
{
    for (; Count != 0; --Count, Block += 64) {
        std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3], e = State[4];
        std::uint32_t ar = a, br = b, cr = c, dr = d, er = e;

        RIPEMD160_FIVE(0);
        RIPEMD160_FIVE(5);
        RIPEMD160_FIVE(10);
        RIPEMD160_FIVE(15);
        RIPEMD160_FIVE(20);
        RIPEMD160_FIVE(25);
        RIPEMD160_FIVE(30);
        RIPEMD160_FIVE(35);
        RIPEMD160_FIVE(40);
        RIPEMD160_FIVE(45);
        RIPEMD160_FIVE(50);
        RIPEMD160_FIVE(55);
        RIPEMD160_FIVE(60);
        RIPEMD160_FIVE(65);
        RIPEMD160_FIVE(70);
        RIPEMD160_FIVE(75);

        const std::uint32_t t = State[1] + c + dr;
        State[1] = State[2] + d + er;
        State[2] = State[3] + e + ar;
        State[3] = State[4] + a + br;
        State[4] = State[0] + b + cr;
        State[0] = t;
    }
}

inline void RipeMD128Compress(std::uint32_t* State, const std::uint8_t* Block, std::size_t Count)
{
    for (; Count != 0; --Count, Block += 64) {
        std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
        std::uint32_t ar = a, br = b, cr = c, dr = d;

        RIPEMD128_FOUR(0);
        RIPEMD128_FOUR(4);
        RIPEMD128_FOUR(8);
        RIPEMD128_FOUR(12);
        RIPEMD128_FOUR(16);
        RIPEMD128_FOUR(20);
        RIPEMD128_FOUR(24);
        RIPEMD128_FOUR(28);
        RIPEMD128_FOUR(32);
        RIPEMD128_FOUR(36);
        RIPEMD128_FOUR(40);
        RIPEMD128_FOUR(44);
        RIPEMD128_FOUR(48);
        RIPEMD128_FOUR(52);
        RIPEMD128_FOUR(56);
        RIPEMD128_FOUR(60);

        const std::uint32_t t = State[1] + c + dr;
        State[1] = State[2] + d + ar;
        State[2] = State[3] + a + br;
        State[3] = State[0] + b + cr;
        State[0] = t;
    }
}

#undef RIPEMD160_FIVE
#undef RIPEMD128_FOUR

} // namespace
} // namespace ripemd_detail
