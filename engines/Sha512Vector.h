// SHA-512 block functions whose message schedule runs in vector registers while the rounds run
// in the scalar unit (RORX rotations, ANDN for Ch). Each file that includes this compiles it with
// its own instruction-set flags: with AVX-512VL the schedule's rotations and three-way XORs are
// single instructions; with AVX2 alone they are shifts and ORs.
#pragma once

#include "Sha512Compress.h"

#include <immintrin.h>

namespace sha512_detail {
// Internal linkage for the same reason as in Sha512Compress.h: one copy per instruction set.
namespace {

#if defined(__AVX512VL__)
inline __m128i SmallSigma0(__m128i x)
{
    return _mm_ternarylogic_epi64(_mm_ror_epi64(x, 1), _mm_ror_epi64(x, 8), _mm_srli_epi64(x, 7), 0x96);
}
inline __m128i SmallSigma1(__m128i x)
{
    return _mm_ternarylogic_epi64(_mm_ror_epi64(x, 19), _mm_ror_epi64(x, 61), _mm_srli_epi64(x, 6), 0x96);
}
inline __m256i SmallSigma0(__m256i x)
{
    return _mm256_ternarylogic_epi64(_mm256_ror_epi64(x, 1), _mm256_ror_epi64(x, 8), _mm256_srli_epi64(x, 7), 0x96);
}
inline __m256i SmallSigma1(__m256i x)
{
    return _mm256_ternarylogic_epi64(_mm256_ror_epi64(x, 19), _mm256_ror_epi64(x, 61), _mm256_srli_epi64(x, 6), 0x96);
}
#else
inline __m128i Rotr(__m128i x, int n)
{
    return _mm_or_si128(_mm_srli_epi64(x, n), _mm_slli_epi64(x, 64 - n));
}
inline __m128i SmallSigma0(__m128i x)
{
    return _mm_xor_si128(_mm_xor_si128(Rotr(x, 1), Rotr(x, 8)), _mm_srli_epi64(x, 7));
}
inline __m128i SmallSigma1(__m128i x)
{
    return _mm_xor_si128(_mm_xor_si128(Rotr(x, 19), Rotr(x, 61)), _mm_srli_epi64(x, 6));
}
inline __m256i Rotr(__m256i x, int n)
{
    return _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, 64 - n));
}
inline __m256i SmallSigma0(__m256i x)
{
    return _mm256_xor_si256(_mm256_xor_si256(Rotr(x, 1), Rotr(x, 8)), _mm256_srli_epi64(x, 7));
}
inline __m256i SmallSigma1(__m256i x)
{
    return _mm256_xor_si256(_mm256_xor_si256(Rotr(x, 19), Rotr(x, 61)), _mm256_srli_epi64(x, 6));
}
#endif

inline __m128i Add(__m128i x, __m128i y)
{
    return _mm_add_epi64(x, y);
}
inline __m256i Add(__m256i x, __m256i y)
{
    return _mm256_add_epi64(x, y);
}
inline __m128i AlignBy8(__m128i hi, __m128i lo)
{
    return _mm_alignr_epi8(hi, lo, 8);
}
// Per 128-bit lane: each lane carries the same words of its own block.
inline __m256i AlignBy8(__m256i hi, __m256i lo)
{
    return _mm256_alignr_epi8(hi, lo, 8);
}

// X[q] holds two consecutive message words (in each lane); the next two, sixteen ahead.
template <class V> inline void NextWords(V* X, int q)
{
    const V w15 = AlignBy8(X[(q + 1) & 7], X[q]);
    const V w7 = AlignBy8(X[(q + 5) & 7], X[(q + 4) & 7]);
    X[q] = Add(Add(X[q], SmallSigma0(w15)), Add(w7, SmallSigma1(X[(q + 7) & 7])));
}

