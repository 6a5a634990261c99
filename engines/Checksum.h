// Byte-at-a-time checksum engines: a running value driven through start, byte and end steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TStream;

class TChecksum {
public:
    TChecksum() = default;
    virtual ~TChecksum() = default;

    static bool IsAvailable() { return true; }

    // The result bytes over a range: a negative AStartPos means the current position,
    // a negative ASize means up to the end.
    std::vector<std::uint8_t> HashStream(TStream& AStream, std::int64_t AStartPos = -1, std::int64_t ASize = -1);

protected:
    // Reads Count bytes (fewer if the stream ends) and returns the result, least significant byte first.
    virtual std::vector<std::uint8_t> DigestStream(TStream& AStream, std::int64_t Count) = 0;
    virtual std::string ResultToHex(const std::vector<std::uint8_t>& Result) const = 0;

    // Reads the stream in blocks of at most 1024 bytes, handing each block to Consume, until
    // Count bytes are read or a read returns nothing.
    template <class TConsume> static void ReadBlocks(TStream& AStream, std::int64_t Count, TConsume&& Consume);
};

template <class TValue> class TChecksumOfWidth : public TChecksum {
public:
    virtual void HashStart(TValue& VRunningHash) = 0;
    virtual void HashEnd(TValue& VRunningHash) { (void)VRunningHash; }
    virtual void HashByte(TValue& VRunningHash, std::uint8_t AByte) = 0;

    // The checksum of the bytes from the stream's current position to its end.
    TValue HashValue(TStream& AStream);

    // Feeds a block through HashByte; engines replace it with their own tight loop. Start, any
    // number of blocks and end give HashValue's result for the bytes in order.
    virtual void HashBlock(TValue& VRunningHash, const std::uint8_t* Data, std::size_t Length);

protected:
    std::vector<std::uint8_t> DigestStream(TStream& AStream, std::int64_t Count) override;
    std::string ResultToHex(const std::vector<std::uint8_t>& Result) const override;
};

using TChecksum16 = TChecksumOfWidth<std::uint16_t>;
using TChecksum32 = TChecksumOfWidth<std::uint32_t>;

extern template class TChecksumOfWidth<std::uint16_t>;
extern template class TChecksumOfWidth<std::uint32_t>;
