// Keccak-f[1600] for processors with BMI1 and BMI2 (flags for this file only): the portable rounds
// compiled to ANDN for chi and RORX for the rotations, which leave their sources intact and so save
// the register copies that would otherwise spill the state, and unrolled whole.
#include "DigestSHA3.h"
#include "KeccakRounds.h"

void KeccakAbsorbBmi(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count, unsigned RateWords)
{
    keccak_detail::Absorb(State, Blocks, Count, RateWords);
}
