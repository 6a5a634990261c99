// Byte order, rotations and unaligned loads/stores shared by every engine.
#pragma once

#include <cstdint>
#include <cstring>
#include <bit>

namespace bytes {

inline std::uint32_t LoadLE32(const std::uint8_t* p)
{
    std::uint32_t v;
    // memcpy reads the four bytes from any alignment without breaking type aliasing rules.
    std::memcpy(&v, p, 4);
    // Little endian is swapped only on big-endian hosts; if constexpr drops the other branch at
    // compile time.
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

inline std::uint32_t LoadBE32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    // Big endian is the mirror case: swapped on little-endian hosts.
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
}

inline std::uint64_t LoadLE64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

inline std::uint64_t LoadBE64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

inline void StoreLE32(std::uint8_t* p, std::uint32_t v)
{
    // Stores swap before copying out, so a store followed by the matching load gives back v.
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

inline void StoreBE32(std::uint8_t* p, std::uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

inline void StoreLE64(std::uint8_t* p, std::uint64_t v)
{
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

inline void StoreBE64(std::uint8_t* p, std::uint64_t v)
{
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

constexpr std::uint32_t Rotl32(std::uint32_t x, int n)
{
    // std::rotl takes n modulo 32, and a negative n rotates the other way.
    return std::rotl(x, n);
}
constexpr std::uint32_t Rotr32(std::uint32_t x, int n)
{
    return std::rotr(x, n);
}
constexpr std::uint64_t Rotr64(std::uint64_t x, int n)
{
    return std::rotr(x, n);
}

// Clears memory in a way the optimiser may not drop, so burnt state really is gone.
inline void SecureZero(void* p, std::size_t n)
{
    std::memset(p, 0, n);
    // The empty asm takes p as input and clobbers memory, so the compiler must assume the zeroed
    // bytes are read and keeps the memset.
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

} // namespace bytes
