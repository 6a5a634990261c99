// FIPS 180-4 SHA-384 and SHA-512 over one shared 128-byte-block base.
#pragma once

#include "DigestEngine.h"

class TDigestSHA512Base : public TDigestBlockEngine<TDigestSHA512Base, TBitCount64Pair, std::uint64_t, 8, 128> {
public:
    static void PortableBlocks(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count);

protected:
    explicit TDigestSHA512Base(TBlockFunction Blocks)
        : TDigestBlockEngine(Blocks)
    {
    }

    void FinalWords(void* Digest, unsigned OutWords);
};

class TDigestSHA384 final : public TDigestSHA512Base {
public:
    DIGEST_CLASS_CONSTANTS(29, "SHA384", 384)

    // Blocks: a path of this processor other than the chosen one (tests).
    explicit TDigestSHA384(TBlockFunction Blocks = ActiveBlockFunctions().Sha512)
        : TDigestSHA512Base(Blocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;
};

class TDigestSHA512 final : public TDigestSHA512Base {
public:
    DIGEST_CLASS_CONSTANTS(30, "SHA512", 512)

    // Blocks: a path of this processor other than the chosen one (tests).
    explicit TDigestSHA512(TBlockFunction Blocks = ActiveBlockFunctions().Sha512)
        : TDigestSHA512Base(Blocks)
    {
    }

    void Init() override;
    void Final(void* Digest) override;
};

// The block functions built for AVX2 or AVX-512VL, each with BMI1 and BMI2; chosen at run time
// where the processor has them.
void Sha512BlocksAvx2(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count);
void Sha512BlocksAvx512(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count);
