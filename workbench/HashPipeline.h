// One pass over a byte source feeding many consumers at once: a reader thread fills a ring of
// buffers and each worker thread hands every buffer, in order, to the consumers it owns, so the
// consumers spread over the cores while reading overlaps hashing. Memory is the ring, whatever
// the source's length.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class THashPipeline {
public:
    // Something fed every byte of the source in order; Cost is its relative time per byte, used
    // to share the consumers fairly between the workers.
    struct TConsumer {
        std::function<void(const std::uint8_t* Data, std::size_t Length)> Update;
        double Cost = 1.0;
    };

    // Fills Buffer with up to Capacity bytes: the count read (0 at the end) or -1 on an error.
    // Runs on the reader thread; a read that may wait (a pipe) should give up once Stop is set.
    using TRead =
        std::function<std::int64_t(std::uint8_t* Buffer, std::size_t Capacity, const std::atomic<bool>& Stop)>;

    // Called on the caller's thread while the run goes on, with the bytes every consumer has
    // taken so far; false cancels the run. It is called once before any byte is read.
    using TProgress = std::function<bool(std::int64_t Done)>;

    enum class TOutcome { Finished, ReadFailed, Cancelled };

    static constexpr std::size_t SlotSize = 256 * 1024;
    static constexpr int SlotCount = 16;
    static constexpr int ProgressIntervalMs = 100;

    // Workers used: at most Threads (0 = one per core), at most one per consumer.
    explicit THashPipeline(int Threads = 0);
    ~THashPipeline();
    THashPipeline(const THashPipeline&) = delete;
    THashPipeline& operator=(const THashPipeline&) = delete;

    // Reads the source to its end, feeding every consumer. After ReadFailed or Cancelled the
    // consumers have taken an unspecified prefix of the source. A consumer that throws fails the
    // run as a read error would.
    // KnownSize, when not negative, is the source's size: a source that fits one slot is read and
    // fed on the caller's thread, where starting threads would cost more than the hashing.
    TOutcome Run(const TRead& Read, const std::vector<TConsumer>& Consumers, const TProgress& Progress = {},
                 std::int64_t KnownSize = -1);

    int Threads() const { return fThreads; }

    // Consumers grouped per worker: each group's total cost as even as a greedy share makes it.
    static std::vector<std::vector<int>> ShareOut(const std::vector<TConsumer>& Consumers, int Workers);

private:
    TOutcome RunHere(const TRead& Read, const std::vector<TConsumer>& Consumers, const TProgress& Progress);

    int fThreads;
    struct TFreeRing {
        void operator()(std::uint8_t* Ring) const;
    };
    // Allocated once per pipeline, reused by every run; aligned so that a long run can have it on
    // huge pages (two page faults instead of a thousand).
    std::unique_ptr<std::uint8_t, TFreeRing> fRing;
    bool fHugePagesAsked = false;
};
