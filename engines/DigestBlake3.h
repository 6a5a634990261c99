// BLAKE3 with its default 256-bit output, unkeyed.
#pragma once

#include "DigestEngine.h"

class TDigestBlake3 final : public TDigestEngine {
public:
    DIGEST_CLASS_CONSTANTS(46, "BLAKE3", 256)
    static constexpr unsigned BlockBytes = 64;

    // Chunks, Parents: a path of this processor other than the chosen one (tests).
    explicit TDigestBlake3(TBlake3Chunks Chunks = ActiveBlockFunctions().Blake3Chunks,
                           TBlake3Parents Parents = ActiveBlockFunctions().Blake3Parents);
    ~TDigestBlake3() override;

    void Init() override;
    void Update(const void* Buffer, std::uint32_t Size) override;
    void Final(void* Digest) override;
    void Burn() override;

    static void PortableChunks(const std::uint8_t* Chunks, std::size_t Count, std::uint64_t FirstChunk,
                               std::uint32_t* Values);
    static void PortableParents(const std::uint32_t* Children, std::size_t Count, std::uint32_t* Values);

private:
    struct TState;
    TState* fState = nullptr;
};

// The chunk and parent functions built for AVX2 (eight lanes) and AVX-512F (sixteen); chosen at
// run time where the processor has them.
void Blake3ChunksAvx2(const std::uint8_t* Chunks, std::size_t Count, std::uint64_t FirstChunk, std::uint32_t* Values);
void Blake3ParentsAvx2(const std::uint32_t* Children, std::size_t Count, std::uint32_t* Values);
void Blake3ChunksAvx512(const std::uint8_t* Chunks, std::size_t Count, std::uint64_t FirstChunk, std::uint32_t* Values);
void Blake3ParentsAvx512(const std::uint32_t* Children, std::size_t Count, std::uint32_t* Values);
