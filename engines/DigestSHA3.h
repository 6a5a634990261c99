// FIPS 202 SHA-3 with 224-, 256-, 384- and 512-bit output.
#pragma once

#include "DigestEngine.h"

// The sponge shared by the four SHA-3 widths; Rate is the block size in bytes.
class TDigestSHA3Base : public TDigestEngine {
public:
    ~TDigestSHA3Base() override;

    void Init() override;
    void Update(const void* Buffer, std::uint32_t Size) override;
    void Final(void* Digest) override;
    void Burn() override;

    // XORs Count blocks of RateWords little-endian words into the state, permuting after each.
    static void PortableAbsorb(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count, unsigned RateWords);

protected:
    TDigestSHA3Base(unsigned Rate, TKeccakAbsorb Absorb);

private:
    const unsigned fRate;
    const TKeccakAbsorb fAbsorb;
    std::uint64_t fState[25] = {};
    std::uint8_t fBuffer[168] = {};
    unsigned fIndex = 0;
};

#define SHA3_WIDTH(ClassName, IdValue, Name, Bits)                                                                     \
    class ClassName final : public TDigestSHA3Base {                                                                   \
    public:                                                                                                            \
        DIGEST_CLASS_CONSTANTS(IdValue, Name, Bits)                                                                    \
        static constexpr unsigned BlockBytes = 200 - 2 * (Bits) / 8;                                                   \
        /* Absorb: a path of this processor other than the chosen one (tests). */                                      \
        explicit ClassName(TKeccakAbsorb Absorb = ActiveBlockFunctions().Keccak)                                       \
            : TDigestSHA3Base(BlockBytes, Absorb)                                                                      \
        {                                                                                                              \
        }                                                                                                              \
    };

SHA3_WIDTH(TDigestSHA3_224, 40, "SHA3-224", 224)
SHA3_WIDTH(TDigestSHA3_256, 41, "SHA3-256", 256)
SHA3_WIDTH(TDigestSHA3_384, 42, "SHA3-384", 384)
SHA3_WIDTH(TDigestSHA3_512, 43, "SHA3-512", 512)

#undef SHA3_WIDTH

// The absorb function built for BMI1 and BMI2; chosen at run time where the processor has them.
void KeccakAbsorbBmi(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count, unsigned RateWords);
