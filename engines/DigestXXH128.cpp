// XXH3 128-bit through the system's libxxhash, behind the digest engine contract.
#include "DigestXXH128.h"

#include <new>
#include <xxhash.h>
#if defined(__x86_64__)
// The library's own choice of AVX-512, AVX2 or SSE2 for the bulk of a message, made at run time.
#define XXH_DISPATCH_DISABLE_REPLACE
#include <xxh_x86dispatch.h>
#endif

namespace {

XXH3_state_t* StateOf(void* State)
{
    return static_cast<XXH3_state_t*>(State);
}

} // namespace

TDigestXXH128::TDigestXXH128()
    : fState(XXH3_createState())
{
    if (!fState) throw std::bad_alloc();
}

TDigestXXH128::~TDigestXXH128()
{
    XXH3_freeState(StateOf(fState));
}

void TDigestXXH128::Init()
{
    XXH3_128bits_reset(StateOf(fState));
    fInitialized = true;
}

void TDigestXXH128::Update(const void* Buffer, std::uint32_t Size)
{
    RequireInitialized();
#if defined(__x86_64__)
    XXH3_128bits_update_dispatch(StateOf(fState), Buffer, Size);
#else
    XXH3_128bits_update(StateOf(fState), Buffer, Size);
#endif
}

void TDigestXXH128::Final(void* Digest)
{
    RequireInitialized();
    // The canonical form is the high half first, each half big-endian: xxh128sum's digits.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(StateOf(fState)));
    std::memcpy(Digest, canonical.digest, sizeof canonical.digest);
    Burn();
}

void TDigestXXH128::Burn()
{
    XXH3_128bits_reset(StateOf(fState));
    fInitialized = false;
}

// xxh128sum's digests of the empty message and of "abc".
bool TDigestXXH128::SelfTest()
{
    return RunSelfTest<TDigestXXH128>("", "99aa06d3014798d86001c324468d497f", "abc",
                                      "06b05ab6733a618578af5f94892f3950");
}
