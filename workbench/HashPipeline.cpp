// The one-pass pipeline: a reader thread, a ring of buffers and the consumers that take them in
// order.
#include "HashPipeline.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <numeric>
#include <thread>

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t RingAlignment = 2 * 1024 * 1024;
static_assert((THashPipeline::SlotSize * THashPipeline::SlotCount) % RingAlignment == 0);

// What the reader, the workers and the caller share during one run. Slot s of the ring holds
// buffer number n when n % SlotCount == s; Pending counts the workers that still have to take it.
struct TRunState {
    std::mutex Lock;
    std::condition_variable Produced; // the reader filled a slot, or the run ends
    std::condition_variable Freed;    // every worker took a slot, or the run ends
    std::condition_variable Progressed;

    std::int64_t Filled = 0; // buffers the reader has filled
    bool Ended = false;      // the reader reached the end (Filled is final)
    bool Failed = false;
    std::atomic<bool> Stopping{false}; // cancelled or failed: everyone leaves at once
    int WorkersLeft = 0;
    std::int64_t DoneBytes = 0; // bytes every worker has taken

    std::size_t Lengths[THashPipeline::SlotCount] = {};
    int Pending[THashPipeline::SlotCount] = {};
};

// Called with the lock held.
void StopAll(TRunState& State)
{
    State.Stopping = true;
    State.Produced.notify_all();
    State.Freed.notify_all();
}

} // namespace

THashPipeline::THashPipeline(int Threads)
    : fThreads(Threads > 0 ? Threads : std::max(1, static_cast<int>(std::thread::hardware_concurrency())))
    ,
    // Left uninitialised: pages are touched only as far as the files read reach.
    fRing(static_cast<std::uint8_t*>(std::aligned_alloc(RingAlignment, SlotSize * SlotCount)))
{
    if (!fRing) throw std::bad_alloc();
}

void THashPipeline::TFreeRing::operator()(std::uint8_t* Ring) const
{
    std::free(Ring);
}

THashPipeline::~THashPipeline() = default;

std::vector<std::vector<int>> THashPipeline::ShareOut(const std::vector<TConsumer>& Consumers, int Workers)
{
    const int count = static_cast<int>(Consumers.size());
    Workers = std::max(1, std::min(Workers, count));
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Costliest first, each to the least loaded worker; ties keep the consumers' order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Consumers[a].Cost > Consumers[b].Cost; });
    std::vector<std::vector<int>> groups(static_cast<std::size_t>(Workers));
    std::vector<double> load(static_cast<std::size_t>(Workers), 0.0);
    for (int index : order) {
        const auto least = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        groups[least].push_back(index);
        load[least] += Consumers[index].Cost;
    }
    return groups;
}

