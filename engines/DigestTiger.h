// Tiger (Anderson and Biham): 192 bits, 3 passes, pad byte 0x01.
#pragma once

#include "DigestEngine.h"

class TDigestTiger final : public TDigestBlockEngine<TDigestTiger, TBitCount64, std::uint64_t, 3, 64> {
public:
    DIGEST_CLASS_CONSTANTS(18, "Tiger", 192)

    TDigestTiger()
        : TDigestBlockEngine(&PortableBlocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;

    static void PortableBlocks(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count);
};

// The four S-boxes T1 to T4.
extern const std::uint64_t TigerSBoxes[4][256];
