// MD5 (RFC 1321).
#pragma once

#include "DigestEngine.h"

// Same layout as MD4: four 32-bit words, 64-byte blocks, and PortableBlocks as the only block
// function the constructor installs.
class TDigestMD5 final : public TDigestBlockEngine<TDigestMD5, TBitCount32Pair, std::uint32_t, 4, 64> {
public:
    DIGEST_CLASS_CONSTANTS(16, "MD5", 128)

    TDigestMD5()
        : TDigestBlockEngine(&PortableBlocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;

    static void PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count);
};
