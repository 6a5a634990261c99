// SHA-512 block function for processors with AVX2, BMI1 and BMI2 (flags set for this file only).
#include "DigestSHA512.h"
#include "Sha512Vector.h"

void Sha512BlocksAvx2(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    sha512_detail::Sha512BlocksVectorPaired(State, Blocks, Count);
}
