// BLAKE3 chunks and parents sixteen at a time, for processors with AVX-512F (flags for this file
// only): the rotations are single instructions.
#include "DigestBlake3.h"
#include "Blake3Vector.h"

void Blake3ChunksAvx512(const std::uint8_t* Chunks, std::size_t Count, std::uint64_t FirstChunk, std::uint32_t* Values)
{
    blake3_detail::ChunksOnLanes<blake3_detail::TLanes16>(Chunks, Count, FirstChunk, Values);
}

void Blake3ParentsAvx512(const std::uint32_t* Children, std::size_t Count, std::uint32_t* Values)
{
    blake3_detail::ParentsOnLanes<blake3_detail::TLanes16>(Children, Count, Values);
}
