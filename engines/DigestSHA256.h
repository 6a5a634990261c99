// FIPS 180-4 SHA-256.
#pragma once

#include "DigestEngine.h"

class TDigestSHA256 final : public TDigestBlockEngine<TDigestSHA256, TBitCount32Pair, std::uint32_t, 8, 64> {
public:
    DIGEST_CLASS_CONSTANTS(28, "SHA256", 256)

    // Blocks: a path of this processor other than the chosen one (tests).
    explicit TDigestSHA256(TBlockFunction Blocks = ActiveBlockFunctions().Sha256)
        : TDigestBlockEngine(Blocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;

    static void PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count);
};

// FIPS 180-4 SHA-224: SHA-256's blocks from its own initial value, cut to 224 bits.
class TDigestSHA224 final : public TDigestBlockEngine<TDigestSHA224, TBitCount32Pair, std::uint32_t, 8, 64> {
public:
    DIGEST_CLASS_CONSTANTS(39, "SHA224", 224)

    explicit TDigestSHA224(TBlockFunction Blocks = ActiveBlockFunctions().Sha256)
        : TDigestBlockEngine(Blocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;
};

// The block function on the SHA extensions; chosen at run time where the processor has them.
void Sha256BlocksShaNi(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count);
