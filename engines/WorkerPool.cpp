// The shared worker threads: jobs of independent tasks claimed one at a time.
#include "WorkerPool.h"

#include <chrono>

namespace {

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

TWorkerPool& TWorkerPool::Shared()
{
    // With eight reported cores this makes seven workers, the caller being the eighth; a
    // hardware_concurrency of 0 or 1 gives no workers, and Run then does everything inline.
    static TWorkerPool pool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return pool;
}

TWorkerPool::TWorkerPool(unsigned Workers)
{
    // A thread that fails to start throws std::system_error; the workers already started stay and
    // serve jobs.
    try {
        for (unsigned i = 0; i < Workers; ++i)
            fThreads.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // Fewer workers than asked for: the callers do the rest.
    }
}

TWorkerPool::~TWorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Set under fLock so that a worker between its wait predicate and its sleep cannot miss
        // the stop.
        fStop = true;
    }
    fWake.notify_all();
    for (std::thread& thread : fThreads)
        thread.join();
}

void TWorkerPool::RunTasks(std::uint32_t Generation)
{
    // fNext packs the job's generation in its high 32 bits and the next index in its low 32 bits;
    // one compare-exchange both checks the job and claims index.
    std::uint64_t next = fNext.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<std::uint32_t>(next >> 32) != Generation) return;
        const std::size_t index = static_cast<std::uint32_t>(next);
        const std::size_t count = fCount.load(std::memory_order_relaxed);
        if (index >= count) return;
        // On failure next is reloaded, so the generation and count checks run again.
        if (!fNext.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel)) continue;
        fTask.load(std::memory_order_relaxed)(fContext.load(std::memory_order_relaxed), index);
        // Only the thread that finishes the last task wakes the caller waiting in Run.
        if (fDone.fetch_add(1, std::memory_order_acq_rel) + 1 == count) fDone.notify_all();
        next = fNext.load(std::memory_order_acquire);
    }
}

void TWorkerPool::Work()
{
    // Matches fGeneration's initial 0, so a new worker waits for the first job.
    std::uint32_t seen = 0;
    for (;;) {
        // Jobs tend to come one after another (a file's reads): wait briefly awake before sleeping.
        const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (fGeneration.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < spinUntil)
            for (int i = 0; i < 64; ++i)
                Pause();
        if (fGeneration.load(std::memory_order_acquire) == seen) {
            std::unique_lock<std::mutex> lock(fLock);
            fWake.wait(lock, [&] { return fStop || fGeneration.load(std::memory_order_acquire) != seen; });
            if (fStop) return;
        }
        seen = fGeneration.load(std::memory_order_acquire);
        RunTasks(seen);
    }
}

void TWorkerPool::Run(TTask Task, void* Context, std::size_t Count)
{
    // A busy pool, or a Run called from inside a task, finds fCaller held and runs the tasks
    // inline.
    std::unique_lock<std::mutex> caller(fCaller, std::try_to_lock);
    if (!caller.owns_lock() || fThreads.empty() || Count < 2) {
        for (std::size_t i = 0; i < Count; ++i)
            Task(Context, i);
        return;
    }
    std::uint32_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(fLock);
        generation = fGeneration.load(std::memory_order_relaxed) + 1;
        fTask.store(Task, std::memory_order_relaxed);
        fContext.store(Context, std::memory_order_relaxed);
        fCount.store(Count, std::memory_order_relaxed);
        fDone.store(0, std::memory_order_relaxed);
        // Stored before fGeneration, so a worker that sees the new generation also sees its reset
        // index.
        fNext.store(std::uint64_t(generation) << 32, std::memory_order_release);
        fGeneration.store(generation, std::memory_order_release);
    }
    fWake.notify_all();
    RunTasks(generation);
    for (std::size_t done = fDone.load(std::memory_order_acquire); done != Count;
         done = fDone.load(std::memory_order_acquire))
        fDone.wait(done, std::memory_order_acquire);
}
