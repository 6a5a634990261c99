#include "ListCheck.h"

#include "FileReading.h"
#include "HashFiles.h"

#include <QFile>
#include <QFileInfo>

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
    const auto plural = [](int n, const char* one, const char* many) {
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
    case TEntryVerdict::Ok: return QStringLiteral("OK");
    case TEntryVerdict::Failed: return QStringLiteral("FAILED");
    case TEntryVerdict::Missing: return QStringLiteral("MISSING");
    case TEntryVerdict::Unreadable: return QStringLiteral("FAILED open or read");
    }
    return {};
}

QString ReadFailureReason(const QString& Path)
{
    if (QFileInfo(Path).isDir()) return QStringLiteral("Is a directory");
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    char byte;
    if (file.read(&byte, 1) < 0) return file.errorString();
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

    TEntryResult Check(const QString& Path, const TListEntry& Entry, const std::atomic<bool>& Stop,
                       std::atomic<qint64>& BytesDone)
    {
        TEntryResult result;
        result.Path = Path;
        if (!hashfile::FileExists(Path)) {
            result.Verdict = TEntryVerdict::Missing;
            return result;
        }
        if (!Hash(Path, Entry.Type, Stop, BytesDone, result.Computed)) {
            result.Verdict = TEntryVerdict::Unreadable;
            if (!Stop) result.Reason = ReadFailureReason(Path);
            return result;
        }
        result.Verdict =
            result.Computed.compare(Entry.Hash, Qt::CaseInsensitive) == 0 ? TEntryVerdict::Ok : TEntryVerdict::Failed;
        return result;
    }

private:
    bool Hash(const QString& Path, THashType Type, const std::atomic<bool>& Stop, std::atomic<qint64>& BytesDone,
              QString& Hex)
    {
        const filereading::TFileDescriptor file(filereading::OpenForReading(Path));
        if (file.Get() < 0) return false;
        std::unique_ptr<THashConsumer>& consumer = fConsumers[Type];
        if (!consumer) consumer = HashCatalogue()[Type].CreateConsumer();
        consumer->Init();
        for (;;) {
            const std::int64_t got = filereading::ReadSome(file.Get(), fBuffer.get(), TListChecker::BufferSize, Stop);
            if (got < 0 || Stop) return false;
            if (got == 0) break;
            consumer->Update(fBuffer.get(), static_cast<std::size_t>(got));
            BytesDone += got;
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
    const std::size_t count = Entries.size();
    std::vector<QString> paths;
    paths.reserve(count);
    TListProgress progress;
    progress.FilesTotal = count;
    for (const TListEntry& entry : Entries) {
        paths.push_back(ResolveName(ListFile, entry.Name));
        const QFileInfo info(paths.back());
        if (info.isFile()) progress.BytesTotal += info.size();
    }

    std::mutex lock;
    std::condition_variable finished;
    std::vector<std::optional<TEntryResult>> results(count);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<qint64> bytesDone{0};
    std::size_t filesDone = 0;

    const auto work = [&] {
        TEntryHasher hasher;
        for (std::size_t i = next++; i < count && !stop; i = next++) {
            TEntryResult result = hasher.Check(paths[i], Entries[i], stop, bytesDone);
            const std::lock_guard<std::mutex> guard(lock);
            results[i] = std::move(result);
            ++filesDone;
            finished.notify_one();
        }
    };
    std::vector<std::thread> workers;
    const std::size_t workerCount = std::min<std::size_t>(static_cast<std::size_t>(fWorkers), count);
    try {
        for (std::size_t i = 0; i < workerCount; ++i)
            workers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones that started share the work; none at all, this one.
        if (workers.empty()) work();
    }

    bool cancelled = false;
    std::size_t reported = 0;
    const auto interval = std::chrono::milliseconds(ProgressIntervalMs);
    auto lastProgress = std::chrono::steady_clock::now() - interval;
    std::unique_lock<std::mutex> held(lock);
    while (reported < count) {
        // Progress, and with it a cancel, comes round even while results keep coming.
        if (results[reported] && std::chrono::steady_clock::now() - lastProgress < interval) {
            const TEntryResult result = std::move(*results[reported]);
            results[reported].reset();
            held.unlock();
            Report(reported++, result);
            held.lock();
            continue;
        }
        progress.FilesDone = filesDone;
        progress.BytesDone = bytesDone;
        held.unlock();
        const bool goOn = !Progress || Progress(progress);
        lastProgress = std::chrono::steady_clock::now();
        held.lock();
        if (!goOn) {
            cancelled = true;
            stop = true;
            break;
        }
        if (!results[reported]) finished.wait_for(held, interval);
    }
    held.unlock();
    for (std::thread& worker : workers)
        worker.join();
    return !cancelled;
}

} // namespace checksumlist
