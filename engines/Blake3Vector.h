// BLAKE3 over many inputs at once: each vector lane holds one chunk (or parent) and the rounds run
// on all lanes together, so no shuffles are needed inside a round. Each file that includes this
// compiles it with its own instruction-set flags and picks the lane type that suits them.
#pragma once

#include "Blake3Compress.h"

#include <immintrin.h>

namespace blake3_detail {
// Internal linkage: one copy per instruction set.
namespace {

#if defined(__AVX512F__)
// Sixteen lanes of 32-bit words in one 512-bit register; AVX-512F has a rotate instruction, so
// Rotr needs no shifts.
struct TLanes16 {
    using T = __m512i;
    static constexpr std::size_t Count = 16;
    static T Add(T a, T b) { return _mm512_add_epi32(a, b); }
    static T Xor(T a, T b) { return _mm512_xor_si512(a, b); }
    static T Set(std::uint32_t x) { return _mm512_set1_epi32(static_cast<int>(x)); }
    template <int N> static T Rotr(T x) { return _mm512_ror_epi32(x, N); }
    static T Load(const std::uint32_t* p) { return _mm512_loadu_si512(p); }
    static void Store(std::uint32_t* p, T x) { _mm512_storeu_si512(p, x); }

    // M[w] = word w of the 64-byte block at each lane's pointer: sixteen rows, transposed.
    static void LoadTransposed(const std::uint8_t* const* Rows, T* M)
    {
        T r[16], t[16];
        // Each row is a whole 64-byte block, sixteen message words for one lane.
        for (int i = 0; i < 16; ++i)
            r[i] = _mm512_loadu_si512(Rows[i]);
        // Interleaving adjacent rows: within each 128-bit block, t[i] holds words 0 and 1 of rows
        // i and i+1, and t[i+1] holds words 2 and 3.
        for (int i = 0; i < 16; i += 2) {
            t[i] = _mm512_unpacklo_epi32(r[i], r[i + 1]);
            t[i + 1] = _mm512_unpackhi_epi32(r[i], r[i + 1]);
        }
        // u[4g + k]: rows 4g..4g+3, word k of each 128-bit block.
        T u[16];
        // Pairing 64-bit halves of t[4g] and t[4g+2] gathers one word of four consecutive rows
        // into each 128-bit block.
        for (int g = 0; g < 4; ++g) {
            u[4 * g + 0] = _mm512_unpacklo_epi64(t[4 * g], t[4 * g + 2]);
            u[4 * g + 1] = _mm512_unpackhi_epi64(t[4 * g], t[4 * g + 2]);
            u[4 * g + 2] = _mm512_unpacklo_epi64(t[4 * g + 1], t[4 * g + 3]);
            u[4 * g + 3] = _mm512_unpackhi_epi64(t[4 * g + 1], t[4 * g + 3]);
        }
        // The 128-bit blocks transposed across the four row groups.
        for (int k = 0; k < 4; ++k) {
            // Immediate 0x88 takes the even 128-bit blocks of both sources and 0xDD the odd ones;
            // applying it twice spreads word k of all sixteen rows over one register.
            const T a = _mm512_shuffle_i32x4(u[k], u[4 + k], 0x88);
            const T b = _mm512_shuffle_i32x4(u[k], u[4 + k], 0xDD);
            const T c = _mm512_shuffle_i32x4(u[8 + k], u[12 + k], 0x88);
            const T d = _mm512_shuffle_i32x4(u[8 + k], u[12 + k], 0xDD);
            // After both steps M[w] holds, in lane i, word w of row i, the order CompressLanes
            // indexes by the message schedule.
            M[k] = _mm512_shuffle_i32x4(a, c, 0x88);
            M[8 + k] = _mm512_shuffle_i32x4(a, c, 0xDD);
            M[4 + k] = _mm512_shuffle_i32x4(b, d, 0x88);
            M[12 + k] = _mm512_shuffle_i32x4(b, d, 0xDD);
        }
    }
};
#endif

#if defined(__AVX2__)
// Eight lanes in a 256-bit register; AVX2 has no 32-bit rotate, so Rotr is built from other
// instructions.
struct TLanes8 {
    using T = __m256i;
    static constexpr std::size_t Count = 8;
    static T Add(T a, T b) { return _mm256_add_epi32(a, b); }
    static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
    static T Set(std::uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
    template <int N> static T Rotr(T x)
    {
        // For N of 16 and 8 the rotation is one byte shuffle; any other N, such as 12 or 7, ORs a
        // right shift by N with a left shift by 32 - N.
        if constexpr (N == 16)
            return _mm256_shuffle_epi8(x, _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3,
                                                           0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
        else if constexpr (N == 8)
            return _mm256_shuffle_epi8(x, _mm256_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12, 1, 2,
                                                           3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12));
        else
            return _mm256_or_si256(_mm256_srli_epi32(x, N), _mm256_slli_epi32(x, 32 - N));
    }
    static T Load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(std::uint32_t* p, T x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }

    // Eight words of eight rows, transposed.
    static void Transpose8(const T* r, T* out)
    {
        // The same unpack steps as the sixteen-lane version, but the last step only has two
        // 128-bit halves to combine.
        T t[8], u[8];
        for (int i = 0; i < 8; i += 2) {
            t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
            t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
        }
        for (int g = 0; g < 2; ++g) {
            u[4 * g + 0] = _mm256_unpacklo_epi64(t[4 * g], t[4 * g + 2]);
            u[4 * g + 1] = _mm256_unpackhi_epi64(t[4 * g], t[4 * g + 2]);
            u[4 * g + 2] = _mm256_unpacklo_epi64(t[4 * g + 1], t[4 * g + 3]);
            u[4 * g + 3] = _mm256_unpackhi_epi64(t[4 * g + 1], t[4 * g + 3]);
        }
        for (int k = 0; k < 4; ++k) {
            // Immediate 0x20 joins the low 128-bit halves of both sources (rows 0 to 3 and 4 to 7,
            // word k); 0x31 joins the high halves, which hold word 4 + k.
            out[k] = _mm256_permute2x128_si256(u[k], u[4 + k], 0x20);
            out[4 + k] = _mm256_permute2x128_si256(u[k], u[4 + k], 0x31);
        }
    }

    static void LoadTransposed(const std::uint8_t* const* Rows, T* M)
    {
        T r[8];
        // A 64-byte block is two 32-byte halves; half 0 gives M[0] to M[7] and half 1 gives M[8]
        // to M[15].
        for (int half = 0; half < 2; ++half) {
            for (int i = 0; i < 8; ++i)
                r[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Rows[i] + 32 * half));
            Transpose8(r, M + 8 * half);
        }
    }
};
#endif

template <class L> inline void G(typename L::T* v, int a, int b, int c, int d, typename L::T x, typename L::T y)
{
    v[a] = L::Add(L::Add(v[a], v[b]), x);
    v[d] = L::template Rotr<16>(L::Xor(v[d], v[a]));
    v[c] = L::Add(v[c], v[d]);
    v[b] = L::template Rotr<12>(L::Xor(v[b], v[c]));
    v[a] = L::Add(L::Add(v[a], v[b]), y);
    v[d] = L::template Rotr<8>(L::Xor(v[d], v[a]));
    v[c] = L::Add(v[c], v[d]);
    v[b] = L::template Rotr<7>(L::Xor(v[b], v[c]));
}

// One compression on every lane; Cv becomes the chaining values it gives.
template <class L>
inline void CompressLanes(typename L::T* Cv, const typename L::T* M, typename L::T CounterLo, typename L::T CounterHi,
                          std::uint32_t Flags)
{
    using T = typename L::T;
    // Every lane gets the same IV words, block length and flags; only the counter words differ
    // from lane to lane.
    T v[16] = {Cv[0],         Cv[1],         Cv[2],     Cv[3],         Cv[4],
               Cv[5],         Cv[6],         Cv[7],     L::Set(IV[0]), L::Set(IV[1]),
               L::Set(IV[2]), L::Set(IV[3]), CounterLo, CounterHi,     L::Set(BlockBytes),
               L::Set(Flags)};
#pragma GCC unroll 7
    for (int r = 0; r < 7; ++r) {
        const auto& s = Schedule[r];
        G<L>(v, 0, 4, 8, 12, M[s[0]], M[s[1]]);
        G<L>(v, 1, 5, 9, 13, M[s[2]], M[s[3]]);
        G<L>(v, 2, 6, 10, 14, M[s[4]], M[s[5]]);
        G<L>(v, 3, 7, 11, 15, M[s[6]], M[s[7]]);
        G<L>(v, 0, 5, 10, 15, M[s[8]], M[s[9]]);
        G<L>(v, 1, 6, 11, 12, M[s[10]], M[s[11]]);
        G<L>(v, 2, 7, 8, 13, M[s[12]], M[s[13]]);
        G<L>(v, 3, 4, 9, 14, M[s[14]], M[s[15]]);
    }
    // Only the first eight output words are kept, as chaining values; Cv is overwritten in place,
    // so the caller feeds the next block into the same array.
    for (int i = 0; i < 8; ++i)
        Cv[i] = L::Xor(v[i], v[i + 8]);
}

// The lanes' chaining values written out, eight words per input, for the first Used lanes.
template <class L> inline void StoreValues(const typename L::T* Cv, std::size_t Used, std::uint32_t* Values)
{
    // The registers are stored word by word, then read back lane by lane: word 5 of lane 3 lands
    // in Values[29].
    alignas(64) std::uint32_t words[8][L::Count];
    for (int i = 0; i < 8; ++i)
        L::Store(words[i], Cv[i]);
    for (std::size_t lane = 0; lane < Used; ++lane)
        for (int i = 0; i < 8; ++i)
            Values[8 * lane + i] = words[i][lane];
}

// Rows for a batch of Used inputs Stride bytes apart; the idle lanes repeat the last input.
template <class L>
inline void BatchRows(const std::uint8_t* First, std::size_t Stride, std::size_t Used, const std::uint8_t** Rows)
{
    // Used must be at least 1, which both callers guarantee by looping only while done < Count;
    // with Count 10 and eight lanes the second batch uses 2 lanes and lanes 2 to 7 reread input 9.
    for (std::size_t lane = 0; lane < L::Count; ++lane)
        Rows[lane] = First + Stride * std::min(lane, Used - 1);
}

template <class L>
void ChunksOnLanes(const std::uint8_t* Chunks, std::size_t Count, std::uint64_t FirstChunk, std::uint32_t* Values)
{
    using T = typename L::T;
    // Chunks lie back to back, 1024 bytes apart, and input i writes its eight words at Values[8 *
    // i].
    for (std::size_t done = 0; done < Count; done += L::Count) {
        const std::size_t used = std::min(L::Count, Count - done);
        const std::uint8_t* rows[L::Count];
        BatchRows<L>(Chunks + done * ChunkBytes, ChunkBytes, used, rows);
        alignas(64) std::uint32_t lo[L::Count], hi[L::Count];
        for (std::size_t lane = 0; lane < L::Count; ++lane) {
            // Each lane's counter is its chunk's index in the whole input; idle lanes get counters
            // too, but their results are never stored.
            const std::uint64_t counter = FirstChunk + done + lane;
            lo[lane] = static_cast<std::uint32_t>(counter);
            hi[lane] = static_cast<std::uint32_t>(counter >> 32);
        }
        const T counterLo = L::Load(lo), counterHi = L::Load(hi);
        T cv[8], m[16];
        for (int i = 0; i < 8; ++i)
            cv[i] = L::Set(IV[i]);
        for (std::size_t block = 0; block < ChunkBytes / BlockBytes; ++block) {
            L::LoadTransposed(rows, m);
            // Each lane's pointer moves one block forward, so sixteen passes cover the 1024-byte
            // chunk.
            for (auto& row : rows)
                row += BlockBytes;
            // Block 0 carries ChunkStart and block 15 ChunkEnd, as in the single-chunk version.
            const std::uint32_t flags =
                (block == 0 ? ChunkStart : 0) | (block == ChunkBytes / BlockBytes - 1 ? ChunkEnd : 0);
            CompressLanes<L>(cv, m, counterLo, counterHi, flags);
        }
        StoreValues<L>(cv, used, Values + 8 * done);
    }
}

// Each batch reads all its children before it writes, so Values may be Children.
template <class L> void ParentsOnLanes(const std::uint32_t* Children, std::size_t Count, std::uint32_t* Values)
{
    using T = typename L::T;
    // Writes of one batch end at 8 * (done + used), which is never past 16 times the next batch's
    // start, so aliasing never overwrites children not yet read.
    for (std::size_t done = 0; done < Count; done += L::Count) {
        const std::size_t used = std::min(L::Count, Count - done);
        const std::uint8_t* rows[L::Count];
        // Two children's chaining values make 16 words, exactly one 64-byte block, so the rows are
        // one block apart.
        BatchRows<L>(reinterpret_cast<const std::uint8_t*>(Children + 16 * done), BlockBytes, used, rows);
        T cv[8], m[16];
        for (int i = 0; i < 8; ++i)
            cv[i] = L::Set(IV[i]);
        L::LoadTransposed(rows, m);
        const T zero = L::Set(0);
        // Parents always use counter zero, a full block length and only the Parent flag, in one
        // compression.
        CompressLanes<L>(cv, m, zero, zero, Parent);
        StoreValues<L>(cv, used, Values + 8 * done);
    }
}

} // namespace
} // namespace blake3_detail
