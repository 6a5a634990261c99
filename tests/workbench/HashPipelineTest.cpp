// The one-pass pipeline: every consumer sees every byte in order whatever the reads and the
// workers, failures and cancels end the run without hanging, and the share-out is fair.
#include "HashPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace {

// A source of Length bytes of a fixed pattern, delivered in reads of at most Step bytes.
struct TPatternSource {
    // A negative Length makes the source endless.
    std::int64_t Length;
    std::size_t Step;
    std::int64_t Position = 0;
    std::int64_t FailAt = -1; // a read at or past this offset fails

    // Offset * 7 alone repeats every 256 bytes; the added Offset / 251 shifts it, so ByteAt(0) is
    // 0 but ByteAt(256) is 1, and a block delivered twice or at the wrong offset fails the check.
    static std::uint8_t ByteAt(std::int64_t Offset)
    {
        return static_cast<std::uint8_t>((Offset * 7 + Offset / 251) & 0xFF);
    }

    // Returns the byte count, 0 once Length is reached, or -1 on failure; the stop flag is
    // ignored. Each read is capped by the buffer, by Step and by what is left.
    std::int64_t operator()(std::uint8_t* Buffer, std::size_t Capacity, const std::atomic<bool>&)
    {
        if (FailAt >= 0 && Position >= FailAt) return -1;
        const std::int64_t n =
            std::min<std::int64_t>({static_cast<std::int64_t>(Capacity), static_cast<std::int64_t>(Step),
                                    Length < 0 ? INT64_MAX : Length - Position});
        for (std::int64_t i = 0; i < n; ++i)
            Buffer[i] = ByteAt(Position + i);
        Position += n;
        return n;
    }
};

// Checks that it is fed the pattern in order, with no gap or repeat.
struct TOrderCheck {
    // Seen is the running offset, so each byte is compared with the pattern byte at its place in
    // the whole stream.
    std::int64_t Seen = 0;
    bool InOrder = true;
    void Update(const std::uint8_t* Data, std::size_t Length)
    {
        for (std::size_t i = 0; i < Length; ++i)
            if (Data[i] != TPatternSource::ByteAt(Seen + static_cast<std::int64_t>(i))) InOrder = false;
        Seen += static_cast<std::int64_t>(Length);
    }
};

// The lambdas hold a reference to Checks and an index into it, so the vector must outlive the run
// and must not be resized. Costs cycle 1, 2, 3, giving the share-out unequal weights.
std::vector<THashPipeline::TConsumer> Consumers(std::vector<TOrderCheck>& Checks)
{
    std::vector<THashPipeline::TConsumer> consumers;
    for (std::size_t i = 0; i < Checks.size(); ++i)
        consumers.push_back({[&Checks, i](const std::uint8_t* d, std::size_t n) { Checks[i].Update(d, n); },
                             1.0 + static_cast<double>(i % 3)});
    return consumers;
}

// The slot and ring sizes, so the cases can sit on and around their boundaries.
constexpr std::int64_t kSlot = static_cast<std::int64_t>(THashPipeline::SlotSize);
constexpr std::int64_t kRing = kSlot * THashPipeline::SlotCount;

TEST(HashPipeline, EveryConsumerSeesEveryByteInOrder)
{
    struct Case {
        std::int64_t length;
        std::size_t step;
        int threads;
        int consumers;
    };
    // The cases cover no bytes, one byte, exactly one slot, just over and just under slot and ring
    // sizes, many rings, more workers than consumers, and one-byte reads.
    const Case cases[] = {
        {0, 4096, 2, 3},
        {1, 4096, 2, 3},
        {kSlot, kSlot, 1, 1},
        {kSlot + 1, 1000, 3, 12},
        {kRing - 1, 65536, 2, 12},
        {3 * kRing + 17, 7777, 4, 5},
        {2 * kRing, kSlot * 2, 12, 2},
        {kSlot * 3, 1, 2, 2},
    };
    // Each source with its size unknown, and known: a source of one slot or less is then fed on
    // the caller's thread.
    for (const Case& c : cases) {
        for (const std::int64_t known : {std::int64_t{-1}, c.length}) {
            THashPipeline pipeline(c.threads);
            std::vector<TOrderCheck> checks(static_cast<std::size_t>(c.consumers));
            TPatternSource source{c.length, c.step};
            // std::ref makes the run call this very source, so its Position is the one that
            // advances.
            EXPECT_EQ(pipeline.Run(std::ref(source), Consumers(checks), {}, known), THashPipeline::TOutcome::Finished);
            for (const TOrderCheck& check : checks) {
                EXPECT_TRUE(check.InOrder) << c.length << " " << c.step << " " << known;
                EXPECT_EQ(check.Seen, c.length) << c.step << " " << c.threads << " " << known;
            }
        }
    }
}

