#include "DigestHaval.h"

using namespace bytes;

TDigestHaval::TBlockFunction TDigestHaval::BlockFunction = &TDigestHaval::PortableBlocks;

namespace {

// Words 9 to 136 of the fractional part of pi, in order: the constants of passes 2 to 5.
constexpr std::uint32_t C[128] = {
    0x452821E6, 0x38D01377, 0xBE5466CF, 0x34E90C6C, 0xC0AC29B7, 0xC97C50DD, 0x3F84D5B5, 0xB5470917,
    0x9216D5D9, 0x8979FB1B, 0xD1310BA6, 0x98DFB5AC, 0x2FFD72DB, 0xD01ADFB7, 0xB8E1AFED, 0x6A267E96,
    0xBA7C9045, 0xF12C7F99, 0x24A19947, 0xB3916CF7, 0x0801F2E2, 0x858EFC16, 0x636920D8, 0x71574E69,
    0xA458FEA3, 0xF4933D7E, 0x0D95748F, 0x728EB658, 0x718BCD58, 0x82154AEE, 0x7B54A41D, 0xC25A59B5,
    0x9C30D539, 0x2AF26013, 0xC5D1B023, 0x286085F0, 0xCA417918, 0xB8DB38EF, 0x8E79DCB0, 0x603A180E,
    0x6C9E0E8B, 0xB01E8A3E, 0xD71577C1, 0xBD314B27, 0x78AF2FDA, 0x55605C60, 0xE65525F3, 0xAA55AB94,
    0x57489862, 0x63E81440, 0x55CA396A, 0x2AAB10B6, 0xB4CC5C34, 0x1141E8CE, 0xA15486AF, 0x7C72E993,
    0xB3EE1411, 0x636FBC2A, 0x2BA9C55D, 0x741831F6, 0xCE5C3E16, 0x9B87931E, 0xAFD6BA33, 0x6C24CF5C,
    0x7A325381, 0x28958677, 0x3B8F4898, 0x6B4BB9AF, 0xC4BFE81B, 0x66282193, 0x61D809CC, 0xFB21A991,
    0x487CAC60, 0x5DEC8032, 0xEF845D5D, 0xE98575B1, 0xDC262302, 0xEB651B88, 0x23893E81, 0xD396ACC5,
    0x0F6D6FF3, 0x83F44239, 0x2E0B4482, 0xA4842004, 0x69C8F04A, 0x9E1F9B5E, 0x21C66842, 0xF6E96C9A,
    0x670C9C61, 0xABD388F0, 0x6A51A0D2, 0xD8542F68, 0x960FA728, 0xAB5133A3, 0x6EEF0B6C, 0x137A3BE4,
    0xBA3BF050, 0x7EFB2A98, 0xA1F1651D, 0x39AF0176, 0x66CA593E, 0x82430E88, 0x8CEE8619, 0x456F9FB4,
    0x7D84A5C3, 0x3B8B5EBE, 0xE06F75D8, 0x85C12073, 0x401A449F, 0x56C16AA6, 0x4ED3AA62, 0x363F7706,
    0x1BFEDF72, 0x429B023D, 0x37D0D724, 0xD00A1248, 0xDB0FEAD3, 0x49F1C09B, 0x075372C9, 0x80991B7B,
    0x25D479D8, 0xF6E8DEF7, 0xE3FE501A, 0xB6794C3B, 0x976CE0BD, 0x04C006BA, 0xC1A94FB6, 0x409F60C4,
};

} // namespace

// The five boolean functions, factored; each equals the published sum of products.
#define HF1(x6, x5, x4, x3, x2, x1, x0) (((x1) & ((x0) ^ (x4))) ^ ((x2) & (x5)) ^ ((x3) & (x6)) ^ (x0))
#define HF2(x6, x5, x4, x3, x2, x1, x0)                                                  \
    (((x2) & (((x1) & ~(x3)) ^ ((x4) & (x5)) ^ (x6) ^ (x0))) ^ ((x4) & ((x1) ^ (x5))) ^ \
     ((x3) & (x5)) ^ (x0))
