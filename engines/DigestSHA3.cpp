// FIPS 202 SHA-3: the sponge over Keccak-f[1600] and the four fixed-length widths.
#include "DigestSHA3.h"
#include "KeccakRounds.h"

using namespace bytes;

void TDigestSHA3Base::PortableAbsorb(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count,
                                     unsigned RateWords)
{
    keccak_detail::Absorb(State, Blocks, Count, RateWords);
}

// Rate is the block length in bytes, 200 minus twice the digest bytes. That gives 144, 136, 104 or
// 72 for the four widths, each within the 168-byte buffer and a whole number of 8-byte lanes.
TDigestSHA3Base::TDigestSHA3Base(unsigned Rate, TKeccakAbsorb Absorb)
    : fRate(Rate)
    , fAbsorb(Absorb)
{
}

TDigestSHA3Base::~TDigestSHA3Base()
{
    // Wipes only after an Init, leaving a never-used object alone.
    if (fInitialized) TDigestSHA3Base::Burn();
}

void TDigestSHA3Base::Burn()
{
    SecureZero(fState, sizeof fState);
    SecureZero(fBuffer, sizeof fBuffer);
    fIndex = 0;
    fInitialized = false;
}

void TDigestSHA3Base::Init()
{
    // Starts each message from the all-zero sponge state that Burn leaves.
    Burn();
    fInitialized = true;
}

// Tops up a partly filled block, absorbs whole blocks straight from the input, and keeps the tail.
// With rate 136, fIndex 100 and Size 200, 36 bytes finish the buffer, one 136-byte block is
// absorbed from the input and 28 bytes stay.
void TDigestSHA3Base::Update(const void* Buffer, std::uint32_t Size)
{
    RequireInitialized();
    if (Size == 0) return; // an empty buffer may come as a null pointer, which memcpy must not see
    const auto* p = static_cast<const std::uint8_t*>(Buffer);
    if (fIndex != 0) {
        const std::uint32_t room = fRate - fIndex;
        // Strictly less, so a buffer that becomes full is absorbed now and fIndex stays below
        // fRate, leaving Final a byte to pad at.
        if (Size < room) {
            std::memcpy(fBuffer + fIndex, p, Size);
            fIndex += Size;
            return;
        }
        std::memcpy(fBuffer + fIndex, p, room);
        fAbsorb(fState, fBuffer, 1, fRate / 8);
        fIndex = 0;
        p += room;
        Size -= room;
    }
    const std::size_t whole = Size / fRate;
    if (whole != 0) {
        fAbsorb(fState, p, whole, fRate / 8);
        p += whole * fRate;
        Size -= static_cast<std::uint32_t>(whole * fRate);
    }
    std::memcpy(fBuffer, p, Size);
    fIndex = Size;
}

void TDigestSHA3Base::Final(void* Digest)
{
    RequireInitialized();
    // The SHA-3 domain bits 01, then the pad10*1 rule, in the last block.
    std::memset(fBuffer + fIndex, 0, fRate - fIndex);
    fBuffer[fIndex] ^= 0x06;
    fBuffer[fRate - 1] ^= 0x80;
    fAbsorb(fState, fBuffer, 1, fRate / 8);
    // The digest is 28, 32, 48 or 64 bytes. Every rate is at least 72 bytes, so the first eight
    // lanes of one permuted state hold the whole digest.
    const unsigned outBytes = static_cast<unsigned>(HashSize()) / 8;
    std::uint8_t out[64];
    for (unsigned i = 0; i < 8; ++i)
        StoreLE64(out + 8 * i, fState[i]);
    std::memcpy(Digest, out, outBytes);
    SecureZero(out, sizeof out);
    // Burn clears fInitialized, so another Init is needed before the next message.
    Burn();
}

// FIPS 202 examples (the empty message and "abc").
bool TDigestSHA3_224::SelfTest()
{
    return RunSelfTest<TDigestSHA3_224>("", "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7", "abc",
                                        "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf");
}

bool TDigestSHA3_256::SelfTest()
{
    return RunSelfTest<TDigestSHA3_256>("", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a", "abc",
                                        "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532");
}

bool TDigestSHA3_384::SelfTest()
{
    return RunSelfTest<TDigestSHA3_384>(
        "", "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5f004", "abc",
        "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25");
}

bool TDigestSHA3_512::SelfTest()
{
    return RunSelfTest<TDigestSHA3_512>("",
                                        "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f9"
                                        "4c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26",
                                        "abc",
                                        "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3"
                                        "c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0");
}