TEST(HashPipeline, ASmallSourceThatGrowsIsReadToItsEndAndCanBeCancelled)
{
    THashPipeline pipeline(2);
    std::vector<TOrderCheck> checks(2);
    // The size is declared as 10 but the source holds three slots and 5 bytes: the pipeline must
    // keep reading past the declared size, and report progress more than once.
    TPatternSource grown{3 * kSlot + 5, 65536};
    std::vector<std::int64_t> reported;
    const auto progress = [&](std::int64_t done) {
        reported.push_back(done);
        return true;
    };
    EXPECT_EQ(pipeline.Run(std::ref(grown), Consumers(checks), progress, 10), THashPipeline::TOutcome::Finished);
    EXPECT_EQ(checks[0].Seen, 3 * kSlot + 5);
    EXPECT_TRUE(checks[1].InOrder);
    EXPECT_GT(reported.size(), 1u);

    // Endless source: the progress callback stops it once two rings are done.
    TPatternSource endless{-1, 65536};
    EXPECT_EQ(pipeline.Run(
                  std::ref(endless), Consumers(checks), [](std::int64_t done) { return done < 2 * kRing; }, 10),
              THashPipeline::TOutcome::Cancelled);
    // Read failures and a consumer that throws fail the run there too.
    TPatternSource failing{-1, 100, 0, 300};
    EXPECT_EQ(pipeline.Run(std::ref(failing), Consumers(checks), {}, 1000), THashPipeline::TOutcome::ReadFailed);
    TPatternSource small{100, 100};
    std::vector<THashPipeline::TConsumer> throwing{
        {[](const std::uint8_t*, std::size_t) { throw std::runtime_error("engine failed"); }, 1.0}};
    // A 100-byte source with its size known runs on the caller's thread, and the throw there still
    // ends as ReadFailed.
    EXPECT_EQ(pipeline.Run(std::ref(small), throwing, {}, 100), THashPipeline::TOutcome::ReadFailed);
}

TEST(HashPipeline, FailuresEndTheRun)
{
    THashPipeline pipeline(2);
    // A failure at the first read, inside the first slot, and past three rings.
    for (const std::int64_t failAt : {std::int64_t{0}, kSlot / 2, kRing * 3 + 5}) {
        std::vector<TOrderCheck> checks(4);
        TPatternSource source{-1, 65536, 0, failAt}; // endless but for the failure
        EXPECT_EQ(pipeline.Run(std::ref(source), Consumers(checks)), THashPipeline::TOutcome::ReadFailed);
        // No consumer may be fed bytes from beyond the failed read.
        for (const TOrderCheck& check : checks)
            EXPECT_LE(check.Seen, failAt);
    }

    // A consumer that throws fails the run instead of ending the process.
    std::vector<TOrderCheck> checks(3);
    std::vector<THashPipeline::TConsumer> consumers = Consumers(checks);
    int calls = 0;
    // The fifth call throws while the other consumers keep being fed on their workers.
    consumers.push_back({[&](const std::uint8_t*, std::size_t) {
                             if (++calls == 5) throw std::runtime_error("engine failed");
                         },
                         1.0});
    TPatternSource source{-1, 65536};
    EXPECT_EQ(pipeline.Run(std::ref(source), consumers), THashPipeline::TOutcome::ReadFailed);
}

