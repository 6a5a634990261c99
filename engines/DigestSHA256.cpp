#include "DigestSHA256.h"

using namespace bytes;

TDigestSHA256::TBlockFunction TDigestSHA256::BlockFunction = &TDigestSHA256::PortableBlocks;

namespace {

// First 32 bits of the fractional parts of the cube roots of the first 64 primes (FIPS 180-4 4.2.2).
constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

inline std::uint32_t Sigma0(std::uint32_t x) { return Rotr32(x, 2) ^ Rotr32(x, 13) ^ Rotr32(x, 22); }
inline std::uint32_t Sigma1(std::uint32_t x) { return Rotr32(x, 6) ^ Rotr32(x, 11) ^ Rotr32(x, 25); }
inline std::uint32_t sigma0(std::uint32_t x) { return Rotr32(x, 7) ^ Rotr32(x, 18) ^ (x >> 3); }
inline std::uint32_t sigma1(std::uint32_t x) { return Rotr32(x, 17) ^ Rotr32(x, 19) ^ (x >> 10); }

} // namespace

// h, the constant and the message word are summed before e is known; only Sigma1(e), Ch and
// the final adds wait for the previous round. Maj is ((a ^ b) & (b ^ c)) ^ b, whose b ^ c is the
// previous round's a ^ b.
#define SHA256_ROUND(a, b, c, d, e, f, g, h, t, w)                    \
    {                                                              \
        std::uint32_t t1 = h + K[t] + (w);                                \
        t1 += (((f) ^ (g)) & (e)) ^ (g);                           \
        t1 += Sigma1(e);                                           \
        d += t1;                                                   \
        h = t1 + Sigma0(a) + ((((a) ^ (b)) & ((b) ^ (c))) ^ (b));  \
    }
#define SHA256_NEXT_W(t) \
    (W[(t) & 15] += sigma1(W[((t) + 14) & 15]) + W[((t) + 9) & 15] + sigma0(W[((t) + 1) & 15]))
#define SHA256_EIGHT(t, wexpr)                               \
    SHA256_ROUND(a, b, c, d, e, f, g, h, (t), wexpr(t));     \
    SHA256_ROUND(h, a, b, c, d, e, f, g, (t) + 1, wexpr((t) + 1)); \
    SHA256_ROUND(g, h, a, b, c, d, e, f, (t) + 2, wexpr((t) + 2)); \
    SHA256_ROUND(f, g, h, a, b, c, d, e, (t) + 3, wexpr((t) + 3)); \
    SHA256_ROUND(e, f, g, h, a, b, c, d, (t) + 4, wexpr((t) + 4)); \
    SHA256_ROUND(d, e, f, g, h, a, b, c, (t) + 5, wexpr((t) + 5)); \
    SHA256_ROUND(c, d, e, f, g, h, a, b, (t) + 6, wexpr((t) + 6)); \
    SHA256_ROUND(b, c, d, e, f, g, h, a, (t) + 7, wexpr((t) + 7))
#define SHA256_W0(t) W[t]

void TDigestSHA256::PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    std::uint32_t W[16];
    for (; Count != 0; --Count, Blocks += 64) {
        for (int i = 0; i < 16; ++i) W[i] = LoadBE32(Blocks + 4 * i);
        std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
        std::uint32_t e = State[4], f = State[5], g = State[6], h = State[7];

        SHA256_EIGHT(0, SHA256_W0);
        SHA256_EIGHT(8, SHA256_W0);
        for (int t = 16; t < 64; t += 8) { SHA256_EIGHT(t, SHA256_NEXT_W); }

        State[0] += a;
        State[1] += b;
        State[2] += c;
        State[3] += d;
        State[4] += e;
        State[5] += f;
        State[6] += g;
        State[7] += h;
    }
}

void TDigestSHA256::Init()
{
    static constexpr std::uint32_t initial[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                                 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
    Start(initial);
}

void TDigestSHA256::Final(void* Digest)
{
    FinalMD<true>(Digest, 8);
}

bool TDigestSHA256::SelfTest()
{
    // FIPS 180 examples.
    return RunSelfTest<TDigestSHA256>("abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                                      "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                      "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}