THashPipeline::TOutcome THashPipeline::Run(const TRead& Read, const std::vector<TConsumer>& Consumers,
                                           const TProgress& Progress, std::int64_t KnownSize)
{
    if (Progress && !Progress(0)) return TOutcome::Cancelled;
    if (KnownSize >= 0 && KnownSize <= static_cast<std::int64_t>(SlotSize)) return RunHere(Read, Consumers, Progress);

    if (!fHugePagesAsked) {
        // Only a run past one slot gets here, so small files never pay for a huge page.
        fHugePagesAsked = true;
        ::madvise(fRing.get(), SlotSize * SlotCount, MADV_HUGEPAGE);
    }
    const std::vector<std::vector<int>> groups = ShareOut(Consumers, fThreads);
    TRunState state;
    state.WorkersLeft = static_cast<int>(groups.size());
    const int workers = state.WorkersLeft;
    std::uint8_t* const ring = fRing.get();

    auto reader = [&] {
        for (std::int64_t n = 0;; ++n) {
            const int slot = static_cast<int>(n % SlotCount);
            {
                std::unique_lock<std::mutex> lock(state.Lock);
                state.Freed.wait(lock, [&] { return state.Pending[slot] == 0 || state.Stopping; });
                if (state.Stopping) return;
            }
            // Fill the whole slot unless the source ends, so the workers see few, large buffers.
            std::uint8_t* buffer = ring + static_cast<std::size_t>(slot) * SlotSize;
            std::size_t length = 0;
            bool failed = false;
            while (length < SlotSize) {
                const std::int64_t got = Read(buffer + length, SlotSize - length, state.Stopping);
                if (got < 0) failed = true;
                if (got <= 0) break;
                length += static_cast<std::size_t>(got);
            }
            std::lock_guard<std::mutex> lock(state.Lock);
            if (length > 0 && !failed) {
                state.Lengths[slot] = length;
                state.Pending[slot] = workers;
                state.Filled = n + 1;
            }
            if (failed) state.Failed = true;
            if (failed || length < SlotSize) state.Ended = true;
            state.Produced.notify_all();
            if (state.Ended) return;
        }
    };

    auto worker = [&](const std::vector<int>& group) {
        for (std::int64_t n = 0;; ++n) {
            const int slot = static_cast<int>(n % SlotCount);
            std::size_t length = 0;
            {
                std::unique_lock<std::mutex> lock(state.Lock);
                state.Produced.wait(lock, [&] { return state.Filled > n || state.Ended || state.Stopping; });
                if (state.Stopping || state.Failed || state.Filled <= n) break;
                length = state.Lengths[slot];
            }
            const std::uint8_t* buffer = ring + static_cast<std::size_t>(slot) * SlotSize;
            try {
                for (int index : group)
                    Consumers[static_cast<std::size_t>(index)].Update(buffer, length);
            } catch (const std::runtime_error&) {
                std::lock_guard<std::mutex> lock(state.Lock);
                state.Failed = true;
                StopAll(state);
                break;
            }
            std::lock_guard<std::mutex> lock(state.Lock);
            if (--state.Pending[slot] == 0) {
                state.DoneBytes += static_cast<std::int64_t>(length);
                state.Freed.notify_one();
            }
        }
        std::lock_guard<std::mutex> lock(state.Lock);
        --state.WorkersLeft;
        state.Progressed.notify_all();
    };

    std::vector<std::thread> threads;
    threads.reserve(groups.size() + 1);
    try {
        threads.emplace_back(reader);
        for (const std::vector<int>& group : groups)
            threads.emplace_back(worker, std::cref(group));
    } catch (const std::system_error&) {
        // No thread to be had: stop the ones that started and report the run as failed.
        {
            std::lock_guard<std::mutex> lock(state.Lock);
            state.Failed = true;
            StopAll(state);
        }
        for (std::thread& thread : threads)
            thread.join();
        return TOutcome::ReadFailed;
    }

    bool cancelled = false;
    {
        std::unique_lock<std::mutex> lock(state.Lock);
        while (state.WorkersLeft > 0) {
            state.Progressed.wait_for(lock, std::chrono::milliseconds(ProgressIntervalMs),
                                      [&] { return state.WorkersLeft == 0; });
            if (state.WorkersLeft == 0 || !Progress) continue;
            const std::int64_t done = state.DoneBytes;
            lock.unlock();
            const bool goOn = Progress(done);
            lock.lock();
            if (!goOn) {
                cancelled = true;
                StopAll(state);
                break;
            }
        }
        // A failed read ends the workers early; wake a reader still waiting for a slot.
        StopAll(state);
    }
    for (std::thread& thread : threads)
        thread.join();

    if (cancelled) return TOutcome::Cancelled;
    return state.Failed ? TOutcome::ReadFailed : TOutcome::Finished;
}

THashPipeline::TOutcome THashPipeline::RunHere(const TRead& Read, const std::vector<TConsumer>& Consumers,
                                               const TProgress& Progress)
{
    const std::atomic<bool> never{false};
    std::uint8_t* const buffer = fRing.get();
    std::int64_t done = 0;
    for (;;) {
        const std::int64_t got = Read(buffer, SlotSize, never);
        if (got < 0) return TOutcome::ReadFailed;
        if (got == 0) return TOutcome::Finished;
        try {
            for (const TConsumer& consumer : Consumers)
                consumer.Update(buffer, static_cast<std::size_t>(got));
        } catch (const std::runtime_error&) {
            return TOutcome::ReadFailed;
        }
        done += got;
        // A file that grew past its size is still read to its end, and can still be cancelled.
        if (Progress && done > static_cast<std::int64_t>(SlotSize) && !Progress(done)) return TOutcome::Cancelled;
    }
}
