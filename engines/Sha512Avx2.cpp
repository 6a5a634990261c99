// SHA-512 block function built for AVX2 and BMI2 (flags set for this file only). Four blocks'
// message schedules are computed side by side in the four lanes of vector registers; the rounds
// then run on scalar registers with RORX rotations, one block after the other.
#include "DigestSHA512.h"
#include "Sha512Compress.h"

#include <immintrin.h>

namespace {

using namespace sha512_detail;

inline __m256i Rotr(__m256i x, int n) { return _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, 64 - n)); }
inline __m256i SmallSigma0(__m256i x) { return _mm256_xor_si256(_mm256_xor_si256(Rotr(x, 1), Rotr(x, 8)), _mm256_srli_epi64(x, 7)); }
inline __m256i SmallSigma1(__m256i x) { return _mm256_xor_si256(_mm256_xor_si256(Rotr(x, 19), Rotr(x, 61)), _mm256_srli_epi64(x, 6)); }

// WK[t][lane] = W[t] + K[t] of block `lane`.
void Schedule4(const std::uint8_t* Blocks, std::uint64_t (*WK)[4])
{
    __m256i w[16];
    for (int t = 0; t < 16; ++t) {
        w[t] = _mm256_set_epi64x(static_cast<long long>(LoadBE64(Blocks + 384 + 8 * t)),
                                 static_cast<long long>(LoadBE64(Blocks + 256 + 8 * t)),
                                 static_cast<long long>(LoadBE64(Blocks + 128 + 8 * t)),
                                 static_cast<long long>(LoadBE64(Blocks + 8 * t)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(WK[t]),
                           _mm256_add_epi64(w[t], _mm256_set1_epi64x(static_cast<long long>(K[t]))));
    }
#pragma GCC unroll 16
    for (int t = 16; t < 80; ++t) {
        __m256i& x = w[t & 15];
        x = _mm256_add_epi64(_mm256_add_epi64(x, SmallSigma0(w[(t - 15) & 15])),
                             _mm256_add_epi64(w[(t - 7) & 15], SmallSigma1(w[(t - 2) & 15])));
        _mm256_store_si256(reinterpret_cast<__m256i*>(WK[t]),
                           _mm256_add_epi64(x, _mm256_set1_epi64x(static_cast<long long>(K[t]))));
    }
}

#define ROUND_WK(a, b, c, d, e, f, g, h, t)                       \
    {                                                             \
        std::uint64_t t1 = h + WK[t][lane];                       \
        t1 += (((f) ^ (g)) & (e)) ^ (g);                          \
        t1 += Sigma1(e);                                          \
        d += t1;                                                  \
        h = t1 + Sigma0(a) + ((((a) ^ (b)) & ((b) ^ (c))) ^ (b)); \
    }

void Rounds(std::uint64_t* State, const std::uint64_t (*WK)[4], int lane)
{
    std::uint64_t a = State[0], b = State[1], c = State[2], d = State[3];
    std::uint64_t e = State[4], f = State[5], g = State[6], h = State[7];
#pragma GCC unroll 10
    for (int t = 0; t < 80; t += 8) {
        ROUND_WK(a, b, c, d, e, f, g, h, t);
        ROUND_WK(h, a, b, c, d, e, f, g, t + 1);
        ROUND_WK(g, h, a, b, c, d, e, f, t + 2);
        ROUND_WK(f, g, h, a, b, c, d, e, t + 3);
        ROUND_WK(e, f, g, h, a, b, c, d, t + 4);
        ROUND_WK(d, e, f, g, h, a, b, c, t + 5);
        ROUND_WK(c, d, e, f, g, h, a, b, t + 6);
        ROUND_WK(b, c, d, e, f, g, h, a, t + 7);
    }
    State[0] += a;
    State[1] += b;
    State[2] += c;
    State[3] += d;
    State[4] += e;
    State[5] += f;
    State[6] += g;
    State[7] += h;
}

} // namespace

void Sha512BlocksAvx2(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    alignas(32) std::uint64_t wk[80][4];
    for (; Count >= 4; Count -= 4, Blocks += 4 * 128) {
        Schedule4(Blocks, wk);
        for (int lane = 0; lane < 4; ++lane) Rounds(State, wk, lane);
    }
    if (Count != 0) Sha512Compress(State, Blocks, Count);
}
