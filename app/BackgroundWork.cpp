// Threads whose outcomes come back through the event loop, dropped when stale or when their owner went.
#include "BackgroundWork.h"

TBackgroundWork::~TBackgroundWork()
{
    for (TRunning& running : fThreads)
        running.Thread.join();
}

void TBackgroundWork::Start(TWork Work)
{
    // Threads that are done are joined now, so a long session does not gather them.
    for (auto it = fThreads.begin(); it != fThreads.end();)
        if (*it->Done) {
            it->Thread.join();
            it = fThreads.erase(it);
        } else {
            ++it;
        }
    const int generation = ++fGeneration;
    fBusy = true;
    auto done = std::make_shared<std::atomic<bool>>(false);
    const auto run = [this, generation, done, Work = std::move(Work)] {
        std::function<void()> then = Work();
        // Delivered on the owner's thread; a posted call dies with the object if it is gone by then.
        const auto deliver = [this, generation, then = std::move(then)] {
            if (generation != fGeneration) return;
            fBusy = false;
            if (then) then();
        };
        QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
        *done = true;
    };
    fThreads.push_back({std::thread(run), done});
}

void TBackgroundWork::Drop()
{
    ++fGeneration;
    fBusy = false;
}
