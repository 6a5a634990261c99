// CRC-16/ARC and CRC-32 by carry-less-multiplication folding (compiled with -mpclmul -msse4.1 for
// this file only). Sixteen-byte chunks are folded forward, four streams at a time, until one
// chunk remains whose CRC equals the message's; the table finishes it and the tail.
#include "ChecksumCRC.h"

#include <immintrin.h>

namespace crc {

namespace {

// Fold constants for a distance of D bits, as two reflected 64-bit polynomials:
// high qword x^(D-1) mod P, low qword x^(D+63) mod P.
struct TFoldConstants {
    __m128i d128, d256, d384, d512;
};

inline __m128i Fold(__m128i x, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

inline __m128i Load(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

template <class TValue, const std::array<TValue, 256>& Table>
TValue Finish(TValue v, __m128i x, const std::uint8_t* p, std::size_t n)
{
    alignas(16) std::uint8_t last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x);
    for (std::uint8_t b : last)
        v = static_cast<TValue>((v >> 8) ^ Table[(b ^ v) & 0xFF]);
    for (std::size_t i = 0; i < n; ++i)
        v = static_cast<TValue>((v >> 8) ^ Table[(p[i] ^ v) & 0xFF]);
    return v;
}

template <class TValue, const std::array<TValue, 256>& Table>
TValue FoldUpdate(TValue v, const std::uint8_t* p, std::size_t n, const TFoldConstants& k,
                  TValue (*Short)(TValue, const std::uint8_t*, std::size_t))
{
    if (n < 64) return Short(v, p, n);
    // The running value joins the message's first bytes.
    __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(v)));
    __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        x0 = _mm_xor_si128(Fold(x0, k.d512), Load(p));
        x1 = _mm_xor_si128(Fold(x1, k.d512), Load(p + 16));
        x2 = _mm_xor_si128(Fold(x2, k.d512), Load(p + 32));
        x3 = _mm_xor_si128(Fold(x3, k.d512), Load(p + 48));
    }
    __m128i x = _mm_xor_si128(_mm_xor_si128(Fold(x0, k.d384), Fold(x1, k.d256)), _mm_xor_si128(Fold(x2, k.d128), x3));
    for (; n >= 16; p += 16, n -= 16)
        x = _mm_xor_si128(Fold(x, k.d128), Load(p));
    return Finish<TValue, Table>(0, x, p, n);
}

const TFoldConstants& Constants32()
{
    static const TFoldConstants k = {
        _mm_set_epi64x(static_cast<long long>(0x9BA54C6F00000000ull), static_cast<long long>(0x65673B4600000000ull)),
        _mm_set_epi64x(static_cast<long long>(0x01B5FD1D00000000ull), static_cast<long long>(0x9570D49500000000ull)),
        _mm_set_epi64x(static_cast<long long>(0x2A28386200000000ull), static_cast<long long>(0x69CCFC0D00000000ull)),
        _mm_set_epi64x(static_cast<long long>(0xCAD38E8F00000000ull), static_cast<long long>(0x653D982200000000ull)),
    };
    return k;
}

const TFoldConstants& Constants16()
{
    static const TFoldConstants k = {
        _mm_set_epi64x(static_cast<long long>(0xC100000000000000ull), static_cast<long long>(0xCCD0000000000000ull)),
        _mm_set_epi64x(static_cast<long long>(0x5001000000000000ull), static_cast<long long>(0xC991000000000000ull)),
        _mm_set_epi64x(static_cast<long long>(0xAC91000000000000ull), static_cast<long long>(0xAAA4000000000000ull)),
        _mm_set_epi64x(static_cast<long long>(0x8101000000000000ull), static_cast<long long>(0xC450000000000000ull)),
    };
    return k;
}

} // namespace

std::uint16_t Update16Clmul(std::uint16_t v, const std::uint8_t* p, std::size_t n)
{
    return FoldUpdate<std::uint16_t, Table16>(v, p, n, Constants16(), &Update16Slicing8);
}

std::uint32_t Update32Clmul(std::uint32_t v, const std::uint8_t* p, std::size_t n)
{
    return FoldUpdate<std::uint32_t, Table32>(v, p, n, Constants32(), &Update32Slicing8);
}

} // namespace crc
