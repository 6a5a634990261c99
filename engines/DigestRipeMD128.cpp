// RIPEMD-128: the two lines of the block function and the final block.
#include "DigestRipeMD128.h"
#include "RipeMDCompress.h"

void TDigestRipeMD128::PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    ripemd_detail::RipeMD128Compress(State, Blocks, Count);
}

void TDigestRipeMD128::Init()
{
    Start(MDInitialValue);
}

void TDigestRipeMD128::Final(void* Digest)
{
    FinalMD<false>(Digest, 4);
}

bool TDigestRipeMD128::SelfTest()
{
    // Published RIPEMD-128 test values.
    return RunSelfTest<TDigestRipeMD128>("a", "86be7afa339d0fc7cfc785e72f578d33", "abcdefghijklmnopqrstuvwxyz",
                                         "fd2aa607f71dc8f510714922b371834e");
}
