#include "HashComputer.h"
#include "ChecksumCRC.h"
#include "CpuFeatures.h"

#include <QFile>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Closes the descriptor however the run ends.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int Fd) : fFd(Fd) {}
    ~TFileDescriptor()
    {
        if (fFd >= 0) ::close(fFd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return fFd; }

private:
    int fFd;
};

// Opening a FIFO without a writer would wait forever, so the file is opened without waiting and
// stays that way: a FIFO without a writer then reads as empty, one whose writer is silent is
// waited for in ReadSome, where a cancel can end the wait. Regular files are not affected.
int OpenForReading(const QString& FileName)
{
    const int fd = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

std::int64_t ReadSome(int Fd, std::uint8_t* Buffer, std::size_t Capacity, const std::atomic<bool>& Stop)
{
    for (;;) {
        const ssize_t got = ::read(Fd, Buffer, Capacity);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        pollfd ready{Fd, POLLIN, 0};
        ::poll(&ready, 1, THashPipeline::ProgressIntervalMs);
        if (Stop) return -1;
    }
}

} // namespace

THashComputer::THashComputer(int Threads) : fPipeline(Threads)
{
    for (const THashTypeInfo& info : HashCatalogue())
        if (info.CreateEngine) fEngines[info.Type] = info.CreateEngine();
}

void THashComputer::InitSelected(const TIsSelected& IsSelected)
{
    for (int t = htHaval; t <= htTiger; ++t)
        if (IsSelected(THashType(t))) fEngines[t]->Init();
}

double THashComputer::CostOf(THashType HashType)
{
    // Nanoseconds per byte measured on a current x86-64 core; only the proportions matter.
    const bool shaNi = ActiveCpuFeatures().ShaNi();
    switch (HashType) {
    case htCRC16: case htCRC32: return 0.1;
    case htHaval: return 2.0;
    case htMD4: return 0.8;
    case htMD5: return 1.4;
    case htRipeMD128: return 2.2;
    case htRipeMD160: return 3.5;
    case htSHA1: return shaNi ? 0.6 : 2.0;
    case htSHA256: return shaNi ? 0.6 : 5.5;
    case htSHA384: case htSHA512: return 1.2;
    case htTiger: return 1.5;
    default: return 1.0;
    }
}

THashComputer::TOutcome THashComputer::ReadAndFinish(const QString& FileName, const TIsSelected& IsSelected,
                                                     const TDisplay& Display, const TProgress& Progress)
{
    try {
        std::array<bool, HashTypeCount> chosen{};
        for (int t = 0; t < HashTypeCount; ++t) chosen[t] = IsSelected(THashType(t));

        TChecksumCRC16 crc16;
        TChecksumCRC32 crc32;
        std::uint16_t running16 = 0;
        std::uint32_t running32 = 0;
        crc16.HashStart(running16);
        crc32.HashStart(running32);

        std::vector<THashPipeline::TConsumer> consumers;
        if (chosen[htCRC16])
            consumers.push_back({[&](const std::uint8_t* data, std::size_t n) { crc16.HashBlock(running16, data, n); },
                                 CostOf(htCRC16)});
        if (chosen[htCRC32])
            consumers.push_back({[&](const std::uint8_t* data, std::size_t n) { crc32.HashBlock(running32, data, n); },
                                 CostOf(htCRC32)});
        for (int t = htHaval; t <= htTiger; ++t) {
            if (!chosen[t]) continue;
            TDigestEngine* engine = fEngines[t].get();
            consumers.push_back({[engine](const std::uint8_t* data, std::size_t n) {
                                     engine->Update(data, static_cast<std::uint32_t>(n));
                                 },
                                 CostOf(THashType(t))});
        }

        const TFileDescriptor file(OpenForReading(FileName));
        if (file.Get() < 0) return TOutcome::ReadFailed;
        const int fd = file.Get();
        const TOutcome outcome = fPipeline.Run(
            [fd](std::uint8_t* buffer, std::size_t capacity, const std::atomic<bool>& stop) {
                return ReadSome(fd, buffer, capacity, stop);
            },
            consumers, Progress);
        if (outcome != TOutcome::Finished) return outcome;

        crc16.HashEnd(running16);
        crc32.HashEnd(running32);
        if (chosen[htCRC16] && IsSelected(htCRC16)) Display(htCRC16, ChecksumToHex(running16, 4));
        if (chosen[htCRC32] && IsSelected(htCRC32)) Display(htCRC32, ChecksumToHex(running32, 8));
        for (int t = htHaval; t <= htTiger; ++t) {
            if (!chosen[t] || !IsSelected(THashType(t))) continue;
            TDigestEngine& engine = *fEngines[t];
            std::array<std::uint8_t, 64> digest{};
            const int bytes = engine.HashSize() / 8;
            engine.Final(digest.data());
            Display(THashType(t), QString::fromLatin1(DigestToHex(digest.data(), static_cast<std::size_t>(bytes))));
        }
        return TOutcome::Finished;
    } catch (const std::runtime_error&) {
        // A failure while handing results over; a programming fault is not caught here.
        return TOutcome::ReadFailed;
    } catch (const std::bad_alloc&) {
        return TOutcome::ReadFailed;
    }
}

QString ChecksumToHex(std::uint32_t Value, int Digits)
{
    return QStringLiteral("%1").arg(Value, Digits, 16, QLatin1Char('0')).toUpper();
}
