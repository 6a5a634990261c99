// The contract every block digest engine follows, and the buffering they all share.
#pragma once

#include "ByteOrder.h"
#include "CpuFeatures.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include "TessalyError.h"
#include <string>
#include <string_view>

class TStream;

class EDigestEngine : public ETessalyError {
public:
    using ETessalyError::ETessalyError;
};

class TDigestEngine {
public:
    TDigestEngine() = default;
    TDigestEngine(const TDigestEngine&) = delete;
    TDigestEngine& operator=(const TDigestEngine&) = delete;
    virtual ~TDigestEngine() = default;

    // Class-level constants of the base; every engine hides them with its own.
    static int GetId() { return -1; }
    static std::string GetAlgorithm() { return {}; }
    static int GetHashSize() { return -1; }
    static bool SelfTest() { return false; }

    // The same constants asked of an instance: always those of the instance's own class.
    virtual int Id() const { return GetId(); }
    virtual std::string Algorithm() const { return GetAlgorithm(); }
    virtual int HashSize() const { return GetHashSize(); }

    virtual void Init() {}
    virtual void Final(void* Digest) { (void)Digest; }
    virtual void Burn() {}
    virtual void Update(const void* Buffer, std::uint32_t Size)
    {
        (void)Buffer;
        (void)Size;
    }

    void UpdateStream(TStream& Stream, std::uint32_t Size);
    void UpdateStr(std::string_view Str);
    void UpdateStr(std::u16string_view Str);

    bool Initialized() const { return fInitialized; }

protected:
    void RequireInitialized() const
    {
        if (!fInitialized) throw EDigestEngine("Hash not initialized");
    }

    bool fInitialized = false;
};

// The class-level constants of an engine and their instance counterparts.
#define DIGEST_CLASS_CONSTANTS(IdValue, AlgorithmName, HashBits)                                                       \
    static int GetId()                                                                                                 \
    {                                                                                                                  \
        return IdValue;                                                                                                \
    }                                                                                                                  \
    static std::string GetAlgorithm()                                                                                  \
    {                                                                                                                  \
        return AlgorithmName;                                                                                          \
    }                                                                                                                  \
    static int GetHashSize()                                                                                           \
    {                                                                                                                  \
        return HashBits;                                                                                               \
    }                                                                                                                  \
    static bool SelfTest();                                                                                            \
    int Id() const override                                                                                            \
    {                                                                                                                  \
        return GetId();                                                                                                \
    }                                                                                                                  \
    std::string Algorithm() const override                                                                             \
    {                                                                                                                  \
        return GetAlgorithm();                                                                                         \
    }                                                                                                                  \
    int HashSize() const override                                                                                      \
    {                                                                                                                  \
        return GetHashSize();                                                                                          \
    }

// Bit counters, as a high/low pair of 32 or 64 bits or a single 64-bit count.
struct TBitCount32Pair {
    std::uint32_t LenHi = 0;
    std::uint32_t LenLo = 0;
    void AddBytes(std::uint32_t Size)
    {
        const std::uint32_t bits = Size << 3;
        LenHi += Size >> 29;
        LenLo += bits;
        if (LenLo < bits) ++LenHi;
    }
};

struct TBitCount64Pair {
    std::uint64_t LenHi = 0;
    std::uint64_t LenLo = 0;
    void AddBytes(std::uint32_t Size)
    {
        const std::uint64_t bits = std::uint64_t(Size) << 3;
        LenLo += bits;
        if (LenLo < bits) ++LenHi;
    }
};

struct TBitCount64 {
    std::uint64_t Len = 0;
    void AddBytes(std::uint32_t Size) { Len += std::uint64_t(Size) << 3; }
};

// Buffering shared by the engines: fills HashBuffer, compresses each full block, and hashes
// whole blocks of the caller's buffer in place. Between calls Index < BlockSize and every byte
// of HashBuffer at or beyond Index is zero. Each engine is given its block function when it is
// made, so an engine on a faster path for this processor is made with that path's function.
template <class TDerived, class TCounter, class TWord, unsigned NWords, unsigned BlockSize>
class TDigestBlockEngine : public TDigestEngine, protected TCounter {
public:
    using TBlockFunction = void (*)(TWord* State, const std::uint8_t* Blocks, std::size_t Count);
    static constexpr unsigned BlockBytes = BlockSize;

    explicit TDigestBlockEngine(TBlockFunction Blocks)
        : fBlocks(Blocks)
    {
    }

    ~TDigestBlockEngine() override
    {
        if (fInitialized) TDigestBlockEngine::Burn();
    }

