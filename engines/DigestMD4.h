// MD4 (RFC 1320).
#pragma once

#include "DigestEngine.h"

// Four 32-bit state words over 64-byte blocks; the constructor always installs PortableBlocks,
// with no processor-specific path to choose.
class TDigestMD4 final : public TDigestBlockEngine<TDigestMD4, TBitCount32Pair, std::uint32_t, 4, 64> {
public:
    DIGEST_CLASS_CONSTANTS(17, "MD4", 128)

    TDigestMD4()
        : TDigestBlockEngine(&PortableBlocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;

    static void PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count);
};
