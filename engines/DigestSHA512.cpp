// SHA-384 and SHA-512 (FIPS 180-4): the portable block function and their final blocks.
#include "DigestSHA512.h"
#include "Sha512Compress.h"

using namespace bytes;

void TDigestSHA512Base::PortableBlocks(std::uint64_t* State, const std::uint8_t* Blocks, std::size_t Count)
{
    // The portable path hands all the work to Sha512Compress; the constructors default to
    // ActiveBlockFunctions().Sha512 instead.
    sha512_detail::Sha512Compress(State, Blocks, Count);
}

// The final block for both widths: pads, adds the length and writes the first OutWords state words
// big-endian. That is 6 words for SHA-384 (48 bytes) and 8 for SHA-512 (64 bytes).
void TDigestSHA512Base::FinalWords(void* Digest, unsigned OutWords)
{
    RequireInitialized();
    Pad(0x80, 112);
    // The length fills the block's last 16 bytes big-endian, high half at offset 112 and low half
    // at 120, the space Pad stops short of.
    StoreBE64(HashBuffer + 112, LenHi);
    StoreBE64(HashBuffer + 120, LenLo);
    CompressBuffer();
    auto* out = static_cast<std::uint8_t*>(Digest);
    for (unsigned i = 0; i < OutWords; ++i)
        StoreBE64(out + 8 * i, CurrentHash[i]);
    // Wipes the working state once the digest has been written out.
    Burn();
}

void TDigestSHA384::Init()
{
    // SHA-384 runs the SHA-512 blocks from these different words and keeps only six of the eight
    // at the end.
    static constexpr std::uint64_t initial[8] = {0xCBBB9D5DC1059ED8, 0x629A292A367CD507, 0x9159015A3070DD17,
                                                 0x152FECD8F70E5939, 0x67332667FFC00B31, 0x8EB44A8768581511,
                                                 0xDB0C2E0D64F98FA7, 0x47B5481DBEFA4FA4};
    Start(initial);
}

void TDigestSHA384::Final(void* Digest)
{
    FinalWords(Digest, 6);
}

bool TDigestSHA384::SelfTest()
{
    // FIPS 180 examples.
    return RunSelfTest<TDigestSHA384>(
        "abc", "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrs"
        "tu",
        "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039");
}

void TDigestSHA512::Init()
{
    static constexpr std::uint64_t initial[8] = {0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B,
                                                 0xA54FF53A5F1D36F1, 0x510E527FADE682D1, 0x9B05688C2B3E6C1F,
                                                 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};
    Start(initial);
}

void TDigestSHA512::Final(void* Digest)
{
    FinalWords(Digest, 8);
}

bool TDigestSHA512::SelfTest()
{
    // FIPS 180 examples.
    return RunSelfTest<TDigestSHA512>("abc",
                                      "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a8"
                                      "36ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
                                      "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopq"
                                      "klmnopqrlmnopqrsmnopqrstnopqrstu",
                                      "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4"
                                      "331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909");
}