    void Burn() override
    {
        static_cast<TCounter&>(*this) = TCounter{};
        Index = 0;
        bytes::SecureZero(CurrentHash, sizeof CurrentHash);
        bytes::SecureZero(HashBuffer, sizeof HashBuffer);
        fInitialized = false;
    }

    void Update(const void* Buffer, std::uint32_t Size) override
    {
        RequireInitialized();
        if (Index >= BlockSize) __builtin_unreachable(); // kept below the block size between calls
        this->AddBytes(Size);
        const auto* p = static_cast<const std::uint8_t*>(Buffer);
        bool bufferUsed = false;
        if (Index != 0) {
            const std::uint32_t room = BlockSize - Index;
            if (Size < room) {
                std::memcpy(HashBuffer + Index, p, Size);
                Index += Size;
                return;
            }
            std::memcpy(HashBuffer + Index, p, room);
            fBlocks(CurrentHash, HashBuffer, 1);
            Index = 0;
            bufferUsed = true;
            p += room;
            Size -= room;
        }
        const std::size_t whole = Size / BlockSize;
        if (whole != 0) {
            fBlocks(CurrentHash, p, whole);
            p += whole * BlockSize;
            Size -= static_cast<std::uint32_t>(whole * BlockSize);
        }
        if (bufferUsed) std::memset(HashBuffer + Size, 0, BlockSize - Size);
        if (Size != 0) std::memcpy(HashBuffer, p, Size);
        Index = Size;
    }

protected:
    // Compresses HashBuffer, then empties it.
    void CompressBuffer()
    {
        fBlocks(CurrentHash, HashBuffer, 1);
        Index = 0;
        std::memset(HashBuffer, 0, BlockSize);
    }

    // Appends the pad byte; when the length field starting at LengthAt no longer fits,
    // compresses this block so the length goes into an all-zero one.
    void Pad(std::uint8_t PadByte, unsigned LengthAt)
    {
        HashBuffer[Index] = PadByte;
        if (Index >= LengthAt) CompressBuffer();
    }

    // Init's common part: a fresh state holding the algorithm's initial chaining value (the
    // first NWords words of InitialValue).
    void Start(const TWord* InitialValue)
    {
        Burn();
        std::memcpy(CurrentHash, InitialValue, sizeof CurrentHash);
        fInitialized = true;
    }

    // Final of the 64-byte, 32-bit-word engines with the 64-bit count in the block's last
    // 8 bytes: little-endian (MD4, MD5, RIPEMD) or big-endian (SHA-1, SHA-256) throughout.
    template <bool BigEndian> void FinalMD(void* Digest, unsigned OutWords)
    {
        static_assert(BlockSize == 64 && sizeof(TWord) == 4);
        RequireInitialized();
        Pad(0x80, 56);
        if constexpr (BigEndian) {
            bytes::StoreBE32(HashBuffer + 56, this->LenHi);
            bytes::StoreBE32(HashBuffer + 60, this->LenLo);
        } else {
            bytes::StoreLE32(HashBuffer + 56, this->LenLo);
            bytes::StoreLE32(HashBuffer + 60, this->LenHi);
        }
        CompressBuffer();
        auto* out = static_cast<std::uint8_t*>(Digest);
        for (unsigned i = 0; i < OutWords; ++i) {
            if constexpr (BigEndian)
                bytes::StoreBE32(out + 4 * i, CurrentHash[i]);
            else
                bytes::StoreLE32(out + 4 * i, CurrentHash[i]);
        }
        Burn();
    }

    std::uint32_t Index = 0;
    TWord CurrentHash[NWords] = {};
    std::uint8_t HashBuffer[BlockSize] = {};

private:
    const TBlockFunction fBlocks;
};

// The initial chaining value of MD4, MD5 and RIPEMD (SHA-1 and RIPEMD-160 add a fifth word).
inline constexpr std::uint32_t MDInitialValue[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

// Known-answer check shared by every engine's SelfTest: both vectors are always tried.
template <class TEngine>
bool RunSelfTest(std::string_view Text1, std::string_view Hex1, std::string_view Text2, std::string_view Hex2);

std::string DigestToHex(const std::uint8_t* Digest, std::size_t Length);

template <class TEngine>
bool RunSelfTest(std::string_view Text1, std::string_view Hex1, std::string_view Text2, std::string_view Hex2)
{
    auto matches = [](std::string_view text, std::string_view hex) {
        std::uint8_t digest[64] = {};
        TEngine engine;
        engine.Init();
        engine.UpdateStr(text);
        engine.Final(digest);
        std::string expected(hex);
        for (auto& c : expected)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return DigestToHex(digest, TEngine::GetHashSize() / 8) == expected;
    };
    const bool first = matches(Text1, Hex1);
    const bool second = matches(Text2, Hex2);
    return first && second;
}
