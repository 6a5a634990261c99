// CRC-16/ARC and CRC-32 over streams: catalogue check values, ranges, positions and short reads.
#include "ChecksumCRC.h"
#include "Stream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One input with its expected CRC-16 and CRC-32.
struct CrcCase {
    std::string input;
    std::uint16_t crc16;
    std::uint32_t crc32;
};

TEST(Checksum, KnownValues)
{
    // With a zero start value, zero bytes leave CRC-16/ARC at 0, while CRC-32's inverted start
    // makes its value depend on the count of zero bytes.
    const std::vector<CrcCase> cases = {
        {"", 0x0000, 0x00000000},
        {"a", 0xE8C1, 0xE8B7BE43},
        {"abc", 0x9738, 0x352441C2},
        {"123456789", 0xBB3D, 0xCBF43926},
        {std::string(1024, '\0'), 0x0000, 0xEFB5AF2E},
        {std::string(5000, '\0'), 0x0000, 0xD8E50EA8},
    };
    for (const CrcCase& c : cases) {
        TMemoryStream s16(c.input.data(), static_cast<std::int64_t>(c.input.size()));
        // A second stream, because each HashValue reads its stream to the end.
        TMemoryStream s32(c.input.data(), static_cast<std::int64_t>(c.input.size()));
        EXPECT_EQ(TChecksumCRC16().HashValue(s16), c.crc16) << c.input.size();
        EXPECT_EQ(TChecksumCRC32().HashValue(s32), c.crc32) << c.input.size();
        // HashValue reads to the end, leaving Position at the input size.
        EXPECT_EQ(s32.Position(), static_cast<std::int64_t>(c.input.size()));
    }
}

// The block loop must agree with the defining byte step for every length across read boundaries.
TEST(Checksum, BlockLoopAgreesWithTheByteStep)
{
    // As 131 is odd, i * 131 + 7 taken mod 256 runs through all 256 byte values every 256 steps.
    std::vector<std::uint8_t> data(3000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 131 + 7);
    for (std::size_t length : {1u, 1023u, 1024u, 1025u, 2049u, 3000u}) {
        TChecksumCRC16 c16;
        TChecksumCRC32 c32;
        std::uint16_t v16;
        std::uint32_t v32;
        // HashStart, HashByte per byte, then HashEnd give the reference value the stream loop must
        // match.
        c16.HashStart(v16);
        c32.HashStart(v32);
        for (std::size_t i = 0; i < length; ++i) {
            c16.HashByte(v16, data[i]);
            c32.HashByte(v32, data[i]);
        }
        c16.HashEnd(v16);
        c32.HashEnd(v32);
        TMemoryStream a(data.data(), static_cast<std::int64_t>(length));
        TMemoryStream b(data.data(), static_cast<std::int64_t>(length));
        EXPECT_EQ(c16.HashValue(a), v16) << length;
        EXPECT_EQ(c32.HashValue(b), v32) << length;
    }
}

TEST(Checksum, StartsAtTheCurrentPositionAndHonoursRanges)
{
    const std::string text = "xyz123456789";
    TMemoryStream stream(text.data(), static_cast<std::int64_t>(text.size()));
    // Skipping "xyz" leaves "123456789", whose CRC-32 is the one in KnownValues.
    stream.Seek(3);
    EXPECT_EQ(TChecksumCRC32().HashValue(stream), 0xCBF43926u);
    // The second call starts where the first stopped, so it hashes nothing and returns the
    // empty-input value.
    EXPECT_EQ(TChecksumCRC32().HashValue(stream), 0u); // already at the end
    stream.Seek(0);

    // Hashes 9 bytes from offset 3, again "123456789"; 0xCBF43926 comes back as 26 39 F4 CB.
    const std::vector<std::uint8_t> bytes = TChecksumCRC32().HashStream(stream, 3, 9);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x26, 0x39, 0xF4, 0xCB})); // least significant first
    // A count of 100 runs past the 12-byte stream; only the 9 bytes present are hashed, giving
    // 0xBB3D low byte first.
    EXPECT_EQ(TChecksumCRC16().HashStream(stream, 3, 100), (std::vector<std::uint8_t>{0x3D, 0xBB}));
    stream.Seek(3);
    // A start of -1 means the current position, 3; "123" is hashed and the stream ends at 6.
    EXPECT_EQ(TChecksumCRC16().HashStream(stream, -1, 3),
              (std::vector<std::uint8_t>{0x04, 0xBA})); // "123" gives 0xBA04
    EXPECT_EQ(stream.Position(), 6);
}

// A stream that hands out data in short reads, then fails.
class ShortReadStream : public TStream {
public:
    explicit ShortReadStream(std::string data, bool throwAtEnd)
        : fData(std::move(data))
        , fThrow(throwAtEnd)
    {
    }
    std::int64_t Read(void* buffer, std::int64_t count) override
    {
        if (fPos >= static_cast<std::int64_t>(fData.size())) {
            if (fThrow) throw std::runtime_error("device gone");
            return -1;
        }
        // At most 5 bytes per read, so the 9-byte input arrives as 5 then 4 and callers must loop.
        const std::int64_t n = std::min<std::int64_t>({count, 5, static_cast<std::int64_t>(fData.size()) - fPos});
        std::memcpy(buffer, fData.data() + fPos, static_cast<std::size_t>(n));
        fPos += n;
        return n;
    }
    std::int64_t Position() const override { return fPos; }
    void Seek(std::int64_t p) override { fPos = p; }
    // Claims more than it has, as a file that shrinks while being read.
    std::int64_t Size() const override { return static_cast<std::int64_t>(fData.size()) + 1000; }

private:
    std::string fData;
    bool fThrow;
    std::int64_t fPos = 0;
};

TEST(Checksum, ShortAndFailedReadsEndTheLoopQuietlyButStreamExceptionsPass)
{
    ShortReadStream quiet("123456789", false);
    // Size claims 1009 bytes but data ends at 9; the -1 read must stop the loop with the 9-byte
    // check value.
    EXPECT_EQ(TChecksumCRC32().HashValue(quiet), 0xCBF43926u);
    ShortReadStream throwing("123456789", true);
    // The exception from Read must reach the caller rather than be swallowed.
    EXPECT_THROW(TChecksumCRC32().HashValue(throwing), std::runtime_error);
}

} // namespace
