// BLAKE2's G function and rounds for either word size, in plain C++: the portable block
// functions, and the BMI2 build of BLAKE2b's, use it.
#pragma once

#include "Blake2Sigma.h"
#include "ByteOrder.h"

#include <bit>

namespace blake2_detail {
// Internal linkage: one copy per instruction set.
namespace {

// The G function and the rounds for either word size; R are the four rotations (right).
template <class TWord, int R1, int R2, int R3, int R4> struct TBlake2Rounds {
    static inline void G(TWord& a, TWord& b, TWord& c, TWord& d, TWord x, TWord y)
    {
        a = a + b + x;
        d = std::rotr(TWord(d ^ a), R1);
        c = c + d;
        b = std::rotr(TWord(b ^ c), R2);
        a = a + b + y;
        d = std::rotr(TWord(d ^ a), R3);
        c = c + d;
        b = std::rotr(TWord(b ^ c), R4);
    }

    template <int Rounds>
    static inline void Compress(TWord* h, const TWord* m, const TWord* iv, TWord t0, TWord t1, TWord f0)
    {
        TWord v[16];
        for (int i = 0; i < 8; ++i) {
            v[i] = h[i];
            v[i + 8] = iv[i];
        }
        v[12] ^= t0;
        v[13] ^= t1;
        v[14] ^= f0;
#pragma GCC unroll 12
        for (int r = 0; r < Rounds; ++r) {
            const std::uint8_t* s = Sigma[r];
            G(v[0], v[4], v[8], v[12], m[s[0]], m[s[1]]);
            G(v[1], v[5], v[9], v[13], m[s[2]], m[s[3]]);
            G(v[2], v[6], v[10], v[14], m[s[4]], m[s[5]]);
            G(v[3], v[7], v[11], v[15], m[s[6]], m[s[7]]);
            G(v[0], v[5], v[10], v[15], m[s[8]], m[s[9]]);
            G(v[1], v[6], v[11], v[12], m[s[10]], m[s[11]]);
            G(v[2], v[7], v[8], v[13], m[s[12]], m[s[13]]);
            G(v[3], v[4], v[9], v[14], m[s[14]], m[s[15]]);
        }
        for (int i = 0; i < 8; ++i)
            h[i] ^= v[i] ^ v[i + 8];
    }
};

inline void Blake2bBlocks(std::uint64_t* State, std::uint64_t* Counter, const std::uint8_t* Blocks, std::size_t Count,
                          std::uint64_t Increment, std::uint64_t FinalFlag)
{
    for (; Count > 0; --Count, Blocks += 128) {
        Counter[0] += Increment;
        if (Counter[0] < Increment) ++Counter[1];
        std::uint64_t m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = bytes::LoadLE64(Blocks + 8 * i);
        TBlake2Rounds<std::uint64_t, 32, 24, 16, 63>::Compress<12>(State, m, Blake2bIV, Counter[0], Counter[1],
                                                                   FinalFlag);
    }
}

} // namespace
} // namespace blake2_detail