TEST(HashPipeline, CancelStopsAnEndlessSourceAndTheNextRunStartsClean)
{
    THashPipeline pipeline(2);
    std::vector<TOrderCheck> checks(3);
    TPatternSource endless{-1, 65536};
    std::vector<std::int64_t> reported;
    const auto outcome = pipeline.Run(std::ref(endless), Consumers(checks), [&](std::int64_t done) {
        reported.push_back(done);
        // Stops once four rings are done.
        return done < 4 * kRing;
    });
    EXPECT_EQ(outcome, THashPipeline::TOutcome::Cancelled);
    ASSERT_GE(reported.size(), 2u);
    EXPECT_EQ(reported.front(), 0);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back() % kSlot, 0) << "only whole slots count as done";

    // A source that waits (a silent pipe) gives up when told to stop.
    const auto waiting = [](std::uint8_t*, std::size_t, const std::atomic<bool>& stop) -> std::int64_t {
        while (!stop)
            std::this_thread::yield();
        return -1;
    };
    int polls = 0;
    // The third progress report answers false, the stop flag is raised, and the run ends as
    // Cancelled rather than ReadFailed even though the source returns -1.
    EXPECT_EQ(pipeline.Run(waiting, Consumers(checks), [&](std::int64_t) { return ++polls < 3; }),
              THashPipeline::TOutcome::Cancelled);

    // The same pipeline after two cancels must still deliver every byte in order.
    std::vector<TOrderCheck> fresh(2);
    TPatternSource source{kRing + 9, 50000};
    EXPECT_EQ(pipeline.Run(std::ref(source), Consumers(fresh)), THashPipeline::TOutcome::Finished);
    EXPECT_TRUE(fresh[0].InOrder && fresh[1].InOrder);
    EXPECT_EQ(fresh[1].Seen, kRing + 9);
}

TEST(HashPipeline, ShareOutBalancesCostsOverTheWorkers)
{
    // Consumers with no function, only a cost: ShareOut is called with nothing but costs here.
    const auto consumers = [](std::initializer_list<double> costs) {
        std::vector<THashPipeline::TConsumer> list;
        for (double cost : costs)
            list.push_back({{}, cost});
        return list;
    };
    // Sums the costs of each group, to compare the workers' loads.
    const auto loads = [](const std::vector<THashPipeline::TConsumer>& list,
                          const std::vector<std::vector<int>>& groups) {
        std::vector<double> result;
        for (const auto& group : groups) {
            double sum = 0;
            for (int i : group)
                sum += list[static_cast<std::size_t>(i)].Cost;
            result.push_back(sum);
        }
        return result;
    };

    // The costs total 18.2, so each of two workers should carry about 9.1; the groups may differ
    // by at most 0.21.
    auto list = consumers({0.2, 0.2, 2.3, 0.8, 1.5, 2.6, 3.9, 0.7, 0.7, 1.8, 1.8, 1.7});
    auto groups = THashPipeline::ShareOut(list, 2);
    ASSERT_EQ(groups.size(), 2u);
    const std::vector<double> two = loads(list, groups);
    EXPECT_NEAR(two[0], two[1], 0.21);
    std::vector<int> all;
    for (const auto& group : groups)
        all.insert(all.end(), group.begin(), group.end());
    std::sort(all.begin(), all.end());
    std::vector<int> expected(12);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(all, expected) << "each consumer exactly once";

    // One consumer and eight workers give one group, not seven empty ones.
    EXPECT_EQ(THashPipeline::ShareOut(consumers({1.0}), 8).size(), 1u) << "no idle workers";
    // 5.0 outweighs the other three together (3.0), so it gets a worker to itself and the three
    // 1.0 share the other.
    EXPECT_EQ(THashPipeline::ShareOut(consumers({5.0, 1.0, 1.0, 1.0}), 2),
              (std::vector<std::vector<int>>{{0}, {1, 2, 3}}));
}

} // namespace
