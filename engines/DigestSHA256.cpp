// SHA-256 (FIPS 180-4): the portable block function and the final block.
#include "DigestSHA256.h"
#include "Sha256Constants.h"

using namespace bytes;

namespace {

// The round constants, shared with the block function on the SHA extensions.
constexpr const std::uint32_t (&K)[64] = Sha256RoundConstants;

// The upper-case Sigma functions act on the working registers. The lower-case sigma functions
// below build the message schedule and end in a plain shift, which drops bits instead of rotating
// them.
inline std::uint32_t Sigma0(std::uint32_t x)
{
    return Rotr32(x, 2) ^ Rotr32(x, 13) ^ Rotr32(x, 22);
}
inline std::uint32_t Sigma1(std::uint32_t x)
{
    return Rotr32(x, 6) ^ Rotr32(x, 11) ^ Rotr32(x, 25);
}
inline std::uint32_t sigma0(std::uint32_t x)
{
    return Rotr32(x, 7) ^ Rotr32(x, 18) ^ (x >> 3);
}
inline std::uint32_t sigma1(std::uint32_t x)
{
    return Rotr32(x, 17) ^ Rotr32(x, 19) ^ (x >> 10);
}

} // namespace

// h, the constant and the message word are summed before e is known; only Sigma1(e), Ch and
// the final adds wait for the previous round. Maj is ((a ^ b) & (b ^ c)) ^ b, whose b ^ c is the
// previous round's a ^ b.
#define SHA256_ROUND(a, b, c, d, e, f, g, h, t, w)                                                                     \
    {                                                                                                                  \
        std::uint32_t t1 = h + K[t] + (w);                                                                             \
        t1 += (((f) ^ (g)) & (e)) ^ (g);                                                                               \
        t1 += Sigma1(e);                                                                                               \
        d += t1;                                                                                                       \
        h = t1 + Sigma0(a) + ((((a) ^ (b)) & ((b) ^ (c))) ^ (b));                                                      \
    }
// W[t & 15] still holds W[t-16]. It gains sigma1 of W[t-2], W[t-7] and sigma0 of W[t-15] through
// slots t+14, t+9 and t+1 mod 16. For t = 16: W[0] += sigma1(W[14]) + W[9] + sigma0(W[1]).
#define SHA256_NEXT_W(t) (W[(t)&15] += sigma1(W[((t) + 14) & 15]) + W[((t) + 9) & 15] + sigma0(W[((t) + 1) & 15]))
// Each round writes only d and h, and the names shift one place per round, so after eight rounds
// every register is back in its role and t advances by eight.
#define SHA256_EIGHT(t, wexpr)                                                                                         \
    SHA256_ROUND(a, b, c, d, e, f, g, h, (t), wexpr(t));                                                               \
    SHA256_ROUND(h, a, b, c, d, e, f, g, (t) + 1, wexpr((t) + 1));                                                     \
    SHA256_ROUND(g, h, a, b, c, d, e, f, (t) + 2, wexpr((t) + 2));                                                     \
    SHA256_ROUND(f, g, h, a, b, c, d, e, (t) + 3, wexpr((t) + 3));                                                     \
    SHA256_ROUND(e, f, g, h, a, b, c, d, (t) + 4, wexpr((t) + 4));                                                     \
    SHA256_ROUND(d, e, f, g, h, a, b, c, (t) + 5, wexpr((t) + 5));                                                     \
    SHA256_ROUND(c, d, e, f, g, h, a, b, (t) + 6, wexpr((t) + 6));                                                     \
    SHA256_ROUND(b, c, d, e, f, g, h, a, (t) + 7, wexpr((t) + 7))
#define SHA256_W0(t) W[t]

void TDigestSHA256::PortableBlocks(std::uint32_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    // Refilled for each block; rounds 16 to 63 overwrite it in place.
    std::uint32_t W[16];
    for (; Count != 0; --Count, Blocks += 64) {
        for (int i = 0; i < 16; ++i)
            W[i] = LoadBE32(Blocks + 4 * i);
        std::uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
        std::uint32_t e = State[4], f = State[5], g = State[6], h = State[7];

        // Rounds 0 to 15 take the loaded words as they are. The loop then runs six groups, t = 16
        // to 56, for 64 rounds in all, one per constant in K.
        SHA256_EIGHT(0, SHA256_W0);
        SHA256_EIGHT(8, SHA256_W0);
        for (int t = 16; t < 64; t += 8) {
            SHA256_EIGHT(t, SHA256_NEXT_W);
        }

        // Additions modulo 2^32 fold the block into the chaining value.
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
    // SHA-256's starting words; SHA-224 runs the same blocks and differs only in its start and its
    // output length.
    Start(initial);
}

void TDigestSHA256::Final(void* Digest)
{
    // All eight words, 32 bytes for the 256-bit digest.
    FinalMD<true>(Digest, 8);
}

void TDigestSHA224::Init()
{
    static constexpr std::uint32_t initial[8] = {0xC1059ED8, 0x367CD507, 0x3070DD17, 0xF70E5939,
                                                 0xFFC00B31, 0x68581511, 0x64F98FA7, 0xBEFA4FA4};
    // SHA-224 gets its block function from the constructor, which by default is SHA-256's.
    Start(initial);
}

void TDigestSHA224::Final(void* Digest)
{
    // Seven words, 28 bytes, make the 224-bit digest; the eighth state word is never written out.
    FinalMD<true>(Digest, 7);
}

bool TDigestSHA224::SelfTest()
{
    // FIPS 180 examples.
    return RunSelfTest<TDigestSHA224>("abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7",
                                      "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                      "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525");
}

bool TDigestSHA256::SelfTest()
{
    // FIPS 180 examples.
    return RunSelfTest<TDigestSHA256>("abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                                      "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                      "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}
