// BLAKE3 with its default 256-bit output, unkeyed.
#pragma once

#include "DigestEngine.h"

class TDigestBlake3 final : public TDigestEngine {
public:
    DIGEST_CLASS_CONSTANTS(46, "BLAKE3", 256)
    static constexpr unsigned BlockBytes = 64;

    TDigestBlake3();
    ~TDigestBlake3() override;

    void Init() override;
    void Update(const void* Buffer, std::uint32_t Size) override;
    void Final(void* Digest) override;
    void Burn() override;

private:
    struct TState;
    TState* fState = nullptr;
};
