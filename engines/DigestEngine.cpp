// What every digest engine shares outside the templates: feeding a stream or a string, and hex output.
#include "DigestEngine.h"
#include "Stream.h"

void TDigestEngine::UpdateStream(TStream& Stream, std::uint32_t Size)
{
    constexpr std::uint32_t chunk = 8192;
    std::uint8_t buffer[chunk] = {};
    auto readAndHash = [&](std::uint32_t want) {
        std::int64_t got = 0;
        try {
            got = Stream.Read(buffer, want);
        } catch (...) {
            // The stream is the caller's, its exceptions unknown here: any counts as a failed read.
            got = 0;
        }
        Update(buffer, got > 0 ? static_cast<std::uint32_t>(got) : 0);
    };
    for (std::uint32_t i = Size / chunk; i > 0; --i)
        readAndHash(chunk);
    if (Size % chunk != 0) readAndHash(Size % chunk);
}

void TDigestEngine::UpdateStr(std::string_view Str)
{
    // Strings longer than 4 GiB are fed in pieces, since Update takes a 32-bit count.
    while (Str.size() > 0xFFFFFFFFu) {
        Update(Str.data(), 0xFFFFFFFFu);
        Str.remove_prefix(0xFFFFFFFFu);
    }
    Update(Str.data(), static_cast<std::uint32_t>(Str.size()));
}

void TDigestEngine::UpdateStr(std::u16string_view Str)
{
    // Code units as stored, low byte first, whatever the host's byte order.
    std::uint8_t chunk[4096];
    RequireInitialized();
    std::size_t i = 0;
    do {
        std::size_t n = 0;
        for (; n < sizeof chunk && i < Str.size(); ++i, n += 2) {
            chunk[n] = static_cast<std::uint8_t>(Str[i] & 0xFF);
            chunk[n + 1] = static_cast<std::uint8_t>(Str[i] >> 8);
        }
        Update(chunk, static_cast<std::uint32_t>(n));
    } while (i < Str.size());
}

std::string DigestToHex(const std::uint8_t* Digest, std::size_t Length)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex(Length * 2, '0');
    for (std::size_t i = 0; i < Length; ++i) {
        hex[2 * i] = digits[Digest[i] >> 4];
        hex[2 * i + 1] = digits[Digest[i] & 0xF];
    }
    return hex;
}
