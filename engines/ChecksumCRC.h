// CRC-16/ARC and CRC-32 (zlib, PNG) over the checksum contract.
#pragma once

#include "Checksum.h"

#include <array>

namespace crc {

// The 256-entry table of a reflected CRC with bit-reversed polynomial R.
template <class TValue>
constexpr std::array<TValue, 256> MakeTable(TValue R)
{
    std::array<TValue, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        TValue c = static_cast<TValue>(i);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<TValue>((c >> 1) ^ R) : static_cast<TValue>(c >> 1);
        table[i] = c;
    }
    return table;
}

inline constexpr auto Table16 = MakeTable<std::uint16_t>(0xA001);
inline constexpr auto Table32 = MakeTable<std::uint32_t>(0xEDB88320);

} // namespace crc

class TChecksumCRC16 final : public TChecksum16 {
public:
    void HashStart(std::uint16_t& VRunningHash) override { VRunningHash = 0; }
    void HashByte(std::uint16_t& VRunningHash, std::uint8_t AByte) override
    {
        VRunningHash = static_cast<std::uint16_t>((VRunningHash >> 8) ^ crc::Table16[(AByte ^ VRunningHash) & 0xFF]);
    }

protected:
    void HashBlock(std::uint16_t& VRunningHash, const std::uint8_t* Data, std::size_t Length) override;
};

class TChecksumCRC32 final : public TChecksum32 {
public:
    void HashStart(std::uint32_t& VRunningHash) override { VRunningHash = 0xFFFFFFFF; }
    void HashEnd(std::uint32_t& VRunningHash) override { VRunningHash ^= 0xFFFFFFFF; }
    void HashByte(std::uint32_t& VRunningHash, std::uint8_t AByte) override
    {
        VRunningHash = (VRunningHash >> 8) ^ crc::Table32[(AByte ^ VRunningHash) & 0xFF];
    }

protected:
    void HashBlock(std::uint32_t& VRunningHash, const std::uint8_t* Data, std::size_t Length) override;
};