// Ch as the sum of its two disjoint halves, so its parts add up in any order; Maj is
// ((a ^ b) & (b ^ c)) ^ b, whose b ^ c is the previous round's a ^ b.
#define SHA512_VROUND(a, b, c, d, e, f, g, h, wk)                                                                      \
    {                                                                                                                  \
        h += (wk) + Sigma1(e) + (((e) & (f)) + _andn_u64((e), (g)));                                                   \
        d += h;                                                                                                        \
        const std::uint64_t ab = (a) ^ (b);                                                                            \
        h += Sigma0(a) + ((b) ^ (ab & bc));                                                                            \
        bc = ab;                                                                                                       \
    }
// Eight rounds; R(i, ...) is the round macro, i its place in the eight.
#define SHA512_VEIGHT(R)                                                                                               \
    R(0, a, b, c, d, e, f, g, h)                                                                                       \
    R(1, h, a, b, c, d, e, f, g)                                                                                       \
    R(2, g, h, a, b, c, d, e, f)                                                                                       \
    R(3, f, g, h, a, b, c, d, e)                                                                                       \
    R(4, e, f, g, h, a, b, c, d)                                                                                       \
    R(5, d, e, f, g, h, a, b, c)                                                                                       \
    R(6, c, d, e, f, g, h, a, b)                                                                                       \
    R(7, b, c, d, e, f, g, h, a)

// One block at a time: each pair of rounds is followed by the words sixteen ahead of its own,
// worked out by the vector unit while the scalar unit runs the next rounds.
inline void Sha512BlocksVector(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    const __m128i swap = _mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    alignas(16) std::uint64_t wk[16];
    for (; Count != 0; --Count, Blocks += 128) {
        __m128i X[8];
        for (int k = 0; k < 8; ++k) {
            X[k] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Blocks + 16 * k)), swap);
            _mm_store_si128(reinterpret_cast<__m128i*>(wk + 2 * k),
                            Add(X[k], _mm_loadu_si128(reinterpret_cast<const __m128i*>(K + 2 * k))));
        }
        std::uint64_t a = State[0], b = State[1], c = State[2], d = State[3];
        std::uint64_t e = State[4], f = State[5], g = State[6], h = State[7];
        std::uint64_t bc = b ^ c;
        // Round t = base + 8 * half + i reads wk[t & 15]; after its odd rounds the pair it used
        // is replaced by the pair sixteen ahead.
#define SHA512_ROUND_AND_SCHEDULE(i, a, b, c, d, e, f, g, h)                                                           \
    SHA512_VROUND(a, b, c, d, e, f, g, h, wk[8 * half + (i)])                                                          \
    if ((i)&1 && schedule) {                                                                                           \
        constexpr int q = 4 * half + ((i) >> 1);                                                                       \
        NextWords(X, q);                                                                                               \
        _mm_store_si128(reinterpret_cast<__m128i*>(wk + 2 * q),                                                        \
                        Add(X[q], _mm_loadu_si128(reinterpret_cast<const __m128i*>(K + base + 16 + 2 * q))));          \
    }
#define SHA512_SIXTEEN                                                                                                 \
    {                                                                                                                  \
        constexpr int half = 0;                                                                                        \
        SHA512_VEIGHT(SHA512_ROUND_AND_SCHEDULE)                                                                       \
    }                                                                                                                  \
    {                                                                                                                  \
        constexpr int half = 1;                                                                                        \
        SHA512_VEIGHT(SHA512_ROUND_AND_SCHEDULE)                                                                       \
    }
        // The last sixteen rounds schedule nothing more.
        for (int base = 0; base < 64; base += 16) {
            constexpr bool schedule = true;
            SHA512_SIXTEEN
        }
        {
            constexpr bool schedule = false;
            constexpr int base = 64;
            (void)base;
            SHA512_SIXTEEN
        }
#undef SHA512_SIXTEEN
#undef SHA512_ROUND_AND_SCHEDULE
        AddWorkingVariables(State, a, b, c, d, e, f, g, h);
    }
}

