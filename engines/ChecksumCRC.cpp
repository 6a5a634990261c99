#include "ChecksumCRC.h"

static_assert(crc::Table16[1] == 0xC0C1 && crc::Table16[128] == 0xA001 && crc::Table16[255] == 0x4040);
static_assert(crc::Table32[1] == 0x77073096 && crc::Table32[128] == 0xEDB88320 && crc::Table32[255] == 0x2D02EF8D);

// Same step as HashByte, without a virtual call per byte.
void TChecksumCRC16::HashBlock(std::uint16_t& VRunningHash, const std::uint8_t* Data, std::size_t Length)
{
    std::uint16_t v = VRunningHash;
    for (std::size_t i = 0; i < Length; ++i) v = static_cast<std::uint16_t>((v >> 8) ^ crc::Table16[(Data[i] ^ v) & 0xFF]);
    VRunningHash = v;
}

void TChecksumCRC32::HashBlock(std::uint32_t& VRunningHash, const std::uint8_t* Data, std::size_t Length)
{
    std::uint32_t v = VRunningHash;
    for (std::size_t i = 0; i < Length; ++i) v = (v >> 8) ^ crc::Table32[(Data[i] ^ v) & 0xFF];
    VRunningHash = v;
}