#define HF3(x6, x5, x4, x3, x2, x1, x0) \
    (((x3) & (((x1) & (x2)) ^ (x6) ^ (x0))) ^ ((x1) & (x4)) ^ ((x2) & (x5)) ^ (x0))
#define HF4(x6, x5, x4, x3, x2, x1, x0)                                                        \
    (((x4) & (((x5) & ~(x2)) ^ ((x3) & ~(x6)) ^ (x1) ^ (x6) ^ (x0))) ^                         \
     ((x3) & (((x1) & (x2)) ^ (x5) ^ (x6))) ^ ((x2) & (x6)) ^ (x0))
#define HF5(x6, x5, x4, x3, x2, x1, x0) \
    (((x0) & (((x1) & (x2) & (x3)) ^ ~(x5))) ^ ((x1) & (x4)) ^ ((x2) & (x5)) ^ ((x3) & (x6)))

// The input permutations of the 5-pass variant.
#define PHI1(x6, x5, x4, x3, x2, x1, x0) HF1(x3, x4, x1, x0, x5, x2, x6)
#define PHI2(x6, x5, x4, x3, x2, x1, x0) HF2(x6, x2, x1, x0, x3, x4, x5)
#define PHI3(x6, x5, x4, x3, x2, x1, x0) HF3(x2, x6, x0, x4, x3, x1, x5)
#define PHI4(x6, x5, x4, x3, x2, x1, x0) HF4(x1, x5, x3, x2, x0, x4, x6)
#define PHI5(x6, x5, x4, x3, x2, x1, x0) HF5(x2, x5, x0, x6, x4, x3, x1)

#define HAVAL_STEP(phi, x7, x6, x5, x4, x3, x2, x1, x0, w, k) \
    x7 = Rotr32(phi(x6, x5, x4, x3, x2, x1, x0), 7) + Rotr32(x7, 11) + (w) + (k)

