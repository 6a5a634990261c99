// RFC 7693 BLAKE2b with 512-bit output and BLAKE2s with 256-bit output, unkeyed.
#pragma once

#include "DigestEngine.h"

class TDigestBlake2b final : public TDigestEngine {
public:
    DIGEST_CLASS_CONSTANTS(44, "BLAKE2b", 512)
    static constexpr unsigned BlockBytes = 128;

    void Init() override;
    void Update(const void* Buffer, std::uint32_t Size) override;
    void Final(void* Digest) override;
    void Burn() override;

private:
    std::uint64_t fState[8] = {};
    std::uint64_t fCount[2] = {};
    std::uint8_t fBuffer[128] = {};
    unsigned fIndex = 0;
};

class TDigestBlake2s final : public TDigestEngine {
public:
    DIGEST_CLASS_CONSTANTS(45, "BLAKE2s", 256)
    static constexpr unsigned BlockBytes = 64;

    void Init() override;
    void Update(const void* Buffer, std::uint32_t Size) override;
    void Final(void* Digest) override;
    void Burn() override;

private:
    std::uint32_t fState[8] = {};
    std::uint32_t fCount[2] = {};
    std::uint8_t fBuffer[64] = {};
    unsigned fIndex = 0;
};
