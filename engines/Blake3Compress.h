// The BLAKE3 compression function and its constants, shared by the portable path and the ends
// that the vector paths leave to it.
#pragma once

#include "ByteOrder.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace blake3_detail {

inline constexpr std::uint32_t IV[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                        0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

inline constexpr std::uint32_t ChunkStart = 1, ChunkEnd = 2, Parent = 4, Root = 8;

inline constexpr std::size_t ChunkBytes = 1024;
inline constexpr std::size_t BlockBytes = 64;

// The message word each round takes at each position: the permutation applied once per round.
inline constexpr auto Schedule = [] {
    constexpr int permutation[16] = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};
    std::array<std::array<std::uint8_t, 16>, 7> s{};
    for (int i = 0; i < 16; ++i)
        s[0][i] = static_cast<std::uint8_t>(i);
    for (int r = 1; r < 7; ++r)
        for (int i = 0; i < 16; ++i)
            s[r][i] = s[r - 1][permutation[i]];
    return s;
}();

inline void G(std::uint32_t* v, int a, int b, int c, int d, std::uint32_t x, std::uint32_t y)
{
    v[a] = v[a] + v[b] + x;
    v[d] = std::rotr(v[d] ^ v[a], 16);
    v[c] = v[c] + v[d];
    v[b] = std::rotr(v[b] ^ v[c], 12);
    v[a] = v[a] + v[b] + y;
    v[d] = std::rotr(v[d] ^ v[a], 8);
    v[c] = v[c] + v[d];
    v[b] = std::rotr(v[b] ^ v[c], 7);
}

// The sixteen output words of one compression; the first eight are the next chaining value.
inline void Compress(const std::uint32_t* Cv, const std::uint32_t* M, std::uint64_t Counter, std::uint32_t BlockLen,
                     std::uint32_t Flags, std::uint32_t* Out)
{
    std::uint32_t v[16];
    for (int i = 0; i < 8; ++i)
        v[i] = Cv[i];
    for (int i = 0; i < 4; ++i)
        v[8 + i] = IV[i];
    v[12] = static_cast<std::uint32_t>(Counter);
    v[13] = static_cast<std::uint32_t>(Counter >> 32);
    v[14] = BlockLen;
    v[15] = Flags;
#pragma GCC unroll 7
    for (int r = 0; r < 7; ++r) {
        const auto& s = Schedule[r];
        G(v, 0, 4, 8, 12, M[s[0]], M[s[1]]);
        G(v, 1, 5, 9, 13, M[s[2]], M[s[3]]);
        G(v, 2, 6, 10, 14, M[s[4]], M[s[5]]);
        G(v, 3, 7, 11, 15, M[s[6]], M[s[7]]);
        G(v, 0, 5, 10, 15, M[s[8]], M[s[9]]);
        G(v, 1, 6, 11, 12, M[s[10]], M[s[11]]);
        G(v, 2, 7, 8, 13, M[s[12]], M[s[13]]);
        G(v, 3, 4, 9, 14, M[s[14]], M[s[15]]);
    }
    for (int i = 0; i < 8; ++i) {
        Out[i] = v[i] ^ v[i + 8];
        Out[i + 8] = v[i + 8] ^ Cv[i];
    }
}

inline void LoadBlock(const std::uint8_t* Block, std::uint32_t* M)
{
    for (int i = 0; i < 16; ++i)
        M[i] = bytes::LoadLE32(Block + 4 * i);
}

// The chaining value of one whole chunk.
inline void ChunkValue(const std::uint8_t* Chunk, std::uint64_t Counter, std::uint32_t* Value)
{
    std::uint32_t cv[8], m[16], out[16];
    for (int i = 0; i < 8; ++i)
        cv[i] = IV[i];
    for (std::size_t b = 0; b < ChunkBytes / BlockBytes; ++b) {
        const std::uint32_t flags = (b == 0 ? ChunkStart : 0) | (b == ChunkBytes / BlockBytes - 1 ? ChunkEnd : 0);
        LoadBlock(Chunk + b * BlockBytes, m);
        Compress(cv, m, Counter, BlockBytes, flags, out);
        for (int i = 0; i < 8; ++i)
            cv[i] = out[i];
    }
    for (int i = 0; i < 8; ++i)
        Value[i] = cv[i];
}

// The chaining value of a parent of two children whose values are the 16 words at Children.
inline void ParentValue(const std::uint32_t* Children, std::uint32_t* Value)
{
    std::uint32_t out[16];
    Compress(IV, Children, 0, BlockBytes, Parent, out);
    for (int i = 0; i < 8; ++i)
        Value[i] = out[i];
}

} // namespace blake3_detail
