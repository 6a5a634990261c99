// FIPS 180-4 SHA-1.
#pragma once

#include "DigestEngine.h"

class TDigestSHA1 final : public TDigestBlockEngine<TDigestSHA1, TBitCount32Pair, std::uint32_t, 5, 64> {
public:
    DIGEST_CLASS_CONSTANTS(2, "SHA1", 160)

    // Blocks: a path of this processor other than the chosen one (tests).
    explicit TDigestSHA1(TBlockFunction Blocks = ActiveBlockFunctions().Sha1)
        : TDigestBlockEngine(Blocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;

    static void PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count);
};

// The block function on the SHA extensions; chosen at run time where the processor has them.
void Sha1BlocksShaNi(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count);
