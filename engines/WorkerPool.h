// A few threads kept for the whole run and shared by the engines that can split one Update's work
// (BLAKE3's chunks), so that one file can use every core without a thread started per call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class TWorkerPool {
public:
    using TTask = void (*)(void* Context, std::size_t Index);

    // One worker per core beyond the caller's, started on first use.
    static TWorkerPool& Shared();

    explicit TWorkerPool(unsigned Workers);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    // Runs Task(Context, i) for every i below Count, on this thread and on the idle workers, and
    // returns when all have run. While another caller has the workers, everything runs here:
    // the cores are busy anyway.
    void Run(TTask Task, void* Context, std::size_t Count);

    unsigned Workers() const { return static_cast<unsigned>(fThreads.size()); }

private:
    // Claims and runs tasks of job Generation until none is left; false once that job is over.
    void RunTasks(std::uint32_t Generation);
    void Work();

    std::mutex fCaller; // held by the one caller the workers serve

    std::mutex fLock;
    std::condition_variable fWake;
    bool fStop = false;
    std::atomic<std::uint32_t> fGeneration{0};

    // The job: its task, and the next index to claim tagged with the job's generation in the
    // high half, so that a worker waking late can never claim a task of a later job.
    std::atomic<TTask> fTask{nullptr};
    std::atomic<void*> fContext{nullptr};
    std::atomic<std::size_t> fCount{0};
    std::atomic<std::uint64_t> fNext{0};
    std::atomic<std::size_t> fDone{0};

    std::vector<std::thread> fThreads;
};