// Two blocks at a time: one 256-bit schedule serves both (a lane each), so the vector work per
// block halves. The first block's rounds run beside the schedule; the second's then read the
// words it left. wk holds, for each even t, W+K of words t and t+1 of the first block, then of
// the second.
inline void Sha512BlockPairsVector(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Pairs)
{
    const __m256i swap =
        _mm256_broadcastsi128_si256(_mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
    alignas(32) std::uint64_t wk[160];
    for (; Pairs != 0; --Pairs, Blocks += 256) {
        __m256i X[8];
        for (int k = 0; k < 8; ++k) {
            X[k] = _mm256_shuffle_epi8(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(Blocks + 128 + 16 * k),
                                                           reinterpret_cast<const __m128i*>(Blocks + 16 * k)),
                                       swap);
            const __m256i k2 =
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(K + 2 * k)));
            _mm256_store_si256(reinterpret_cast<__m256i*>(wk + 4 * k), Add(X[k], k2));
        }
        {
            std::uint64_t a = State[0], b = State[1], c = State[2], d = State[3];
            std::uint64_t e = State[4], f = State[5], g = State[6], h = State[7];
            std::uint64_t bc = b ^ c;
            // Round t = base + i reads word t of the first block at wk[2t - (t & 1)].
#define SHA512_ROUND_AND_SCHEDULE(i, a, b, c, d, e, f, g, h)                                                           \
    SHA512_VROUND(a, b, c, d, e, f, g, h, wk[2 * (base + (i)) - ((i)&1)])                                              \
    if ((i)&1 && schedule) {                                                                                           \
        constexpr int q = ((base >> 1) + ((i) >> 1)) & 7;                                                              \
        NextWords(X, q);                                                                                               \
        constexpr int t = base + 16 + ((i) & ~1);                                                                      \
        const __m256i k2 = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(K + t)));      \
        _mm256_store_si256(reinterpret_cast<__m256i*>(wk + 2 * t), Add(X[q], k2));                                     \
    }
            // Written out so that every X index is a constant and X stays in registers.
#define SHA512_EIGHT_AT(B)                                                                                             \
    {                                                                                                                  \
        constexpr int base = B;                                                                                        \
        constexpr bool schedule = base < 64;                                                                           \
        SHA512_VEIGHT(SHA512_ROUND_AND_SCHEDULE)                                                                       \
    }
            // clang-format off
            SHA512_EIGHT_AT(0) SHA512_EIGHT_AT(8) SHA512_EIGHT_AT(16) SHA512_EIGHT_AT(24) SHA512_EIGHT_AT(32)
            SHA512_EIGHT_AT(40) SHA512_EIGHT_AT(48) SHA512_EIGHT_AT(56) SHA512_EIGHT_AT(64) SHA512_EIGHT_AT(72)
            // clang-format on
#undef SHA512_EIGHT_AT
#undef SHA512_ROUND_AND_SCHEDULE
                    AddWorkingVariables(State, a, b, c, d, e, f, g, h);
        }
        {
            std::uint64_t a = State[0], b = State[1], c = State[2], d = State[3];
            std::uint64_t e = State[4], f = State[5], g = State[6], h = State[7];
            std::uint64_t bc = b ^ c;
            // Word t of the second block sits two places after the first block's.
#define SHA512_ROUND_FROM_TABLE(i, a, b, c, d, e, f, g, h)                                                             \
    SHA512_VROUND(a, b, c, d, e, f, g, h, wk[2 * (base + (i)) - ((i)&1) + 2])
            for (int base = 0; base < 80; base += 8) {
                SHA512_VEIGHT(SHA512_ROUND_FROM_TABLE)
            }
#undef SHA512_ROUND_FROM_TABLE
            AddWorkingVariables(State, a, b, c, d, e, f, g, h);
        }
    }
}

// Whole pairs two at a time, an odd last block on its own.
inline void Sha512BlocksVectorPaired(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    Sha512BlockPairsVector(State, Blocks, Count / 2);
    if (Count & 1) Sha512BlocksVector(State, Blocks + (Count - 1) * 128, 1);
}

#undef SHA512_VEIGHT
#undef SHA512_VROUND

} // namespace
} // namespace sha512_detail
