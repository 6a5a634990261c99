#include "HashComputer.h"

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
    for (const THashTypeInfo& info : HashCatalogue()) fConsumers[info.Type] = info.CreateConsumer();
}

void THashComputer::InitSelected(const TIsSelected& IsSelected)
{
    for (const THashTypeInfo& info : HashCatalogue())
        if (IsSelected(info.Type)) fConsumers[info.Type]->Init();
}

TDigestEngine& THashComputer::Engine(THashType HashType)
{
    return *fConsumers[HashType]->Engine();
}

double THashComputer::CostOf(THashType HashType)
{
    return HashType >= 0 && HashType < HashTypeCount ? HashCatalogue()[HashType].Cost() : 1.0;
}

THashComputer::TOutcome THashComputer::ReadAndFinish(const QString& FileName, const TIsSelected& IsSelected,
                                                     const TDisplay& Display, const TProgress& Progress)
{
    try {
        std::array<bool, HashTypeCount> chosen{};
        std::vector<THashPipeline::TConsumer> consumers;
        for (const THashTypeInfo& info : HashCatalogue()) {
            chosen[info.Type] = IsSelected(info.Type);
            if (!chosen[info.Type]) continue;
            THashConsumer* consumer = fConsumers[info.Type].get();
            consumers.push_back(
                {[consumer](const std::uint8_t* data, std::size_t n) { consumer->Update(data, n); }, info.Cost()});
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

        for (const THashTypeInfo& info : HashCatalogue()) {
            if (!chosen[info.Type] || !IsSelected(info.Type)) continue;
            Display(info.Type, fConsumers[info.Type]->Finish());
        }
        return TOutcome::Finished;
    } catch (const std::runtime_error&) {
        // A failure while handing results over; a programming fault is not caught here.
        return TOutcome::ReadFailed;
    } catch (const std::bad_alloc&) {
        return TOutcome::ReadFailed;
    }
}
