// Instruction-set features of this processor, and the block functions chosen for them once, at
// first use, into a table that never changes while the program runs.
#pragma once

#include <cstddef>
#include <cstdint>

struct TCpuFeatures {
    bool Ssse3 = false;
    bool Sse41 = false;
    bool Sha = false;      // SHA-1 / SHA-256 extensions
    bool Avx2 = false;     // with the operating system saving the YMM state
    bool Avx512Vl = false; // AVX-512F and VL, with the operating system saving the ZMM and mask state
    bool Bmi1 = false;
    bool Bmi2 = false;
    bool Pclmul = false; // carry-less multiplication

    bool ShaNi() const { return Sha && Ssse3 && Sse41; }
    bool ClmulFold() const { return Pclmul && Sse41; }
};

// What this processor offers.
TCpuFeatures DetectCpuFeatures();

// Block functions: compress Count whole blocks into State, or run a CRC over Length bytes.
using TBlocks32 = void (*)(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count);
using TBlocks64 = void (*)(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count);
using TCrcUpdate16 = std::uint16_t (*)(std::uint16_t Running, const std::uint8_t* Data, std::size_t Length);
using TCrcUpdate32 = std::uint32_t (*)(std::uint32_t Running, const std::uint8_t* Data, std::size_t Length);
// Keccak-f[1600]: XOR each of Count blocks of RateWords words into State and permute.
using TKeccakAbsorb = void (*)(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count, unsigned RateWords);
// BLAKE2: compress Count blocks, adding Increment to the byte counter before each; FinalFlag is
// all ones for the last block of a message (then Count is 1), else zero.
using TBlake2bBlocks = void (*)(std::uint64_t* State, std::uint64_t* Counter, const std::uint8_t* Blocks,
                                std::size_t Count, std::uint64_t Increment, std::uint64_t FinalFlag);
using TBlake2sBlocks = void (*)(std::uint32_t* State, std::uint64_t* Counter, const std::uint8_t* Blocks,
                                std::size_t Count, std::uint32_t Increment, std::uint32_t FinalFlag);
// BLAKE3, unkeyed: the chaining values (8 words each) of Count whole 1024-byte chunks numbered
// from FirstChunk; and of Count parent nodes, each of two adjacent child values in Children.
using TBlake3Chunks = void (*)(const std::uint8_t* Chunks, std::size_t Count, std::uint64_t FirstChunk,
                               std::uint32_t* Values);
using TBlake3Parents = void (*)(const std::uint32_t* Children, std::size_t Count, std::uint32_t* Values);

// The fastest block function of each engine that has more than one, for a set of features.
struct TBlockFunctions {
    TBlocks32 Sha1;
    TBlocks32 Sha256;
    TBlocks64 Sha512; // SHA-384 and SHA-512
    TCrcUpdate16 Crc16;
    TCrcUpdate32 Crc32;
    TKeccakAbsorb Keccak; // the four SHA-3 widths
    TBlake2bBlocks Blake2b;
    TBlake2sBlocks Blake2s;
    TBlake3Chunks Blake3Chunks;
    TBlake3Parents Blake3Parents;
};

// The choice for the given features (all off: the portable functions); tests build engines on
// each path with it.
TBlockFunctions BlockFunctionsFor(const TCpuFeatures& Features);

// The choice for this processor, made once on first use (thread-safe); every engine made without
// an explicit block function takes its function from here.
const TBlockFunctions& ActiveBlockFunctions();
