// Checking a checksum list's entries over the cores, with a window of entries in flight.
#include "ListCheck.h"

#include "FileNames.h"
#include "FileReading.h"
#include "HashFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

void TListSummary::Add(TEntryVerdict Verdict)
{
    switch (Verdict) {
    case TEntryVerdict::Ok:
        ++Ok;
        break;
    case TEntryVerdict::Failed:
        ++Failed;
        break;
    case TEntryVerdict::Missing:
        ++Missing;
        break;
    case TEntryVerdict::Unreadable:
        ++Unreadable;
        break;
    }
}

QString TListSummary::Text(bool CountMissing) const
{
    const auto plural = [](qint64 n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    QStringList parts{plural(Ok, "file OK", "files OK")};
    if (Failed) parts << QStringLiteral("%1 FAILED").arg(Failed);
    if (Missing && CountMissing) parts << QStringLiteral("%1 missing").arg(Missing);
    if (Unreadable) parts << QStringLiteral("%1 unreadable").arg(Unreadable);
    if (Malformed) parts << plural(Malformed, "line improperly formatted", "lines improperly formatted");
    return parts.join(QStringLiteral(", "));
}

namespace checksumlist {

QString VerdictText(TEntryVerdict Verdict)
{
    switch (Verdict) {
    case TEntryVerdict::Ok:
        return QStringLiteral("OK");
    case TEntryVerdict::Failed:
        return QStringLiteral("FAILED");
    case TEntryVerdict::Missing:
        return QStringLiteral("MISSING");
    case TEntryVerdict::Unreadable:
        return QStringLiteral("FAILED open or read");
    }
    return {};
}

QString ReadFailureReason(const QString& Path)
{
    const filenames::TStatus status = filenames::Stat(Path);
    if (status.IsFolder()) return filenames::ErrorText(EISDIR);
    const filereading::TFileDescriptor file(filenames::Open(Path, O_RDONLY | O_NONBLOCK));
    if (file.Get() < 0) return filenames::ErrorText(errno);
    char byte;
    if (::read(file.Get(), &byte, 1) < 0) return filenames::ErrorText(errno);
    return QStringLiteral("Read error");
}

namespace {

// One worker's tools: a consumer per type it met and its read buffer, made once per check.
class TEntryHasher {
public:
    TEntryHasher()
        : fBuffer(new std::uint8_t[TListChecker::BufferSize])
    {
    }

    // One open and one fstat tell missing, a folder or a link loop, and the size, before reading.
    TEntryResult Check(const QString& Path, const TListEntry& Entry, const std::atomic<bool>& Stop,
                       std::atomic<qint64>& BytesDone, std::atomic<qint64>& BytesTotal)
    {
        TEntryResult result;
        result.Path = Path;
        // As filereading::OpenForReading opens (a FIFO without a writer must not block), with the
        // read-ahead advice only for files where it can pay for its system call.
        const filereading::TFileDescriptor file(filenames::Open(Path, O_RDONLY | O_NONBLOCK));
        if (file.Get() < 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR) {
                result.Verdict = TEntryVerdict::Missing;
            } else {
                result.Verdict = TEntryVerdict::Unreadable;
                result.Reason = filenames::ErrorText(error);
            }
            return result;
        }
        struct stat info {};
        qint64 size = -1; // a regular file's, else unknown
        if (::fstat(file.Get(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) {
                result.Verdict = TEntryVerdict::Unreadable;
                result.Reason = filenames::ErrorText(EISDIR);
                return result;
            }
            if (S_ISREG(info.st_mode)) {
                BytesTotal += info.st_size;
                size = info.st_size;
                if (size > qint64(TListChecker::BufferSize)) ::posix_fadvise(file.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
            }
        }
        if (!Hash(file.Get(), Entry.Type, size, Stop, BytesDone, result.Computed)) {
            result.Verdict = TEntryVerdict::Unreadable;
            if (!Stop) result.Reason = ReadFailureReason(Path);
            return result;
        }
        result.Verdict =
            result.Computed.compare(Entry.Hash, Qt::CaseInsensitive) == 0 ? TEntryVerdict::Ok : TEntryVerdict::Failed;
        return result;
    }

private:
    bool Hash(int Fd, THashType Type, qint64 Size, const std::atomic<bool>& Stop, std::atomic<qint64>& BytesDone,
              QString& Hex)
    {
        qint64 total = 0;
        std::unique_ptr<THashConsumer>& consumer = fConsumers[Type];
        if (!consumer) consumer = HashCatalogue()[Type].CreateConsumer();
        consumer->Init();
        for (;;) {
            const std::int64_t got = filereading::ReadSome(Fd, fBuffer.get(), TListChecker::BufferSize, Stop);
            if (got < 0 || Stop) return false;
            if (got == 0) break;
            consumer->Update(fBuffer.get(), static_cast<std::size_t>(got));
            BytesDone += got;
            total += got;
            // A regular file read short at its size is at its end: no read more to hear so.
            if (Size >= 0 && total >= Size && std::size_t(got) < TListChecker::BufferSize) break;
        }
        Hex = consumer->Finish();
        return true;
    }

    std::array<std::unique_ptr<THashConsumer>, HashTypeCount> fConsumers;
    std::unique_ptr<std::uint8_t[]> fBuffer;
};

} // namespace

TListChecker::TListChecker(int Workers)
    : fWorkers(Workers > 0 ? Workers : std::max(1, static_cast<int>(std::thread::hardware_concurrency())))
{
}

bool TListChecker::Run(const QString& ListFile, const std::vector<TListEntry>& Entries, const TReport& Report,
                       const TProgress& Progress)
{
    std::size_t next = 0;
    return Run(
        ListFile,
        [&](TListEntry& entry) {
            if (next >= Entries.size()) return false;
            entry = Entries[next++];
            return true;
        },
        [&](std::size_t index, const TListEntry&, const TEntryResult& result) { Report(index, result); }, Progress);
}

bool TListChecker::Run(const QString& ListFile, const TSource& Source, const TEntryReport& Report,
                       const TProgress& Progress)
{
    // A ring of entries: the caller fills slot fed % Window and reports slot reported % Window;
    // workers claim the slots between. A slot is written again only once it was reported.
    struct TSlot {
        TListEntry Entry;
        QString Path;
        std::optional<TEntryResult> Result;
        bool Reported = false; // as finished, ahead of the slots before it
    };
    std::vector<TSlot> ring(Window);
    std::mutex lock;
    std::condition_variable finished, available;
    std::size_t fed = 0, claimed = 0, reported = 0, filesDone = 0;
    // Reporting as finished: the slots finished and not yet reported, and how many were reported.
    std::vector<std::size_t> finishedSlots;
    std::size_t reportedAhead = 0;
    bool sourceDone = false;
    // Who sleeps: a wake-up is a system call, so it is made only for a thread that waits.
    int idleWorkers = 0;
    bool callerWaits = false;
    std::atomic<bool> stop{false};
    std::atomic<qint64> bytesDone{0}, bytesTotal{0};

    const auto work = [&] {
        TEntryHasher hasher;
        std::array<TEntryResult, ClaimAtOnce> results;
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            if (!(stop || claimed < fed || sourceDone)) {
                ++idleWorkers;
                available.wait(held, [&] { return stop || claimed < fed || sourceDone; });
                --idleWorkers;
            }
            if (stop || claimed == fed) return; // stopped, or the source is done and nothing is left
            // A few entries at a time, so that tiny files do not cost a lock round each.
            const std::size_t first = claimed;
            // As finished, one at a time: a file claimed with a slow one would wait for it.
            const std::size_t count = std::min<std::size_t>(
                {fReportAsFinished ? 1 : ClaimAtOnce, fed - claimed, std::max<std::size_t>(1, (fed - claimed) / 2)});
            claimed += count;
            held.unlock();
            for (std::size_t i = 0; i < count; ++i) {
                const TSlot& slot = ring[(first + i) % Window];
                results[i] = hasher.Check(slot.Path, slot.Entry, stop, bytesDone, bytesTotal);
            }
            held.lock();
            for (std::size_t i = 0; i < count; ++i) {
                ring[(first + i) % Window].Result = std::move(results[i]);
                if (fReportAsFinished) finishedSlots.push_back(first + i);
            }
            filesDone += count;
            if (callerWaits) finished.notify_one();
        }
    };
    std::vector<std::thread> workers;
    try {
        for (int i = 0; i < fWorkers; ++i)
            workers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones that started share the work.
    }
    std::optional<TEntryHasher> ownHasher; // no thread at all: this one does the work
    if (workers.empty()) ownHasher.emplace();

    // Reports every finished slot, then frees the reported slots at the front of the ring. Called
    // with the lock held; the lock is let go while the caller's report runs.
    std::vector<std::size_t> ready;
    const auto reportFinished = [&](std::unique_lock<std::mutex>& held) {
        ready.clear();
        ready.swap(finishedSlots);
        for (const std::size_t index : ready) {
            TSlot& slot = ring[index % Window];
            const TEntryResult result = std::move(*slot.Result);
            slot.Result.reset();
            slot.Reported = true;
            held.unlock();
            Report(index, slot.Entry, result);
            held.lock();
            ++reportedAhead;
        }
        for (; reported < fed && ring[reported % Window].Reported; ++reported)
            ring[reported % Window].Reported = false;
    };

    bool cancelled = false;
    TListProgress progress;
    const auto interval = std::chrono::milliseconds(ProgressIntervalMs);
    auto lastProgress = std::chrono::steady_clock::now() - interval;
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        // Fill the window; the slots past fed are the caller's alone.
        while (!sourceDone && fed - reported < Window && std::chrono::steady_clock::now() - lastProgress < interval) {
            held.unlock();
            TSlot& slot = ring[fed % Window];
            const bool got = Source(slot.Entry);
            if (got) {
                slot.Path = ResolveName(ListFile, slot.Entry.Name);
                slot.Result.reset();
            }
            held.lock();
            if (!got) {
                sourceDone = true;
                available.notify_all();
                break;
            }
            ++fed;
            if (idleWorkers > 0) available.notify_one();
        }
        if (ownHasher && claimed < fed) {
            TSlot& slot = ring[claimed % Window];
            slot.Result = ownHasher->Check(slot.Path, slot.Entry, stop, bytesDone, bytesTotal);
            if (fReportAsFinished) finishedSlots.push_back(claimed);
            ++claimed;
            ++filesDone;
        }
        if (fReportAsFinished) reportFinished(held);
        if (sourceDone && reported == fed) break;
        // Progress, and with it a cancel, comes round even while results keep coming.
        TSlot& first = ring[reported % Window];
        if (!fReportAsFinished && reported < fed && first.Result &&
            std::chrono::steady_clock::now() - lastProgress < interval) {
            const TEntryResult result = std::move(*first.Result);
            first.Result.reset();
            held.unlock();
            Report(reported, first.Entry, result);
            held.lock();
            ++reported;
            continue;
        }
        if (std::chrono::steady_clock::now() - lastProgress >= interval) {
            // As finished, the count is of the results reported, so it agrees with what was shown.
            progress.FilesDone = fReportAsFinished ? reportedAhead : filesDone;
            progress.FilesTotal = fed;
            progress.BytesDone = bytesDone;
            progress.BytesTotal = bytesTotal;
            held.unlock();
            const bool goOn = !Progress || Progress(progress);
            lastProgress = std::chrono::steady_clock::now();
            held.lock();
            if (!goOn) {
                cancelled = true;
                stop = true;
                // What finished before the cancel still stands.
                if (fReportAsFinished) reportFinished(held);
                break;
            }
            continue;
        }
        const bool resultReady = fReportAsFinished ? !finishedSlots.empty() : (reported < fed && first.Result);
        if (!resultReady && (sourceDone || fed - reported >= Window)) {
            callerWaits = true;
            finished.wait_for(held, interval);
            callerWaits = false;
        }
    }
    stop = true;
    available.notify_all();
    held.unlock();
    for (std::thread& worker : workers)
        worker.join();
    if (!cancelled && Progress) {
        // The totals are known only now that the whole list was read.
        progress.FilesDone = progress.FilesTotal = fed;
        progress.BytesDone = bytesDone;
        progress.BytesTotal = bytesTotal;
        Progress(progress);
    }
    return !cancelled;
}

} // namespace checksumlist
