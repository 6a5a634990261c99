// RIPEMD-128 (Dobbertin, Bosselaers, Preneel).
#pragma once

#include "DigestEngine.h"

// The same four 32-bit words and 64-byte blocks as MD5; the constructor always installs
// PortableBlocks, which passes the work to RipeMD128Compress.
class TDigestRipeMD128 final : public TDigestBlockEngine<TDigestRipeMD128, TBitCount32Pair, std::uint32_t, 4, 64> {
public:
    DIGEST_CLASS_CONSTANTS(27, "RipeMD-128", 128)

    TDigestRipeMD128()
        : TDigestBlockEngine(&PortableBlocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;

    static void PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count);
};
