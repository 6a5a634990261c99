// XXH3 with 128-bit output, through the system's libxxhash; the digest is written big-endian,
// as xxh128sum prints it.
#pragma once

#include "DigestEngine.h"

class TDigestXXH128 final : public TDigestEngine {
public:
    DIGEST_CLASS_CONSTANTS(47, "XXH128", 128)
    static constexpr unsigned BlockBytes = 64;

    TDigestXXH128();
    ~TDigestXXH128() override;

    void Init() override;
    void Update(const void* Buffer, std::uint32_t Size) override;
    void Final(void* Digest) override;
    void Burn() override;

private:
    void* fState = nullptr;
};
