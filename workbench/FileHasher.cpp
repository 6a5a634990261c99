// Reading a file once for all its types, with the hex of each in the case asked for.
#include "FileHasher.h"

#include "FileReading.h"

#include <cerrno>
#include <fcntl.h>

TFileHasher::TFileHasher(const std::vector<THashType>& Types, THashCase Case)
    : fUpper(Case == THashCase::Upper)
    , fBuffer(new std::uint8_t[BufferSize])
{
    for (const THashType type : Types)
        fConsumers.push_back(HashCatalogue()[type].CreateConsumer());
}

int TFileHasher::Hash(int Fd, std::string& Hex, const std::atomic<bool>& Stop, std::atomic<std::int64_t>& BytesDone)
{
    for (const auto& consumer : fConsumers)
        consumer->Init();
    for (bool first = true;; first = false) {
        const std::int64_t got = filereading::ReadSome(Fd, fBuffer.get(), BufferSize, Stop);
        if (Stop) return -1;
        if (got < 0) return errno ? errno : EIO;
        if (got == 0) break;
        // A file longer than the buffer is read on in order.
        if (first && std::size_t(got) == BufferSize) ::posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        for (const auto& consumer : fConsumers)
            consumer->Update(fBuffer.get(), std::size_t(got));
        BytesDone.fetch_add(got, std::memory_order_relaxed);
    }
    Hex.clear();
    for (const auto& consumer : fConsumers)
        AppendHex(*consumer, Hex);
    return 0;
}

void TFileHasher::AppendHex(THashConsumer& Consumer, std::string& Out) const
{
    static const char Lower[] = "0123456789abcdef", Upper[] = "0123456789ABCDEF";
    const char* digits = fUpper ? Upper : Lower;
    if (TDigestEngine* engine = Consumer.Engine()) {
        std::uint8_t digest[64];
        engine->Final(digest);
        for (int i = 0; i < engine->HashSize() / 8; ++i) {
            Out += digits[digest[i] >> 4];
            Out += digits[digest[i] & 15];
        }
        return;
    }
    // A checksum: a few digits, in upper case.
    for (const QChar c : Consumer.Finish())
        Out += fUpper ? char(c.unicode()) : char(QChar::toLower(c.unicode()));
}
