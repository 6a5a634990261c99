// SHA-256 block function on the SHA extensions (compiled with -msha -msse4.1 for this file only).
#include "DigestSHA256.h"
#include "Sha256Constants.h"

#include <immintrin.h>

namespace {

constexpr const std::uint32_t (&K)[64] = Sha256RoundConstants;

} // namespace

void Sha256BlocksShaNi(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    // Byte-swaps each 32-bit word in place, with the words kept in order, because SHA-256 message
    // words are big-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0C0D0E0F08090A0BLL, 0x0405060700010203LL);
    // The instructions keep the state as ABEF and CDGH.
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(State)), 0xB1);
    __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(State + 4)), 0x1B);
    // tmp holds B,A,D,C and state1 holds H,G,F,E, each listed from lane 0. Taking halves of each
    // gives state0 = ABEF and state1 = CDGH, with A and C in the top lanes.
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);

    for (; Count != 0; --Count, Blocks += 64) {
        const __m128i save0 = state0;
        const __m128i save1 = state1;
        __m128i m[4];
#pragma GCC unroll 16
        // Runs sixteen groups of four rounds. m is a ring of four registers holding the last
        // sixteen schedule words, and from i = 4 on, slot i & 3 is overwritten with words 4i to
        // 4i+3.
        for (int i = 0; i < 16; ++i) {
            __m128i& w = m[i & 3];
            if (i < 4) {
                w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Blocks + 16 * i)), byteSwap);
            } else {
                // W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16], four words at a time.
                const __m128i t7 = _mm_alignr_epi8(m[(i - 1) & 3], m[(i - 2) & 3], 4);
                // msg1 adds s0 of the following words to the oldest group, t7 supplies W[t-7]
                // across two registers, and msg2 adds s1 of the newest group.
                w = _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(w, m[(i - 3) & 3]), t7), m[(i - 1) & 3]);
            }
            // The aligned load requires the constant table to be 16-byte aligned.
            __m128i msg = _mm_add_epi32(w, _mm_load_si128(reinterpret_cast<const __m128i*>(K + 4 * i)));
            // Each rnds2 call runs two rounds on the low two words of msg. Shuffle 0x0E brings the
            // high two down, and the two halves swap roles for the second pair.
            state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
            msg = _mm_shuffle_epi32(msg, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
        }
        state0 = _mm_add_epi32(state0, save0);
        state1 = _mm_add_epi32(state1, save1);
    }

    // These four steps undo the ABEF/CDGH packing, so State[0..7] get A to H in order.
    tmp = _mm_shuffle_epi32(state0, 0x1B);       // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);    // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0); // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);    // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(State), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(State + 4), state1);
}
