// Placeholders for the engines being written: they compile and give a zero digest.
#include "DigestBlake2.h"
#include "DigestBlake3.h"
#include "DigestSHA3.h"
#include "DigestXXH128.h"

#include <cstring>

// Gives ClassName working Init, Update, Final and Burn that only track fInitialized. Update calls
// RequireInitialized and then discards its data. Final writes HashSize() / 8 zero bytes into
// Digest, so a 256-bit size gives 32 bytes, and the caller's buffer must hold that many. Final
// makes no RequireInitialized check, so it writes zeros even straight after Burn or before any
// Init.
#define PLACEHOLDER_ENGINE(ClassName)                                                                                  \
    void ClassName::Init()                                                                                             \
    {                                                                                                                  \
        fInitialized = true;                                                                                           \
    }                                                                                                                  \
    void ClassName::Update(const void*, std::uint32_t)                                                                 \
    {                                                                                                                  \
        RequireInitialized();                                                                                          \
    }                                                                                                                  \
    void ClassName::Final(void* Digest)                                                                                \
    {                                                                                                                  \
        std::memset(Digest, 0, static_cast<std::size_t>(HashSize() / 8));                                              \
        fInitialized = false;                                                                                          \
    }                                                                                                                  \
    void ClassName::Burn()                                                                                             \
    {                                                                                                                  \
        fInitialized = false;                                                                                          \
    }

// Only stores the rate. None of the methods that PLACEHOLDER_ENGINE defines ever reads fRate.
TDigestSHA3Base::TDigestSHA3Base(unsigned Rate)
    : fRate(Rate)
{
}
// One expansion per class, each giving it its own four method definitions. Every such class then
// hashes any input to all zeros.
PLACEHOLDER_ENGINE(TDigestSHA3Base)
PLACEHOLDER_ENGINE(TDigestBlake2b)
PLACEHOLDER_ENGINE(TDigestBlake2s)
TDigestBlake3::TDigestBlake3() = default;
// Defaulted here, next to the expanded methods, so these classes have a constructor and destructor
// in this build.
TDigestBlake3::~TDigestBlake3() = default;
PLACEHOLDER_ENGINE(TDigestBlake3)
TDigestXXH128::TDigestXXH128() = default;
// Defaulted, so no XXH3 state is created or freed here: fState keeps its nullptr initializer, and
// none of the macro's methods read it.
TDigestXXH128::~TDigestXXH128() = default;
PLACEHOLDER_ENGINE(TDigestXXH128)

#define PLACEHOLDER_SELFTEST(ClassName)                                                                                \
    bool ClassName::SelfTest()                                                                                         \
    {                                                                                                                  \
        return false;                                                                                                  \
    }
PLACEHOLDER_SELFTEST(TDigestSHA3_224)
PLACEHOLDER_SELFTEST(TDigestSHA3_256)
PLACEHOLDER_SELFTEST(TDigestSHA3_384)
PLACEHOLDER_SELFTEST(TDigestSHA3_512)
PLACEHOLDER_SELFTEST(TDigestBlake2b)
PLACEHOLDER_SELFTEST(TDigestBlake2s)
PLACEHOLDER_SELFTEST(TDigestBlake3)
PLACEHOLDER_SELFTEST(TDigestXXH128)