void TDigestHaval::PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    std::uint32_t X[32];
    for (; Count != 0; --Count, Blocks += 128) {
        for (int i = 0; i < 32; ++i) X[i] = LoadLE32(Blocks + 4 * i);
        std::uint32_t t0 = State[0], t1 = State[1], t2 = State[2], t3 = State[3];
        std::uint32_t t4 = State[4], t5 = State[5], t6 = State[6], t7 = State[7];

        // pass 1
        HAVAL_STEP(PHI1, t7, t6, t5, t4, t3, t2, t1, t0, X[0], 0);
        HAVAL_STEP(PHI1, t6, t5, t4, t3, t2, t1, t0, t7, X[1], 0);
        HAVAL_STEP(PHI1, t5, t4, t3, t2, t1, t0, t7, t6, X[2], 0);
        HAVAL_STEP(PHI1, t4, t3, t2, t1, t0, t7, t6, t5, X[3], 0);
        HAVAL_STEP(PHI1, t3, t2, t1, t0, t7, t6, t5, t4, X[4], 0);
        HAVAL_STEP(PHI1, t2, t1, t0, t7, t6, t5, t4, t3, X[5], 0);
        HAVAL_STEP(PHI1, t1, t0, t7, t6, t5, t4, t3, t2, X[6], 0);
        HAVAL_STEP(PHI1, t0, t7, t6, t5, t4, t3, t2, t1, X[7], 0);
        HAVAL_STEP(PHI1, t7, t6, t5, t4, t3, t2, t1, t0, X[8], 0);
        HAVAL_STEP(PHI1, t6, t5, t4, t3, t2, t1, t0, t7, X[9], 0);
        HAVAL_STEP(PHI1, t5, t4, t3, t2, t1, t0, t7, t6, X[10], 0);
        HAVAL_STEP(PHI1, t4, t3, t2, t1, t0, t7, t6, t5, X[11], 0);
        HAVAL_STEP(PHI1, t3, t2, t1, t0, t7, t6, t5, t4, X[12], 0);
        HAVAL_STEP(PHI1, t2, t1, t0, t7, t6, t5, t4, t3, X[13], 0);
        HAVAL_STEP(PHI1, t1, t0, t7, t6, t5, t4, t3, t2, X[14], 0);
        HAVAL_STEP(PHI1, t0, t7, t6, t5, t4, t3, t2, t1, X[15], 0);
        HAVAL_STEP(PHI1, t7, t6, t5, t4, t3, t2, t1, t0, X[16], 0);
        HAVAL_STEP(PHI1, t6, t5, t4, t3, t2, t1, t0, t7, X[17], 0);
        HAVAL_STEP(PHI1, t5, t4, t3, t2, t1, t0, t7, t6, X[18], 0);
        HAVAL_STEP(PHI1, t4, t3, t2, t1, t0, t7, t6, t5, X[19], 0);
        HAVAL_STEP(PHI1, t3, t2, t1, t0, t7, t6, t5, t4, X[20], 0);
        HAVAL_STEP(PHI1, t2, t1, t0, t7, t6, t5, t4, t3, X[21], 0);
        HAVAL_STEP(PHI1, t1, t0, t7, t6, t5, t4, t3, t2, X[22], 0);
        HAVAL_STEP(PHI1, t0, t7, t6, t5, t4, t3, t2, t1, X[23], 0);
        HAVAL_STEP(PHI1, t7, t6, t5, t4, t3, t2, t1, t0, X[24], 0);
        HAVAL_STEP(PHI1, t6, t5, t4, t3, t2, t1, t0, t7, X[25], 0);
        HAVAL_STEP(PHI1, t5, t4, t3, t2, t1, t0, t7, t6, X[26], 0);
        HAVAL_STEP(PHI1, t4, t3, t2, t1, t0, t7, t6, t5, X[27], 0);
        HAVAL_STEP(PHI1, t3, t2, t1, t0, t7, t6, t5, t4, X[28], 0);
        HAVAL_STEP(PHI1, t2, t1, t0, t7, t6, t5, t4, t3, X[29], 0);
        HAVAL_STEP(PHI1, t1, t0, t7, t6, t5, t4, t3, t2, X[30], 0);
        HAVAL_STEP(PHI1, t0, t7, t6, t5, t4, t3, t2, t1, X[31], 0);
        // pass 2
        HAVAL_STEP(PHI2, t7, t6, t5, t4, t3, t2, t1, t0, X[5], C[0]);
        HAVAL_STEP(PHI2, t6, t5, t4, t3, t2, t1, t0, t7, X[14], C[1]);
        HAVAL_STEP(PHI2, t5, t4, t3, t2, t1, t0, t7, t6, X[26], C[2]);
        HAVAL_STEP(PHI2, t4, t3, t2, t1, t0, t7, t6, t5, X[18], C[3]);
        HAVAL_STEP(PHI2, t3, t2, t1, t0, t7, t6, t5, t4, X[11], C[4]);
        HAVAL_STEP(PHI2, t2, t1, t0, t7, t6, t5, t4, t3, X[28], C[5]);
        HAVAL_STEP(PHI2, t1, t0, t7, t6, t5, t4, t3, t2, X[7], C[6]);
        HAVAL_STEP(PHI2, t0, t7, t6, t5, t4, t3, t2, t1, X[16], C[7]);
        HAVAL_STEP(PHI2, t7, t6, t5, t4, t3, t2, t1, t0, X[0], C[8]);
        HAVAL_STEP(PHI2, t6, t5, t4, t3, t2, t1, t0, t7, X[23], C[9]);
        HAVAL_STEP(PHI2, t5, t4, t3, t2, t1, t0, t7, t6, X[20], C[10]);
        HAVAL_STEP(PHI2, t4, t3, t2, t1, t0, t7, t6, t5, X[22], C[11]);
        HAVAL_STEP(PHI2, t3, t2, t1, t0, t7, t6, t5, t4, X[1], C[12]);
        HAVAL_STEP(PHI2, t2, t1, t0, t7, t6, t5, t4, t3, X[10], C[13]);
        HAVAL_STEP(PHI2, t1, t0, t7, t6, t5, t4, t3, t2, X[4], C[14]);
        HAVAL_STEP(PHI2, t0, t7, t6, t5, t4, t3, t2, t1, X[8], C[15]);
        HAVAL_STEP(PHI2, t7, t6, t5, t4, t3, t2, t1, t0, X[30], C[16]);
        HAVAL_STEP(PHI2, t6, t5, t4, t3, t2, t1, t0, t7, X[3], C[17]);
        HAVAL_STEP(PHI2, t5, t4, t3, t2, t1, t0, t7, t6, X[21], C[18]);
        HAVAL_STEP(PHI2, t4, t3, t2, t1, t0, t7, t6, t5, X[9], C[19]);
        HAVAL_STEP(PHI2, t3, t2, t1, t0, t7, t6, t5, t4, X[17], C[20]);
        HAVAL_STEP(PHI2, t2, t1, t0, t7, t6, t5, t4, t3, X[24], C[21]);
        HAVAL_STEP(PHI2, t1, t0, t7, t6, t5, t4, t3, t2, X[29], C[22]);
        HAVAL_STEP(PHI2, t0, t7, t6, t5, t4, t3, t2, t1, X[6], C[23]);
        HAVAL_STEP(PHI2, t7, t6, t5, t4, t3, t2, t1, t0, X[19], C[24]);
        HAVAL_STEP(PHI2, t6, t5, t4, t3, t2, t1, t0, t7, X[12], C[25]);
        HAVAL_STEP(PHI2, t5, t4, t3, t2, t1, t0, t7, t6, X[15], C[26]);
        HAVAL_STEP(PHI2, t4, t3, t2, t1, t0, t7, t6, t5, X[13], C[27]);
        HAVAL_STEP(PHI2, t3, t2, t1, t0, t7, t6, t5, t4, X[2], C[28]);
        HAVAL_STEP(PHI2, t2, t1, t0, t7, t6, t5, t4, t3, X[25], C[29]);
        HAVAL_STEP(PHI2, t1, t0, t7, t6, t5, t4, t3, t2, X[31], C[30]);
        HAVAL_STEP(PHI2, t0, t7, t6, t5, t4, t3, t2, t1, X[27], C[31]);
        // pass 3
        HAVAL_STEP(PHI3, t7, t6, t5, t4, t3, t2, t1, t0, X[19], C[32]);
        HAVAL_STEP(PHI3, t6, t5, t4, t3, t2, t1, t0, t7, X[9], C[33]);
        HAVAL_STEP(PHI3, t5, t4, t3, t2, t1, t0, t7, t6, X[4], C[34]);
        HAVAL_STEP(PHI3, t4, t3, t2, t1, t0, t7, t6, t5, X[20], C[35]);
        HAVAL_STEP(PHI3, t3, t2, t1, t0, t7, t6, t5, t4, X[28], C[36]);
        HAVAL_STEP(PHI3, t2, t1, t0, t7, t6, t5, t4, t3, X[17], C[37]);
        HAVAL_STEP(PHI3, t1, t0, t7, t6, t5, t4, t3, t2, X[8], C[38]);
        HAVAL_STEP(PHI3, t0, t7, t6, t5, t4, t3, t2, t1, X[22], C[39]);
        HAVAL_STEP(PHI3, t7, t6, t5, t4, t3, t2, t1, t0, X[29], C[40]);
        HAVAL_STEP(PHI3, t6, t5, t4, t3, t2, t1, t0, t7, X[14], C[41]);
        HAVAL_STEP(PHI3, t5, t4, t3, t2, t1, t0, t7, t6, X[25], C[42]);
        HAVAL_STEP(PHI3, t4, t3, t2, t1, t0, t7, t6, t5, X[12], C[43]);
        HAVAL_STEP(PHI3, t3, t2, t1, t0, t7, t6, t5, t4, X[24], C[44]);
        HAVAL_STEP(PHI3, t2, t1, t0, t7, t6, t5, t4, t3, X[30], C[45]);
        HAVAL_STEP(PHI3, t1, t0, t7, t6, t5, t4, t3, t2, X[16], C[46]);
        HAVAL_STEP(PHI3, t0, t7, t6, t5, t4, t3, t2, t1, X[26], C[47]);
        HAVAL_STEP(PHI3, t7, t6, t5, t4, t3, t2, t1, t0, X[31], C[48]);
        HAVAL_STEP(PHI3, t6, t5, t4, t3, t2, t1, t0, t7, X[15], C[49]);
        HAVAL_STEP(PHI3, t5, t4, t3, t2, t1, t0, t7, t6, X[7], C[50]);
        HAVAL_STEP(PHI3, t4, t3, t2, t1, t0, t7, t6, t5, X[3], C[51]);
        HAVAL_STEP(PHI3, t3, t2, t1, t0, t7, t6, t5, t4, X[1], C[52]);
        HAVAL_STEP(PHI3, t2, t1, t0, t7, t6, t5, t4, t3, X[0], C[53]);
        HAVAL_STEP(PHI3, t1, t0, t7, t6, t5, t4, t3, t2, X[18], C[54]);
        HAVAL_STEP(PHI3, t0, t7, t6, t5, t4, t3, t2, t1, X[27], C[55]);
        HAVAL_STEP(PHI3, t7, t6, t5, t4, t3, t2, t1, t0, X[13], C[56]);
        HAVAL_STEP(PHI3, t6, t5, t4, t3, t2, t1, t0, t7, X[6], C[57]);
        HAVAL_STEP(PHI3, t5, t4, t3, t2, t1, t0, t7, t6, X[21], C[58]);
        HAVAL_STEP(PHI3, t4, t3, t2, t1, t0, t7, t6, t5, X[10], C[59]);
        HAVAL_STEP(PHI3, t3, t2, t1, t0, t7, t6, t5, t4, X[23], C[60]);
        HAVAL_STEP(PHI3, t2, t1, t0, t7, t6, t5, t4, t3, X[11], C[61]);
        HAVAL_STEP(PHI3, t1, t0, t7, t6, t5, t4, t3, t2, X[5], C[62]);
        HAVAL_STEP(PHI3, t0, t7, t6, t5, t4, t3, t2, t1, X[2], C[63]);
        // pass 4
        HAVAL_STEP(PHI4, t7, t6, t5, t4, t3, t2, t1, t0, X[24], C[64]);
        HAVAL_STEP(PHI4, t6, t5, t4, t3, t2, t1, t0, t7, X[4], C[65]);
        HAVAL_STEP(PHI4, t5, t4, t3, t2, t1, t0, t7, t6, X[0], C[66]);
        HAVAL_STEP(PHI4, t4, t3, t2, t1, t0, t7, t6, t5, X[14], C[67]);
        HAVAL_STEP(PHI4, t3, t2, t1, t0, t7, t6, t5, t4, X[2], C[68]);
        HAVAL_STEP(PHI4, t2, t1, t0, t7, t6, t5, t4, t3, X[7], C[69]);
        HAVAL_STEP(PHI4, t1, t0, t7, t6, t5, t4, t3, t2, X[28], C[70]);
        HAVAL_STEP(PHI4, t0, t7, t6, t5, t4, t3, t2, t1, X[23], C[71]);
        HAVAL_STEP(PHI4, t7, t6, t5, t4, t3, t2, t1, t0, X[26], C[72]);
        HAVAL_STEP(PHI4, t6, t5, t4, t3, t2, t1, t0, t7, X[6], C[73]);
        HAVAL_STEP(PHI4, t5, t4, t3, t2, t1, t0, t7, t6, X[30], C[74]);
        HAVAL_STEP(PHI4, t4, t3, t2, t1, t0, t7, t6, t5, X[20], C[75]);
        HAVAL_STEP(PHI4, t3, t2, t1, t0, t7, t6, t5, t4, X[18], C[76]);
        HAVAL_STEP(PHI4, t2, t1, t0, t7, t6, t5, t4, t3, X[25], C[77]);
        HAVAL_STEP(PHI4, t1, t0, t7, t6, t5, t4, t3, t2, X[19], C[78]);
        HAVAL_STEP(PHI4, t0, t7, t6, t5, t4, t3, t2, t1, X[3], C[79]);
        HAVAL_STEP(PHI4, t7, t6, t5, t4, t3, t2, t1, t0, X[22], C[80]);
        HAVAL_STEP(PHI4, t6, t5, t4, t3, t2, t1, t0, t7, X[11], C[81]);
        HAVAL_STEP(PHI4, t5, t4, t3, t2, t1, t0, t7, t6, X[31], C[82]);
        HAVAL_STEP(PHI4, t4, t3, t2, t1, t0, t7, t6, t5, X[21], C[83]);
        HAVAL_STEP(PHI4, t3, t2, t1, t0, t7, t6, t5, t4, X[8], C[84]);
        HAVAL_STEP(PHI4, t2, t1, t0, t7, t6, t5, t4, t3, X[27], C[85]);
        HAVAL_STEP(PHI4, t1, t0, t7, t6, t5, t4, t3, t2, X[12], C[86]);
        HAVAL_STEP(PHI4, t0, t7, t6, t5, t4, t3, t2, t1, X[9], C[87]);
        HAVAL_STEP(PHI4, t7, t6, t5, t4, t3, t2, t1, t0, X[1], C[88]);
        HAVAL_STEP(PHI4, t6, t5, t4, t3, t2, t1, t0, t7, X[29], C[89]);
        HAVAL_STEP(PHI4, t5, t4, t3, t2, t1, t0, t7, t6, X[5], C[90]);
        HAVAL_STEP(PHI4, t4, t3, t2, t1, t0, t7, t6, t5, X[15], C[91]);
        HAVAL_STEP(PHI4, t3, t2, t1, t0, t7, t6, t5, t4, X[17], C[92]);
        HAVAL_STEP(PHI4, t2, t1, t0, t7, t6, t5, t4, t3, X[10], C[93]);
        HAVAL_STEP(PHI4, t1, t0, t7, t6, t5, t4, t3, t2, X[16], C[94]);
        HAVAL_STEP(PHI4, t0, t7, t6, t5, t4, t3, t2, t1, X[13], C[95]);
        // pass 5
        HAVAL_STEP(PHI5, t7, t6, t5, t4, t3, t2, t1, t0, X[27], C[96]);
        HAVAL_STEP(PHI5, t6, t5, t4, t3, t2, t1, t0, t7, X[3], C[97]);
        HAVAL_STEP(PHI5, t5, t4, t3, t2, t1, t0, t7, t6, X[21], C[98]);
        HAVAL_STEP(PHI5, t4, t3, t2, t1, t0, t7, t6, t5, X[26], C[99]);
        HAVAL_STEP(PHI5, t3, t2, t1, t0, t7, t6, t5, t4, X[17], C[100]);
        HAVAL_STEP(PHI5, t2, t1, t0, t7, t6, t5, t4, t3, X[11], C[101]);
        HAVAL_STEP(PHI5, t1, t0, t7, t6, t5, t4, t3, t2, X[20], C[102]);
        HAVAL_STEP(PHI5, t0, t7, t6, t5, t4, t3, t2, t1, X[29], C[103]);
        HAVAL_STEP(PHI5, t7, t6, t5, t4, t3, t2, t1, t0, X[19], C[104]);
        HAVAL_STEP(PHI5, t6, t5, t4, t3, t2, t1, t0, t7, X[0], C[105]);
        HAVAL_STEP(PHI5, t5, t4, t3, t2, t1, t0, t7, t6, X[12], C[106]);
        HAVAL_STEP(PHI5, t4, t3, t2, t1, t0, t7, t6, t5, X[7], C[107]);
        HAVAL_STEP(PHI5, t3, t2, t1, t0, t7, t6, t5, t4, X[13], C[108]);
        HAVAL_STEP(PHI5, t2, t1, t0, t7, t6, t5, t4, t3, X[8], C[109]);
        HAVAL_STEP(PHI5, t1, t0, t7, t6, t5, t4, t3, t2, X[31], C[110]);
        HAVAL_STEP(PHI5, t0, t7, t6, t5, t4, t3, t2, t1, X[10], C[111]);
        HAVAL_STEP(PHI5, t7, t6, t5, t4, t3, t2, t1, t0, X[5], C[112]);
        HAVAL_STEP(PHI5, t6, t5, t4, t3, t2, t1, t0, t7, X[9], C[113]);
        HAVAL_STEP(PHI5, t5, t4, t3, t2, t1, t0, t7, t6, X[14], C[114]);
        HAVAL_STEP(PHI5, t4, t3, t2, t1, t0, t7, t6, t5, X[30], C[115]);
        HAVAL_STEP(PHI5, t3, t2, t1, t0, t7, t6, t5, t4, X[18], C[116]);
        HAVAL_STEP(PHI5, t2, t1, t0, t7, t6, t5, t4, t3, X[6], C[117]);
        HAVAL_STEP(PHI5, t1, t0, t7, t6, t5, t4, t3, t2, X[28], C[118]);
        HAVAL_STEP(PHI5, t0, t7, t6, t5, t4, t3, t2, t1, X[24], C[119]);
        HAVAL_STEP(PHI5, t7, t6, t5, t4, t3, t2, t1, t0, X[2], C[120]);
        HAVAL_STEP(PHI5, t6, t5, t4, t3, t2, t1, t0, t7, X[23], C[121]);
        HAVAL_STEP(PHI5, t5, t4, t3, t2, t1, t0, t7, t6, X[16], C[122]);
        HAVAL_STEP(PHI5, t4, t3, t2, t1, t0, t7, t6, t5, X[22], C[123]);
        HAVAL_STEP(PHI5, t3, t2, t1, t0, t7, t6, t5, t4, X[4], C[124]);
        HAVAL_STEP(PHI5, t2, t1, t0, t7, t6, t5, t4, t3, X[1], C[125]);
        HAVAL_STEP(PHI5, t1, t0, t7, t6, t5, t4, t3, t2, X[25], C[126]);
        HAVAL_STEP(PHI5, t0, t7, t6, t5, t4, t3, t2, t1, X[15], C[127]);

        State[0] += t0;
        State[1] += t1;
        State[2] += t2;
        State[3] += t3;
        State[4] += t4;
        State[5] += t5;
        State[6] += t6;
        State[7] += t7;
    }
}

