// CRC-16/ARC and CRC-32 (zlib, PNG) over the checksum contract.
#pragma once

#include "Checksum.h"

#include <array>

#include "CpuFeatures.h"

namespace crc {

// The 256-entry table of a reflected CRC with bit-reversed polynomial R.
template <class TValue> constexpr std::array<TValue, 256> MakeTable(TValue R)
{
    std::array<TValue, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        TValue c = static_cast<TValue>(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<TValue>((c >> 1) ^ R) : static_cast<TValue>(c >> 1);
        table[i] = c;
    }
    return table;
}

inline constexpr auto Table16 = MakeTable<std::uint16_t>(0xA001);
inline constexpr auto Table32 = MakeTable<std::uint32_t>(0xEDB88320);

// Block updates of the running value (no start or end step). All variants give the byte step's result.

std::uint16_t Update16Bytewise(std::uint16_t Running, const std::uint8_t* Data, std::size_t Length);
std::uint32_t Update32Bytewise(std::uint32_t Running, const std::uint8_t* Data, std::size_t Length);
std::uint16_t Update16Slicing8(std::uint16_t Running, const std::uint8_t* Data, std::size_t Length);
std::uint32_t Update32Slicing8(std::uint32_t Running, const std::uint8_t* Data, std::size_t Length);
// Carry-less-multiplication folding; only where the processor has PCLMULQDQ and SSE4.1.
std::uint16_t Update16Clmul(std::uint16_t Running, const std::uint8_t* Data, std::size_t Length);
std::uint32_t Update32Clmul(std::uint32_t Running, const std::uint8_t* Data, std::size_t Length);

} // namespace crc

class TChecksumCRC16 final : public TChecksum16 {
public:
    // Update: a path of this processor other than the chosen one (tests).
    explicit TChecksumCRC16(TCrcUpdate16 Update = ActiveBlockFunctions().Crc16)
        : fUpdate(Update)
    {
    }
    void HashStart(std::uint16_t& VRunningHash) override { VRunningHash = 0; }
    void HashByte(std::uint16_t& VRunningHash, std::uint8_t AByte) override
    {
        VRunningHash = static_cast<std::uint16_t>((VRunningHash >> 8) ^ crc::Table16[(AByte ^ VRunningHash) & 0xFF]);
    }
    void HashBlock(std::uint16_t& VRunningHash, const std::uint8_t* Data, std::size_t Length) override
    {
        VRunningHash = fUpdate(VRunningHash, Data, Length);
    }

private:
    const TCrcUpdate16 fUpdate;
};

class TChecksumCRC32 final : public TChecksum32 {
public:
    explicit TChecksumCRC32(TCrcUpdate32 Update = ActiveBlockFunctions().Crc32)
        : fUpdate(Update)
    {
    }
    void HashStart(std::uint32_t& VRunningHash) override { VRunningHash = 0xFFFFFFFF; }
    void HashEnd(std::uint32_t& VRunningHash) override { VRunningHash ^= 0xFFFFFFFF; }
    void HashByte(std::uint32_t& VRunningHash, std::uint8_t AByte) override
    {
        VRunningHash = (VRunningHash >> 8) ^ crc::Table32[(AByte ^ VRunningHash) & 0xFF];
    }
    void HashBlock(std::uint32_t& VRunningHash, const std::uint8_t* Data, std::size_t Length) override
    {
        VRunningHash = fUpdate(VRunningHash, Data, Length);
    }

private:
    const TCrcUpdate32 fUpdate;
};
