// The checksum contract: a stream or buffer driven through the start, block and end steps.
#include "Checksum.h"
#include "Stream.h"

#include <algorithm>

std::vector<std::uint8_t> TChecksum::HashStream(TStream& AStream, std::int64_t AStartPos, std::int64_t ASize)
{
    // Only a non-negative start moves the stream; the default -1 hashes from wherever the stream
    // already is.
    if (AStartPos >= 0) AStream.Seek(AStartPos);
    // Bytes left after the position, clipped by ASize when it is given: with size 100 and position
    // 30, ASize 10 gives 10 and ASize -1 gives 70.
    std::int64_t count = AStream.Size() - AStream.Position();
    if (ASize >= 0) count = std::min(count, ASize);
    return DigestStream(AStream, count);
}

template <class TConsume> void TChecksum::ReadBlocks(TStream& AStream, std::int64_t Count, TConsume&& Consume)
{
    std::uint8_t buffer[1024];
    while (Count > 0) {
        const std::int64_t got = AStream.Read(buffer, std::min<std::int64_t>(Count, sizeof buffer));
        // A read that returns nothing ends the loop early, so a short stream yields the checksum
        // of the bytes actually read, with no error.
        if (got <= 0) break;
        Consume(buffer, static_cast<std::size_t>(got));
        Count -= got;
    }
}

template <class TValue> TValue TChecksumOfWidth<TValue>::HashValue(TStream& AStream)
{
    const std::vector<std::uint8_t> result = HashStream(AStream);
    TValue value = 0;
    // The result bytes are least significant first, so they are folded in from the end: {0x34,
    // 0x12} becomes 0x1234.
    for (std::size_t i = result.size(); i > 0; --i)
        value = static_cast<TValue>((value << 8) | result[i - 1]);
    return value;
}

template <class TValue>
std::vector<std::uint8_t> TChecksumOfWidth<TValue>::DigestStream(TStream& AStream, std::int64_t Count)
{
    // Left unset here; each engine's HashStart must assign it before HashBlock reads it.
    TValue running;
    HashStart(running);
    ReadBlocks(AStream, Count, [&](const std::uint8_t* data, std::size_t n) { HashBlock(running, data, n); });
    HashEnd(running);
    std::vector<std::uint8_t> result(sizeof(TValue));
    // Low byte first, the order HashValue and ResultToHex read back.
    for (std::size_t i = 0; i < sizeof(TValue); ++i)
        result[i] = static_cast<std::uint8_t>(running >> (8 * i));
    return result;
}

template <class TValue> std::string TChecksumOfWidth<TValue>::ResultToHex(const std::vector<std::uint8_t>& Result) const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    // Most significant byte first, in upper-case digits, so {0x34, 0x12} prints as 1234.
    for (std::size_t i = Result.size(); i > 0; --i) {
        hex += digits[Result[i - 1] >> 4];
        hex += digits[Result[i - 1] & 0xF];
    }
    return hex;
}

template <class TValue>
void TChecksumOfWidth<TValue>::HashBlock(TValue& VRunningHash, const std::uint8_t* Data, std::size_t Length)
{
    for (std::size_t i = 0; i < Length; ++i)
        HashByte(VRunningHash, Data[i]);
}

template class TChecksumOfWidth<std::uint16_t>;
template class TChecksumOfWidth<std::uint32_t>;
