// RIPEMD-160: the two lines of the block function and the final block.
#include "DigestRipeMD160.h"
#include "RipeMDCompress.h"

void TDigestRipeMD160::PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    ripemd_detail::RipeMD160Compress(State, Blocks, Count);
}

void TDigestRipeMD160::Init()
{
    Start(MDInitialValue);
}

void TDigestRipeMD160::Final(void* Digest)
{
    FinalMD<false>(Digest, 5);
}

bool TDigestRipeMD160::SelfTest()
{
    // Published RIPEMD-160 test values.
    return RunSelfTest<TDigestRipeMD160>("a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe", "abcdefghijklmnopqrstuvwxyz",
                                         "f71c27109c692c1b56bbdceb5b9d2865b3708dbc");
}
