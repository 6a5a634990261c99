// RFC 7693 BLAKE2b and BLAKE2s: the portable compression functions and the shared buffering.
#include "DigestBlake2.h"
#include "Blake2Compress.h"

using namespace bytes;
using namespace blake2_detail;

void TDigestBlake2b::PortableBlocks(std::uint64_t* State, std::uint64_t* Counter, const std::uint8_t* Blocks,
                                    std::size_t Count, std::uint64_t Increment, std::uint64_t FinalFlag)
{
    // A static member that forwards to the shared compression, so its address fits TBlake2bBlocks
    // and serves as the portable choice.
    Blake2bBlocks(State, Counter, Blocks, Count, Increment, FinalFlag);
}

void TDigestBlake2s::PortableBlocks(std::uint32_t* State, std::uint64_t* Counter, const std::uint8_t* Blocks,
                                    std::size_t Count, std::uint32_t Increment, std::uint32_t FinalFlag)
{
    // The counter is raised before each compression, so it counts the bytes up to the end of the
    // current block; BLAKE2s passes this 64-bit count as two 32-bit words.
    for (; Count > 0; --Count, Blocks += 64) {
        *Counter += Increment;
        std::uint32_t m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = LoadLE32(Blocks + 4 * i);
        // RFC 7693's BLAKE2s parameters: rotations 16, 12, 8 and 7, and ten rounds.
        TBlake2Rounds<std::uint32_t, 16, 12, 8, 7>::Compress<10>(State, m, Blake2sIV,
                                                                 static_cast<std::uint32_t>(*Counter),
                                                                 static_cast<std::uint32_t>(*Counter >> 32), FinalFlag);
    }
}

template <class TWord, class TBlocks, unsigned BlockSize> void TBlake2Engine<TWord, TBlocks, BlockSize>::Burn()
{
    SecureZero(fState, sizeof fState);
    SecureZero(fCount, sizeof fCount);
    SecureZero(fBuffer, sizeof fBuffer);
    fIndex = 0;
    fInitialized = false;
}

template <class TWord, class TBlocks, unsigned BlockSize>
void TBlake2Engine<TWord, TBlocks, BlockSize>::Start(const TWord* InitialValue, unsigned DigestBytes)
{
    Burn();
    std::memcpy(fState, InitialValue, sizeof fState);
    // Parameter byte 0 is the digest length, byte 1 the key length (zero), and bytes 2 and 3 the
    // fanout and depth (one each); for BLAKE2b's 64 bytes the first word is XORed with 0x01010040.
    fState[0] ^= 0x01010000u ^ DigestBytes;
    fInitialized = true;
}

template <class TWord, class TBlocks, unsigned BlockSize>
void TBlake2Engine<TWord, TBlocks, BlockSize>::Update(const void* Buffer, std::uint32_t Size)
{
    RequireInitialized();
    if (Size == 0) return; // an empty buffer may come as a null pointer, which memcpy must not see
    const auto* p = static_cast<const std::uint8_t*>(Buffer);
    // Input that fits, even exactly, stays buffered: with BlockSize 64, fIndex 0 and Size 64,
    // nothing is compressed and fIndex becomes 64, since this block may still be the last.
    if (Size <= BlockSize - fIndex) {
        std::memcpy(fBuffer + fIndex, p, Size);
        fIndex += Size;
        return;
    }
    // More than fits: the buffer's block is not the last, nor is any whole block followed by input.
    if (fIndex != 0) {
        // room is zero when the buffer is already full; the buffer is compressed with a zero flag
        // because Size > room shows that more input follows.
        const unsigned room = BlockSize - fIndex;
        std::memcpy(fBuffer + fIndex, p, room);
        fBlocks(fState, fCount, fBuffer, 1, BlockSize, 0);
        p += room;
        Size -= room;
    }
    // Size is at least 1 here, and subtracting one keeps between 1 and BlockSize bytes back for
    // the buffer: with 64-byte blocks, 128 bytes give one whole block with 64 kept, and 129 give
    // two with 1 kept.
    const std::size_t whole = (Size - 1) / BlockSize;
    if (whole != 0) {
        fBlocks(fState, fCount, p, whole, BlockSize, 0);
        p += whole * BlockSize;
        Size -= static_cast<std::uint32_t>(whole * BlockSize);
    }
    std::memcpy(fBuffer, p, Size);
    fIndex = Size;
}

template <class TWord, class TBlocks, unsigned BlockSize>
void TBlake2Engine<TWord, TBlocks, BlockSize>::FinishInto(void* Digest, unsigned DigestBytes)
{
    RequireInitialized();
    // The zero padding adds nothing to the counter, because Increment is fIndex, the real byte
    // count; the all-ones flag marks the last block, and an empty message compresses one zero
    // block at counter 0.
    std::memset(fBuffer + fIndex, 0, BlockSize - fIndex);
    fBlocks(fState, fCount, fBuffer, 1, static_cast<TWord>(fIndex), ~TWord(0));
    std::uint8_t out[64];
    // All eight state words are written little-endian; BLAKE2s fills only 32 of the 64 bytes, and
    // the digest takes the first DigestBytes.
    for (unsigned i = 0; i < 8; ++i) {
        if constexpr (sizeof(TWord) == 8)
            StoreLE64(out + 8 * i, fState[i]);
        else
            StoreLE32(out + 4 * i, fState[i]);
    }
    std::memcpy(Digest, out, DigestBytes);
    SecureZero(out, sizeof out);
    // The engine is wiped once the digest is written, so another message needs Init first.
    Burn();
}

template class TBlake2Engine<std::uint64_t, TBlake2bBlocks, 128>;
template class TBlake2Engine<std::uint32_t, TBlake2sBlocks, 64>;

void TDigestBlake2b::Init()
{
    Start(Blake2bIV, 64);
}

void TDigestBlake2b::Final(void* Digest)
{
    FinishInto(Digest, 64);
}

void TDigestBlake2s::Init()
{
    Start(Blake2sIV, 32);
}

void TDigestBlake2s::Final(void* Digest)
{
    FinishInto(Digest, 32);
}

// RFC 7693 appendices (the message "abc"), and the empty message.
bool TDigestBlake2b::SelfTest()
{
    return RunSelfTest<TDigestBlake2b>("abc",
                                       "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab79"
                                       "2dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923",
                                       "",
                                       "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419d25e1031afee58"
                                       "5313896444934eb04b903a685b1448b755d56f701afe9be2ce");
}

bool TDigestBlake2s::SelfTest()
{
    return RunSelfTest<TDigestBlake2s>("abc", "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982", "",
                                       "69217a3079908094e11121d042354a7c1f55b6482ca1a51e1b250dfd1ed0eef9");
}
