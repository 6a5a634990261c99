// SHA-512 block function for processors with AVX-512VL, BMI1 and BMI2 (flags set for this file
// only): the same rounds as the AVX2 one, with the schedule's rotations as single instructions.
#include "DigestSHA512.h"
#include "Sha512Vector.h"

void Sha512BlocksAvx512(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    sha512_detail::Sha512BlocksVectorPaired(State, Blocks, Count);
}
