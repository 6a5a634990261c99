// The shared workers: every task of a job runs once, whoever runs it, and callers that find the
// workers busy still get all their tasks done.
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// One atomic counter per task index, so a run can be counted from any thread without a lock; the
// pool gets Task as a plain function with the TCounts passed through as its context.
struct TCounts {
    std::vector<std::atomic<int>> Runs;
    explicit TCounts(std::size_t n)
        : Runs(n)
    {
    }
    static void Task(void* Context, std::size_t Index) { ++static_cast<TCounts*>(Context)->Runs[Index]; }
    // A skipped task leaves its counter at 0 and a task run twice leaves it at 2, so only exactly
    // one run each passes; with zero tasks there is nothing to check and the answer is true.
    bool EachOnce() const
    {
        for (const auto& r : Runs)
            if (r != 1) return false;
        return true;
    }
};

TEST(WorkerPool, EveryTaskRunsOnceForAnyCountAndAnyNumberOfWorkers)
{
    // Zero workers is included: Run must still return with every task done, so the tasks cannot
    // depend on pool threads existing.
    for (unsigned workers : {0u, 1u, 3u}) {
        TWorkerPool pool(workers);
        for (std::size_t count : {0, 1, 2, 7, 64, 1000}) {
            for (int job = 0; job < 20; ++job) {
                TCounts counts(count);
                pool.Run(&TCounts::Task, &counts, count);
                ASSERT_TRUE(counts.EachOnce()) << workers << " workers, " << count << " tasks, job " << job;
            }
        }
    }
}

// Four callers share two workers, so most calls find the workers already busy with another
// caller's job.
TEST(WorkerPool, CallersOnSeveralThreadsAtOnceEachGetAllTheirTasks)
{
    TWorkerPool pool(2);
    std::atomic<bool> allOnce{true};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int job = 0; job < 300; ++job) {
                TCounts counts(33);
                pool.Run(&TCounts::Task, &counts, counts.Runs.size());
                // A flag is set here rather than asserting, since gtest assertions belong on the
                // main thread.
                if (!counts.EachOnce()) allOnce = false;
            }
        });
    for (std::thread& t : callers)
        t.join();
    EXPECT_TRUE(allOnce);
}

} // namespace
