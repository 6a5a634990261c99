#include "HashComputer.h"

#include "FileReading.h"

#include <new>
#include <sys/stat.h>
#include <stdexcept>

using filereading::OpenForReading;
using filereading::ReadSome;
using filereading::TFileDescriptor;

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
        struct stat status {};
        const std::int64_t size = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? status.st_size : -1;
        const TOutcome outcome = fPipeline.Run(
            [fd](std::uint8_t* buffer, std::size_t capacity, const std::atomic<bool>& stop) {
                return ReadSome(fd, buffer, capacity, stop);
            },
            consumers, Progress, size);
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
