// Reading the processor's features with CPUID and XGETBV, and choosing the block functions.
#include "CpuFeatures.h"
#include "ChecksumCRC.h"
#include "DigestSHA1.h"
#include "DigestSHA256.h"
#include "DigestSHA512.h"
#include "DigestSHA3.h"
#include "DigestBlake2.h"
#include "DigestBlake3.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

TCpuFeatures DetectCpuFeatures()
{
    // All features start off, and this is what non-x86 builds and processors without CPUID leaf 1
    // return, so the choice falls back to the portable functions and slicing-by-8.
    TCpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
    f.Ssse3 = c & (1u << 9);
    f.Sse41 = c & (1u << 19);
    f.Pclmul = c & (1u << 1);
    // XGETBV may run only when the operating system has enabled XSAVE, which this bit reports;
    // without it no AVX path is chosen.
    const bool osxsave = c & (1u << 27);
    bool ymmSaved = false, zmmSaved = false;
    if (osxsave) {
        unsigned lo = 0, hi = 0;
        __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        // XCR0 bits 1 and 2 mean the operating system saves the XMM and YMM registers across
        // context switches.
        ymmSaved = (lo & 6u) == 6u;
        zmmSaved = (lo & 0xE6u) == 0xE6u; // and the mask registers and upper ZMM halves
    }
    // Leaf 7 can be missing on older processors; then the AVX2, AVX-512, BMI and SHA flags stay
    // off.
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        f.Avx2 = ymmSaved && (b & (1u << 5));
        f.Avx512Vl = zmmSaved && (b & (1u << 16)) && (b & (1u << 31));
        f.Bmi1 = b & (1u << 3);
        f.Bmi2 = b & (1u << 8);
        f.Sha = b & (1u << 29);
    }
#endif
    return f;
}

TBlockFunctions BlockFunctionsFor(const TCpuFeatures& Features)
{
    const bool bmi = Features.Bmi1 && Features.Bmi2;
    // Positional aggregate initialization, so the entries must stay in the field order of
    // TBlockFunctions; within each entry the widest available path wins, such as AVX-512 over AVX2
    // for SHA-512.
    return {
        Features.ShaNi() ? &Sha1BlocksShaNi : &TDigestSHA1::PortableBlocks,
        Features.ShaNi() ? &Sha256BlocksShaNi : &TDigestSHA256::PortableBlocks,
        bmi && Features.Avx512Vl ? &Sha512BlocksAvx512
        : bmi && Features.Avx2   ? &Sha512BlocksAvx2
                                 : &TDigestSHA512Base::PortableBlocks,
        Features.ClmulFold() ? &crc::Update16Clmul : &crc::Update16Slicing8,
        Features.ClmulFold() ? &crc::Update32Clmul : &crc::Update32Slicing8,
        bmi ? &KeccakAbsorbBmi : &TDigestSHA3Base::PortableAbsorb,
        Features.Bmi2 ? &Blake2bBlocksBmi2 : &TDigestBlake2b::PortableBlocks,
        &TDigestBlake2s::PortableBlocks,
        Features.Avx512Vl ? &Blake3ChunksAvx512
        : Features.Avx2   ? &Blake3ChunksAvx2
                          : &TDigestBlake3::PortableChunks,
        Features.Avx512Vl ? &Blake3ParentsAvx512
        : Features.Avx2   ? &Blake3ParentsAvx2
                          : &TDigestBlake3::PortableParents,
    };
}

const TBlockFunctions& ActiveBlockFunctions()
{
    // A function-local static is initialized once even when several threads call first, so
    // detection runs once and every engine sees the same table.
    static const TBlockFunctions active = BlockFunctionsFor(DetectCpuFeatures());
    return active;
}
