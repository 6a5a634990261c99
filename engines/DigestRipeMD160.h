// RIPEMD-160 (Dobbertin, Bosselaers, Preneel).
#pragma once

#include "DigestEngine.h"

// Five 32-bit state words, one more than RIPEMD-128, so Final writes five words for the 160-bit
// digest; the constructor always installs PortableBlocks.
class TDigestRipeMD160 final : public TDigestBlockEngine<TDigestRipeMD160, TBitCount32Pair, std::uint32_t, 5, 64> {
public:
    DIGEST_CLASS_CONSTANTS(10, "RipeMD-160", 160)

    TDigestRipeMD160()
        : TDigestBlockEngine(&PortableBlocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;

    static void PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count);
};
