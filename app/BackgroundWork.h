// Work that must not hold up a window (a signature check waits for gpg) on a thread of its own,
// its outcome handed back on the window's thread.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class TBackgroundWork : public QObject {
    Q_OBJECT
public:
    // Runs on the thread; gives what runs afterwards on the object's thread.
    using TWork = std::function<std::function<void()>()>;

    explicit TBackgroundWork(QObject* Parent = nullptr)
        : QObject(Parent)
    {
    }
    // Waits for work still running: its outcome is dropped.
    ~TBackgroundWork() override;

    // Starts Work; the outcome of work started earlier and still running is dropped.
    void Start(TWork Work);
    // Drops the outcome of the work running.
    void Drop();
    bool Busy() const { return fBusy; }

private:
    int fGeneration = 0;
    bool fBusy = false;
    struct TRunning {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Done;
    };
    std::vector<TRunning> fThreads;
};
