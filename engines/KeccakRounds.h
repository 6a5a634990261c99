// Keccak-f[1600] in plain C++, written out lane by lane: the portable absorb function and the
// BMI build use it. Pi is folded into which lanes each output plane reads, and the column
// parities for the next round's theta are gathered as chi writes its lanes.
#pragma once

#include "ByteOrder.h"
#include "KeccakConstants.h"

#include <bit>
#include <cstddef>

namespace keccak_detail {
// Internal linkage: one copy per instruction set.
namespace {

// One round from A into E; C holds the column parities of A on entry and of E on return.
inline void Round(const std::uint64_t* A, std::uint64_t* E, std::uint64_t* c, std::uint64_t Rc)
{
    const std::uint64_t d0 = c[4] ^ std::rotl(c[1], 1), d1 = c[0] ^ std::rotl(c[2], 1), d2 = c[1] ^ std::rotl(c[3], 1);
    const std::uint64_t d3 = c[2] ^ std::rotl(c[4], 1), d4 = c[3] ^ std::rotl(c[0], 1);
    const std::uint64_t d[5] = {d0, d1, d2, d3, d4};
    std::uint64_t b0, b1, b2, b3, b4;
    b0 = A[0] ^ d[0];
    b1 = std::rotl(A[6] ^ d[1], 44);
    b2 = std::rotl(A[12] ^ d[2], 43);
    b3 = std::rotl(A[18] ^ d[3], 21);
    b4 = std::rotl(A[24] ^ d[4], 14);
    E[0] = b0 ^ (~b1 & b2) ^ Rc;
    E[1] = b1 ^ (~b2 & b3);
    E[2] = b2 ^ (~b3 & b4);
    E[3] = b3 ^ (~b4 & b0);
    E[4] = b4 ^ (~b0 & b1);
    c[0] = E[0];
    c[1] = E[1];
    c[2] = E[2];
    c[3] = E[3];
    c[4] = E[4];
    b0 = std::rotl(A[3] ^ d[3], 28);
    b1 = std::rotl(A[9] ^ d[4], 20);
    b2 = std::rotl(A[10] ^ d[0], 3);
    b3 = std::rotl(A[16] ^ d[1], 45);
    b4 = std::rotl(A[22] ^ d[2], 61);
    E[5] = b0 ^ (~b1 & b2);
    E[6] = b1 ^ (~b2 & b3);
    E[7] = b2 ^ (~b3 & b4);
    E[8] = b3 ^ (~b4 & b0);
    E[9] = b4 ^ (~b0 & b1);
    c[0] ^= E[5];
    c[1] ^= E[6];
    c[2] ^= E[7];
    c[3] ^= E[8];
    c[4] ^= E[9];
    b0 = std::rotl(A[1] ^ d[1], 1);
    b1 = std::rotl(A[7] ^ d[2], 6);
    b2 = std::rotl(A[13] ^ d[3], 25);
    b3 = std::rotl(A[19] ^ d[4], 8);
    b4 = std::rotl(A[20] ^ d[0], 18);
    E[10] = b0 ^ (~b1 & b2);
    E[11] = b1 ^ (~b2 & b3);
    E[12] = b2 ^ (~b3 & b4);
    E[13] = b3 ^ (~b4 & b0);
    E[14] = b4 ^ (~b0 & b1);
    c[0] ^= E[10];
    c[1] ^= E[11];
    c[2] ^= E[12];
    c[3] ^= E[13];
    c[4] ^= E[14];
    b0 = std::rotl(A[4] ^ d[4], 27);
    b1 = std::rotl(A[5] ^ d[0], 36);
    b2 = std::rotl(A[11] ^ d[1], 10);
    b3 = std::rotl(A[17] ^ d[2], 15);
    b4 = std::rotl(A[23] ^ d[3], 56);
    E[15] = b0 ^ (~b1 & b2);
    E[16] = b1 ^ (~b2 & b3);
    E[17] = b2 ^ (~b3 & b4);
    E[18] = b3 ^ (~b4 & b0);
    E[19] = b4 ^ (~b0 & b1);
    c[0] ^= E[15];
    c[1] ^= E[16];
    c[2] ^= E[17];
    c[3] ^= E[18];
    c[4] ^= E[19];
    b0 = std::rotl(A[2] ^ d[2], 62);
    b1 = std::rotl(A[8] ^ d[3], 55);
    b2 = std::rotl(A[14] ^ d[4], 39);
    b3 = std::rotl(A[15] ^ d[0], 41);
    b4 = std::rotl(A[21] ^ d[1], 2);
    E[20] = b0 ^ (~b1 & b2);
    E[21] = b1 ^ (~b2 & b3);
    E[22] = b2 ^ (~b3 & b4);
    E[23] = b3 ^ (~b4 & b0);
    E[24] = b4 ^ (~b0 & b1);
    c[0] ^= E[20];
    c[1] ^= E[21];
    c[2] ^= E[22];
    c[3] ^= E[23];
    c[4] ^= E[24];
}

inline void Absorb(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count, unsigned RateWords)
{
    std::uint64_t a[25], e[25], c[5];
    std::memcpy(a, State, sizeof a);
    for (; Count > 0; --Count, Blocks += 8 * RateWords) {
        for (unsigned i = 0; i < RateWords; ++i)
            a[i] ^= bytes::LoadLE64(Blocks + 8 * i);
        for (int x = 0; x < 5; ++x)
            c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
        for (int r = 0; r < 24; r += 2) {
            Round(a, e, c, RoundConstants[r]);
            Round(e, a, c, RoundConstants[r + 1]);
        }
    }
    std::memcpy(State, a, sizeof a);
    bytes::SecureZero(e, sizeof e);
}

} // namespace
} // namespace keccak_detail
