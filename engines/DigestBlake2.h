// RFC 7693 BLAKE2b with 512-bit output and BLAKE2s with 256-bit output, unkeyed.
#pragma once

#include "DigestEngine.h"

// The buffering both share: the last block of a message is compressed differently, so a full
// buffer waits until more input shows it was not the last.
template <class TWord, class TBlocks, unsigned BlockSize> class TBlake2Engine : public TDigestEngine {
public:
    static constexpr unsigned BlockBytes = BlockSize;

    ~TBlake2Engine() override
    {
        if (fInitialized) TBlake2Engine::Burn();
    }

    void Update(const void* Buffer, std::uint32_t Size) override;
    void Burn() override;

protected:
    explicit TBlake2Engine(TBlocks Blocks)
        : fBlocks(Blocks)
    {
    }

    // Init's common part: the initial value with the parameter block (digest length, no key,
    // fanout and depth 1) folded into its first word.
    void Start(const TWord* InitialValue, unsigned DigestBytes);
    void FinishInto(void* Digest, unsigned DigestBytes);

private:
    const TBlocks fBlocks;
    TWord fState[8] = {};
    std::uint64_t fCount[2] = {};
    std::uint8_t fBuffer[BlockSize] = {};
    unsigned fIndex = 0;
};

class TDigestBlake2b final : public TBlake2Engine<std::uint64_t, TBlake2bBlocks, 128> {
public:
    DIGEST_CLASS_CONSTANTS(44, "BLAKE2b", 512)

    // Blocks: a path of this processor other than the chosen one (tests).
    explicit TDigestBlake2b(TBlake2bBlocks Blocks = ActiveBlockFunctions().Blake2b)
        : TBlake2Engine(Blocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;

    static void PortableBlocks(std::uint64_t* State, std::uint64_t* Counter, const std::uint8_t* Blocks,
                               std::size_t Count, std::uint64_t Increment, std::uint64_t FinalFlag);
};

class TDigestBlake2s final : public TBlake2Engine<std::uint32_t, TBlake2sBlocks, 64> {
public:
    DIGEST_CLASS_CONSTANTS(45, "BLAKE2s", 256)

    explicit TDigestBlake2s(TBlake2sBlocks Blocks = ActiveBlockFunctions().Blake2s)
        : TBlake2Engine(Blocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;

    static void PortableBlocks(std::uint32_t* State, std::uint64_t* Counter, const std::uint8_t* Blocks,
                               std::size_t Count, std::uint32_t Increment, std::uint32_t FinalFlag);
};

// The BLAKE2b block function built with BMI2's rotations, which leave their source intact and
// so save a register copy in each; chosen at run time where the processor has them.
void Blake2bBlocksBmi2(std::uint64_t* State, std::uint64_t* Counter, const std::uint8_t* Blocks, std::size_t Count,
                       std::uint64_t Increment, std::uint64_t FinalFlag);
