// BLAKE2b block function for processors with BMI2 (flags for this file only): the portable
// rounds, compiled to RORX rotations and unrolled whole.
#include "Blake2Compress.h"
#include "DigestBlake2.h"

void Blake2bBlocksBmi2(std::uint64_t* State, std::uint64_t* Counter, const std::uint8_t* Blocks, std::size_t Count,
                       std::uint64_t Increment, std::uint64_t FinalFlag)
{
    blake2_detail::Blake2bBlocks(State, Counter, Blocks, Count, Increment, FinalFlag);
}
