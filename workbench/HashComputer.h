// The Compute command's run over a file: one read that feeds every selected type, checksums
// included, with the types shared out over the cores.
#pragma once

#include "HashCatalogue.h"
#include "HashPipeline.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class THashComputer {
public:
    // Asked on the caller's thread: when the run starts, and again before each result is handed over.
    using TIsSelected = std::function<bool(THashType)>;
    // Receives each result as upper-case hex, on the caller's thread: the checksums (CRC16, then
    // CRC32), then the digests in enumeration order.
    using TDisplay = std::function<void(THashType, const QString&)>;
    // The bytes hashed so far, on the caller's thread; false cancels the run.
    using TProgress = THashPipeline::TProgress;

    using TOutcome = THashPipeline::TOutcome;

    // Threads: the pipeline's worker count (0 = one per core).
    explicit THashComputer(int Threads = 0);

    // Starts every selected type afresh.
    void InitSelected(const TIsSelected& IsSelected);

    // Reads the file once and hands each selected type's hex to Display. Nothing is handed over
    // unless the whole file was read; ReadFailed also covers a file that cannot be opened and a
    // Display that threw.
    TOutcome ReadAndFinish(const QString& FileName, const TIsSelected& IsSelected, const TDisplay& Display,
                           const TProgress& Progress = {});

    // The block engine of a digest type.
    TDigestEngine& Engine(THashType HashType);

    // The time per byte of each type's consumer on this processor, measured once per process on
    // first use (a few milliseconds), for sharing the types out over the cores.
    static const std::array<double, HashTypeCount>& MeasuredCosts();

    // Runs at least this long are worth measuring the costs for; shorter ones share the types out
    // by count.
    static constexpr std::int64_t MeasureCostsAbove = std::int64_t(64) << 20;

private:
    // One long-lived consumer per type, indexed by THashType.
    std::array<std::unique_ptr<THashConsumer>, HashTypeCount> fConsumers;
    THashPipeline fPipeline;
};
