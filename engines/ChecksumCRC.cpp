// CRC-16/ARC and CRC-32: the byte step's table, slicing-by-8 and the bytewise reference.
#include "ChecksumCRC.h"
#include "ByteOrder.h"

// Checks the generated tables at compile time: entry 128 equals the polynomial because its single
// set bit reaches bit 0 after seven shifts, and the eighth step XORs R into zero.
static_assert(crc::Table16[1] == 0xC0C1 && crc::Table16[128] == 0xA001 && crc::Table16[255] == 0x4040);
static_assert(crc::Table32[1] == 0x77073096 && crc::Table32[128] == 0xEDB88320 && crc::Table32[255] == 0x2D02EF8D);

namespace crc {

namespace {

// Slice k maps a byte followed by k zero bytes.
template <class TValue> constexpr std::array<std::array<TValue, 256>, 8> MakeSlices(const std::array<TValue, 256>& base)
{
    std::array<std::array<TValue, 256>, 8> t{};
    t[0] = base;
    // Slice k is slice k-1 run through one more zero byte: shift out the low byte and XOR in the
    // base entry that byte indexes.
    for (int k = 1; k < 8; ++k)
        for (unsigned i = 0; i < 256; ++i)
            t[k][i] = static_cast<TValue>((t[k - 1][i] >> 8) ^ base[t[k - 1][i] & 0xFF]);
    return t;
}

constexpr auto Slices16 = MakeSlices(Table16);
constexpr auto Slices32 = MakeSlices(Table32);

template <class TValue, const std::array<TValue, 256>& Table>
TValue Bytewise(TValue v, const std::uint8_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        v = static_cast<TValue>((v >> 8) ^ Table[(p[i] ^ v) & 0xFF]);
    return v;
}

// Eight bytes per step: the running value is folded into the first bytes of the word.
template <class TValue, const std::array<std::array<TValue, 256>, 8>& T>
TValue Slicing8(TValue v, const std::uint8_t* p, std::size_t n)
{
    for (; n >= 8; n -= 8, p += 8) {
        // The little-endian load gives the same byte order on any host; the running value, at most
        // four bytes wide, is XORed into the word's lowest bytes, as the bytewise step does one
        // byte at a time.
        const std::uint64_t w = bytes::LoadLE64(p) ^ v;
        // The first byte still has seven bytes after it in the word, so it takes slice 7; the last
        // byte takes slice 0.
        v = static_cast<TValue>(T[7][w & 0xFF] ^ T[6][(w >> 8) & 0xFF] ^ T[5][(w >> 16) & 0xFF] ^
                                T[4][(w >> 24) & 0xFF] ^ T[3][(w >> 32) & 0xFF] ^ T[2][(w >> 40) & 0xFF] ^
                                T[1][(w >> 48) & 0xFF] ^ T[0][w >> 56]);
    }
    // Fewer than eight bytes remain, and slice 0 is the base table, so this is the bytewise step.
    for (std::size_t i = 0; i < n; ++i)
        v = static_cast<TValue>((v >> 8) ^ T[0][(p[i] ^ v) & 0xFF]);
    return v;
}

} // namespace

// Non-template wrappers give each variant an address that fits the block-function pointer types.
std::uint16_t Update16Bytewise(std::uint16_t v, const std::uint8_t* p, std::size_t n)
{
    return Bytewise<std::uint16_t, Table16>(v, p, n);
}
std::uint32_t Update32Bytewise(std::uint32_t v, const std::uint8_t* p, std::size_t n)
{
    return Bytewise<std::uint32_t, Table32>(v, p, n);
}
std::uint16_t Update16Slicing8(std::uint16_t v, const std::uint8_t* p, std::size_t n)
{
    return Slicing8<std::uint16_t, Slices16>(v, p, n);
}
std::uint32_t Update32Slicing8(std::uint32_t v, const std::uint8_t* p, std::size_t n)
{
    return Slicing8<std::uint32_t, Slices32>(v, p, n);
}

} // namespace crc
