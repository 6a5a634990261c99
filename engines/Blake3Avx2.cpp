// BLAKE3 chunks and parents eight at a time, for processors with AVX2 (flags for this file only).
#include "DigestBlake3.h"
#include "Blake3Vector.h"

void Blake3ChunksAvx2(const std::uint8_t* Chunks, std::size_t Count, std::uint64_t FirstChunk, std::uint32_t* Values)
{
    blake3_detail::ChunksOnLanes<blake3_detail::TLanes8>(Chunks, Count, FirstChunk, Values);
}

void Blake3ParentsAvx2(const std::uint32_t* Children, std::size_t Count, std::uint32_t* Values)
{
    blake3_detail::ParentsOnLanes<blake3_detail::TLanes8>(Children, Count, Values);
}
