// SHA-512 block function built for AVX2 and BMI2 (flags set for this file only). The message
// schedule runs two words at a time in vector registers, each step placed between two rounds
// so the vector unit works it out while the scalar unit runs the rounds (RORX rotations).
#include "DigestSHA512.h"
#include "Sha512Compress.h"

#include <immintrin.h>

namespace {

using namespace sha512_detail;

inline __m128i Rotr(__m128i x, int n) { return _mm_or_si128(_mm_srli_epi64(x, n), _mm_slli_epi64(x, 64 - n)); }
inline __m128i SmallSigma0(__m128i x) { return _mm_xor_si128(_mm_xor_si128(Rotr(x, 1), Rotr(x, 8)), _mm_srli_epi64(x, 7)); }
inline __m128i SmallSigma1(__m128i x) { return _mm_xor_si128(_mm_xor_si128(Rotr(x, 19), Rotr(x, 61)), _mm_srli_epi64(x, 6)); }

// Ch as the sum of its two disjoint halves, so its parts add up in any order; Maj is
// ((a ^ b) & (b ^ c)) ^ b, whose b ^ c is the previous round's a ^ b.
#define ROUND(a, b, c, d, e, f, g, h, wk)                          \
    {                                                              \
        h += (wk) + Sigma1(e) + (((e) & (f)) + (~(e) & (g)));       \
        d += h;                                                    \
        const std::uint64_t ab = (a) ^ (b);                        \
        h += Sigma0(a) + ((b) ^ (ab & bc));                        \
        bc = ab;                                                   \
    }

} // namespace

void Sha512BlocksAvx2(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    const __m128i swap = _mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    alignas(16) std::uint64_t wk[16];
    for (; Count != 0; --Count, Blocks += 128) {
        // X[k] holds the words 2k and 2k+1 of the current sixteen.
        __m128i X[8];
        for (int k = 0; k < 8; ++k) {
            X[k] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Blocks + 16 * k)), swap);
            _mm_store_si128(reinterpret_cast<__m128i*>(wk + 2 * k),
                            _mm_add_epi64(X[k], _mm_loadu_si128(reinterpret_cast<const __m128i*>(K + 2 * k))));
        }
        std::uint64_t a = State[0], b = State[1], c = State[2], d = State[3];
        std::uint64_t e = State[4], f = State[5], g = State[6], h = State[7];
        std::uint64_t bc = b ^ c;

        // Two rounds on words t and t+1 (t = base + 2k), then the words sixteen ahead of them,
        // which the vector unit works out while the scalar unit runs the rounds.
#define TWO_ROUNDS_AND_SCHEDULE(k, r0, r1, r2, r3, r4, r5, r6, r7)                                                    \
    {                                                                                                                  \
        ROUND(r0, r1, r2, r3, r4, r5, r6, r7, wk[2 * (k)]);                                                            \
        ROUND(r7, r0, r1, r2, r3, r4, r5, r6, wk[2 * (k) + 1]);                                                        \
        if (schedule) {                                                                                                \
            const __m128i w15 = _mm_alignr_epi8(X[((k) + 1) & 7], X[(k)], 8);                                          \
            const __m128i w7 = _mm_alignr_epi8(X[((k) + 5) & 7], X[((k) + 4) & 7], 8);                                 \
            X[k] = _mm_add_epi64(_mm_add_epi64(X[k], SmallSigma0(w15)), _mm_add_epi64(w7, SmallSigma1(X[((k) + 7) & 7]))); \
            _mm_store_si128(reinterpret_cast<__m128i*>(wk + 2 * (k)),                                                  \
                            _mm_add_epi64(X[k], _mm_loadu_si128(reinterpret_cast<const __m128i*>(K + base + 16 + 2 * (k))))); \
        }                                                                                                              \
    }
#define SIXTEEN_ROUNDS                                                        \
    TWO_ROUNDS_AND_SCHEDULE(0, a, b, c, d, e, f, g, h)                        \
    TWO_ROUNDS_AND_SCHEDULE(1, g, h, a, b, c, d, e, f)                        \
    TWO_ROUNDS_AND_SCHEDULE(2, e, f, g, h, a, b, c, d)                        \
    TWO_ROUNDS_AND_SCHEDULE(3, c, d, e, f, g, h, a, b)                        \
    TWO_ROUNDS_AND_SCHEDULE(4, a, b, c, d, e, f, g, h)                        \
    TWO_ROUNDS_AND_SCHEDULE(5, g, h, a, b, c, d, e, f)                        \
    TWO_ROUNDS_AND_SCHEDULE(6, e, f, g, h, a, b, c, d)                        \
    TWO_ROUNDS_AND_SCHEDULE(7, c, d, e, f, g, h, a, b)

        for (int base = 0; base < 64; base += 16) {
            constexpr bool schedule = true;
            SIXTEEN_ROUNDS
        }
        {
            constexpr bool schedule = false;
            constexpr int base = 64;
            (void)base;
            SIXTEEN_ROUNDS
        }
#undef SIXTEEN_ROUNDS
#undef TWO_ROUNDS_AND_SCHEDULE
        AddWorkingVariables(State, a, b, c, d, e, f, g, h);
    }
}
