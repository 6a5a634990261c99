// Instruction-set features of this processor, read once, and the choice of block functions.
#pragma once

struct TCpuFeatures {
    bool Ssse3 = false;
    bool Sse41 = false;
    bool Sha = false;    // SHA-1 / SHA-256 extensions
    bool Avx2 = false;   // with the operating system saving the YMM state
    bool Avx512Vl = false; // AVX-512F and VL, with the operating system saving the ZMM and mask state
    bool Bmi1 = false;
    bool Bmi2 = false;
    bool Pclmul = false; // carry-less multiplication

    bool ShaNi() const { return Sha && Ssse3 && Sse41; }
    bool ClmulFold() const { return Pclmul && Sse41; }
};

// What this processor offers.
TCpuFeatures DetectCpuFeatures();

// The features the engines' block functions are chosen for, fixed at the first use of an engine.
const TCpuFeatures& ActiveCpuFeatures();

// Points every engine at the fastest block function the given features allow. Runs once with the
// detected features on first use; tests call it to force each path, including the portable one
// (all features off). Not to be called while engines are hashing on other threads.
void SelectBlockFunctions(const TCpuFeatures& Features);

// Makes sure the choice has been made; cheap after the first call.
void EnsureBlockFunctionsSelected();
