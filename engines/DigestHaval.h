// HAVAL, 5 passes, 256-bit fingerprint, completed with the pad byte 0x80 (not the published 0x01).
#pragma once

#include "DigestEngine.h"

class TDigestHaval final : public TDigestBlockEngine<TDigestHaval, TBitCount32Pair, std::uint32_t, 8, 128> {
public:
    DIGEST_CLASS_CONSTANTS(14, "Haval (256bit, 5 passes)", 256)

    TDigestHaval()
        : TDigestBlockEngine(&PortableBlocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;

    static void PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count);
};
