// SHA-512 block function built for AVX2 and BMI2 (flags set for this file only): the same
// rounds, with the rotations as RORX and the message schedule in vector registers.
#include "DigestSHA512.h"
#include "Sha512Compress.h"

void Sha512BlocksAvx2(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    sha512_detail::Sha512Compress(State, Blocks, Count);
}
