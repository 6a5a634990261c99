// The Compute run: one read of a file for every selected type, shared out over the cores.
#include "HashComputer.h"

#include "FileReading.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <vector>
#include <sys/stat.h>
#include <stdexcept>

using filereading::OpenForReading;
using filereading::ReadSome;
using filereading::TFileDescriptor;

// One consumer per catalogue row is made up front, selected or not, and kept across files. This is
// why Engine() can answer for any digest type at any time.
THashComputer::THashComputer(int Threads)
    : fPipeline(Threads)
{
    for (const THashTypeInfo& info : HashCatalogue())
        fConsumers[info.Type] = info.CreateConsumer();
}

void THashComputer::InitSelected(const TIsSelected& IsSelected)
{
    // Unselected consumers are left with whatever state they hold.
    for (const THashTypeInfo& info : HashCatalogue())
        if (IsSelected(info.Type)) fConsumers[info.Type]->Init();
}

TDigestEngine& THashComputer::Engine(THashType HashType)
{
    // Engine() is null for CRC16 and CRC32, so HashType must be a digest type.
    return *fConsumers[HashType]->Engine();
}

const std::array<double, HashTypeCount>& THashComputer::MeasuredCosts()
{
    // Timed once per process; the first caller pays the cost.
    static const std::array<double, HashTypeCount> costs = [] {
        // The best of a few timed updates after a warming one: the consumers and dispatch a run
        // uses, on a buffer of the size the run feeds.
        constexpr std::size_t Length = 64 * 1024;
        std::vector<std::uint8_t> buffer(Length);
        for (std::size_t i = 0; i < Length; ++i)
            buffer[i] = static_cast<std::uint8_t>(i * 131 + i / 257);
        std::array<double, HashTypeCount> measured{};
        for (const THashTypeInfo& info : HashCatalogue()) {
            const std::unique_ptr<THashConsumer> consumer = info.CreateConsumer();
            consumer->Init();
            // The warming update is left out of the timing.
            consumer->Update(buffer.data(), Length);
            double best = 0;
            for (int round = 0; round < 3; ++round) {
                const auto start = std::chrono::steady_clock::now();
                consumer->Update(buffer.data(), Length);
                const double ns = double(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                        .count());
                // Keeps the fastest of the three rounds; the first round seeds best. Dividing by
                // Length gives the cost per byte: 65536 ns comes to 1.0 ns per byte.
                if (round == 0 || ns < best) best = ns;
            }
            // Never zero, so that every consumer weighs something in the share-out.
            measured[info.Type] = std::max(best, 1.0) / double(Length);
        }
        return measured;
    }();
    return costs;
}

THashComputer::TOutcome THashComputer::ReadAndFinish(const QString& FileName, const TIsSelected& IsSelected,
                                                     const TDisplay& Display, const TProgress& Progress)
{
    try {
        const TFileDescriptor file(OpenForReading(FileName));
        if (file.Get() < 0) return TOutcome::ReadFailed;
        const int fd = file.Get();
        struct stat status {};
        // The size is -1 when fstat fails or the file is not regular (a FIFO or a device). The
        // measure test below treats -1 as a long run.
        const std::int64_t size = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? status.st_size : -1;

        // Selection is sampled once for feeding. At hand-over IsSelected is asked again, so a type
        // deselected meanwhile is fed but not shown, and one selected meanwhile is neither fed nor
        // shown.
        std::array<bool, HashTypeCount> chosen{};
        for (const THashTypeInfo& info : HashCatalogue())
            chosen[info.Type] = IsSelected(info.Type);
        // A FIFO or device may run long too.
        const bool measure = std::count(chosen.begin(), chosen.end(), true) > 1 && fPipeline.Threads() > 1 &&
                             (size < 0 || size > MeasureCostsAbove);
        // Measured costs are used only with more than one type, more than one thread, and a size
        // that is unknown or above 64 MiB. Otherwise every type weighs 1.0, so types are shared
        // out by count.
        std::vector<THashPipeline::TConsumer> consumers;
        for (const THashTypeInfo& info : HashCatalogue()) {
            if (!chosen[info.Type]) continue;
            THashConsumer* consumer = fConsumers[info.Type].get();
            // Captures a raw pointer: fConsumers outlives the Run call.
            consumers.push_back({[consumer](const std::uint8_t* data, std::size_t n) { consumer->Update(data, n); },
                                 measure ? MeasuredCosts()[info.Type] : 1.0});
        }

        // Reads go through the pipeline's stop flag. The descriptor is owned by file, which closes
        // it when this method returns.
        const TOutcome outcome =
            fPipeline.Run([fd](std::uint8_t* buffer, std::size_t capacity,
                               const std::atomic<bool>& stop) { return ReadSome(fd, buffer, capacity, stop); },
                          consumers, Progress, size);
        // On cancel or a read failure no Finish runs, so consumers keep their partial state until
        // InitSelected resets them.
        if (outcome != TOutcome::Finished) return outcome;

        for (const THashTypeInfo& info : HashCatalogue()) {
            if (!chosen[info.Type] || !IsSelected(info.Type)) continue;
            // Catalogue order means CRC16 and CRC32 come first, then the digests in enumeration
            // order.
            Display(info.Type, fConsumers[info.Type]->Finish());
        }
        return TOutcome::Finished;
    } catch (const std::runtime_error&) {
        // A failure while handing results over; a programming fault is not caught here.
        return TOutcome::ReadFailed;
    } catch (const std::bad_alloc&) {
        // Running out of memory is also reported as ReadFailed.
        return TOutcome::ReadFailed;
    }
}
