// SHA-1 block function on the SHA extensions (compiled with -msha -msse4.1 for this file only).
#include "DigestSHA1.h"

#include <immintrin.h>

// Four rounds per group: M[i] holds message words 4i..4i+3, A in the top lane.
// Group i: E = sha1nexte(ABCD before group i-1, M[i]); ABCD = sha1rnds4(ABCD, E, i / 5).
#define SHA1_SCHEDULE(m0, m1, m2, m3) m0 = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(m0, m1), m2), m3)
// Runs four rounds. sha1nexte turns the ABCD from before the previous group into the E for these
// rounds and adds the message words to it. prev is then moved up, and func picks the boolean
// function and constant. prev must be read before it is overwritten, or E would come from the
// wrong group.
#define SHA1_GROUP(msg, func)                                                                                          \
    e = _mm_sha1nexte_epu32(prev, msg);                                                                                \
    prev = abcd;                                                                                                       \
    abcd = _mm_sha1rnds4_epu32(abcd, e, func)

void Sha1BlocksShaNi(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    // Reverses all 16 bytes, which byte-swaps each big-endian word and puts word 0 in the top
    // lane, where sha1rnds4 takes it.
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    // Mask 0x1B reverses the four lanes, so A (State[0]) lands in the top lane.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(State)), 0x1B);
    // E sits alone in the top lane, the only lane sha1nexte reads or writes.
    __m128i e0 = _mm_set_epi32(static_cast<int>(State[4]), 0, 0, 0);

    for (; Count != 0; --Count, Blocks += 64) {
        const __m128i abcdSave = abcd;
        const __m128i eSave = e0;
        __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Blocks)), byteSwap);
        __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Blocks + 16)), byteSwap);
        __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Blocks + 32)), byteSwap);
        __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Blocks + 48)), byteSwap);

        __m128i prev = abcd;
        // The first group has no earlier ABCD to derive E from, so E is just the block's starting
        // E plus words 0 to 3.
        __m128i e = _mm_add_epi32(e0, m0);
        abcd = _mm_sha1rnds4_epu32(abcd, e, 0);
        SHA1_GROUP(m1, 0);
        SHA1_GROUP(m2, 0);
        SHA1_GROUP(m3, 0);
        // From group 4 on, each schedule step replaces the oldest register with the next four
        // words, and the group right after it consumes them.
        SHA1_SCHEDULE(m0, m1, m2, m3);
        SHA1_GROUP(m0, 0); // group 4
        SHA1_SCHEDULE(m1, m2, m3, m0);
        // func is group / 5: groups 5 to 9 are rounds 20 to 39, so they use the second function.
        SHA1_GROUP(m1, 1); // 5
        SHA1_SCHEDULE(m2, m3, m0, m1);
        SHA1_GROUP(m2, 1);
        SHA1_SCHEDULE(m3, m0, m1, m2);
        SHA1_GROUP(m3, 1);
        SHA1_SCHEDULE(m0, m1, m2, m3);
        SHA1_GROUP(m0, 1);
        SHA1_SCHEDULE(m1, m2, m3, m0);
        SHA1_GROUP(m1, 1);
        SHA1_SCHEDULE(m2, m3, m0, m1);
        SHA1_GROUP(m2, 2); // 10
        SHA1_SCHEDULE(m3, m0, m1, m2);
        SHA1_GROUP(m3, 2);
        SHA1_SCHEDULE(m0, m1, m2, m3);
        SHA1_GROUP(m0, 2);
        SHA1_SCHEDULE(m1, m2, m3, m0);
        SHA1_GROUP(m1, 2);
        SHA1_SCHEDULE(m2, m3, m0, m1);
        SHA1_GROUP(m2, 2);
        SHA1_SCHEDULE(m3, m0, m1, m2);
        SHA1_GROUP(m3, 3); // 15
        SHA1_SCHEDULE(m0, m1, m2, m3);
        SHA1_GROUP(m0, 3);
        SHA1_SCHEDULE(m1, m2, m3, m0);
        SHA1_GROUP(m1, 3);
        SHA1_SCHEDULE(m2, m3, m0, m1);
        SHA1_GROUP(m2, 3);
        SHA1_SCHEDULE(m3, m0, m1, m2);
        SHA1_GROUP(m3, 3); // 19

        // sha1nexte with eSave in place of message words yields the final E plus the block's
        // starting E, so this single step does E's feed-forward.
        e0 = _mm_sha1nexte_epu32(prev, eSave);
        abcd = _mm_add_epi32(abcd, abcdSave);
    }

    // The lanes are reversed back, so State[0..3] get A to D, and E comes from e0's top lane.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(State), _mm_shuffle_epi32(abcd, 0x1B));
    State[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e0, 3));
}