void TDigestHaval::Init()
{
    // The first eight words of the fractional part of pi.
    static constexpr std::uint32_t initial[8] = {0x243F6A88, 0x85A308D3, 0x13198A2E, 0x03707344,
                                                 0xA4093822, 0x299F31D0, 0x082EFA98, 0xEC4E6C89};
    Start(initial);
}

void TDigestHaval::Final(void* Digest)
{
    RequireInitialized();
    Pad(0x80, 118);
    HashBuffer[118] = 0x29; // version 1, 5 passes, low bits of the fingerprint length
    HashBuffer[119] = 0x40; // fingerprint length 256 >> 2
    StoreLE32(HashBuffer + 120, LenLo);
    StoreLE32(HashBuffer + 124, LenHi);
    CompressBuffer();
    auto* out = static_cast<std::uint8_t*>(Digest);
    for (int i = 0; i < 8; ++i) StoreLE32(out + 4 * i, CurrentHash[i]);
    Burn();
}

bool TDigestHaval::SelfTest()
{
    // Values of this engine (pad byte 0x80).
    return RunSelfTest<TDigestHaval>(
        "abcdefghijklmnopqrstuvwxyz", "1a1dc8099bdaa7f35b4da4e805f1a28fee909d8dee920198185cbcaed8a10a8d",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
        "c5647fc6c1877fff96742f27e9266b6874894f41a08f5913033d9d532aeddb39");
}
