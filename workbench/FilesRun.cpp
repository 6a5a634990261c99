// The files window's run: the walk with its lookups on one thread, the hashing on the others.
#include "FilesRun.h"

#include "FileHasher.h"
#include "FileNames.h"
#include "FileReading.h"
#include "HashFiles.h"

#include <QDir>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <system_error>
#include <unistd.h>

namespace {

QString Capitalised(QString Text)
{
    // Only the first character is raised, e.g. "a FIFO, not a regular file" becomes "A FIFO, not a
    // regular file".
    if (!Text.isEmpty()) Text[0] = Text[0].toUpper();
    return Text;
}

QString Decoded(std::string_view Bytes)
{
    return filenames::Decode(QByteArrayView(Bytes.data(), qsizetype(Bytes.size())));
}

} // namespace

// A file found by the walk, with its filed hashes, waiting for a worker.
struct TFilesRun::TItem {
    std::shared_ptr<const folderwalk::TFolder> Folder; // null: Name is the whole path
    std::string Name;
    TFileRow Base;                 // Path, File and Size
    std::vector<TFiledHash> Filed; // by the order of fTypes
};

// The walk's handler: each file's filed hashes are found here, on the walker's thread, with one
// listing of its folder and one read of each list beside it shared by all the folder's files.
class TFilesRun::TWalk : public folderwalk::IWalkHandler {
public:
    explicit TWalk(TFilesRun& Run)
        : fRun(Run)
    {
    }

    void Entered(const std::shared_ptr<const folderwalk::TFolder>& Folder, const folderwalk::TListing& Listing) override
    {
        // Folders left long ago take their lookups with them.
        for (auto it = fLookups.begin(); it != fLookups.end();)
            it = it->second.first.expired() ? fLookups.erase(it) : std::next(it);
        // One lookup set per folder, told in advance about every name in the listing, so the lists
        // beside the folder's files are read once for all of them.
        auto lookups = std::make_shared<checksumlist::TSharedLookups>();
        QStringList files;
        for (std::size_t i = 0; i < Listing.Count(); ++i)
            files << Decoded(Folder->Prefix + std::string(Listing.Name(Listing.Entry(i))));
        lookups->Want(files);
        // Keyed by the raw pointer, with a weak pointer that does not keep the folder alive; once
        // every holder drops it, the pruning above removes the entry, and a new folder at the same
        // address overwrites it here.
        fLookups[Folder.get()] = {Folder, std::move(lookups)};
    }

    bool File(const std::shared_ptr<const folderwalk::TFolder>& Folder, std::string_view Name, ino_t,
              const struct stat* Info) override
    {
        // Hash files and checksum lists met in a folder are where filed hashes come from, not files
        // to hash themselves (named on their own, they are).
        const QString name = Decoded(Name);
        if (IsHashFileExt(name) || checksumlist::IsListName(name)) return true;
        struct stat info {};
        // When the walker did not stat the entry (its type came from the listing), it is stat'ed
        // here, following links; if that fails as well the size stays -1.
        if (!Info && ::fstatat(Folder->Fd, Name.data(), &info, 0) == 0) Info = &info;
        const auto found = fLookups.find(Folder.get());
        // Queue's false after a stop is passed back, and the walker then returns at once.
        return fRun.Queue(Item(Folder, Name, Info ? qint64(Info->st_size) : -1,
                               found == fLookups.end() ? nullptr : found->second.second));
    }

    void Skipped(std::string_view Path, const char* Kind) override
    {
        TFileRow row = fRun.Row(Decoded(Path));
        row.Reason = Capitalised(QStringLiteral("%1, not a regular file").arg(QLatin1String(Kind)));
        // False: skipped and failed entries add a row but do not raise FilesDone, just as they
        // never raised FilesFound, which only Queue counts.
        fRun.Finish({row}, false);
    }

    void Failed(std::string_view Path, int Error, bool DanglingLink) override
    {
        TFileRow row = fRun.Row(Decoded(Path));
        row.Reason = DanglingLink ? QStringLiteral("A symbolic link to nothing") : filenames::ErrorText(Error);
        fRun.Finish({row}, false);
    }

    TItem Item(std::shared_ptr<const folderwalk::TFolder> Folder, std::string_view Name, qint64 Size,
               std::shared_ptr<checksumlist::TSharedLookups> Lookups)
    {
        TItem item;
        item.Folder = std::move(Folder);
        item.Name.assign(Name);
        // The row, and so its walk order, is made here on the walker's thread, when the file is
        // found rather than when it finishes.
        item.Base = fRun.Row(Decoded(item.Folder ? item.Folder->Prefix + item.Name : item.Name));
        item.Base.Size = Size;
        const QString& path = item.Base.Path;
        // A file named on its own has no folder entry, so it gets a lookup set of its own with no
        // names wanted in advance.
        if (!Lookups) Lookups = std::make_shared<checksumlist::TSharedLookups>();
        hashfile::TCompanionFinder companions(path, Lookups->FolderNames(hashfile::FolderOf(path)));
        checksumlist::TListLookup lists(path, {}, Lookups);
        lists.SetGoOn([this] { return !fRun.fStop; });
        QStringList errors;
        // One filed-hash search per selected type, in the order of fTypes, so Filed[i] pairs with
        // fTypes[i] in Work.
        for (const THashType type : fRun.fTypes)
            item.Filed.push_back(
                filedhash::Find(type, companions.Find(HashFileExtension(type)), lists, {}, fRun.fCase, errors));
        // Merged under the lock because ReadErrors reads the list from another thread; a message
        // already there is not added again.
        if (!errors.isEmpty()) {
            const std::lock_guard<std::mutex> guard(fRun.fLock);
            for (const QString& error : errors)
                if (!fRun.fReadErrors.contains(error)) fRun.fReadErrors << error;
        }
        return item;
    }

private:
    TFilesRun& fRun;
    std::map<const folderwalk::TFolder*,
             std::pair<std::weak_ptr<const folderwalk::TFolder>, std::shared_ptr<checksumlist::TSharedLookups>>>
        fLookups;
};

TFilesRun::TFilesRun(const QStringList& Names, std::vector<THashType> Types, THashCase Case, int Workers)
    : fNames([&Names] {
        const QString current = folderwalk::CurrentFolder();
        QStringList absolute;
        for (const QString& name : Names)
            absolute << folderwalk::AbsolutePath(name, current);
        return absolute;
    }())
    , fTypes(Types.empty() ? std::vector<THashType>{htSHA256} : std::move(Types)) // nothing selected: the usual one
    , fCase(Case)
    , fWorkers(Workers > 0 ? Workers : std::max(1, int(std::thread::hardware_concurrency())))
{
    QStringList files, folders;
    for (const QString& name : fNames)
        (filenames::Stat(name).IsFolder() ? folders : files) << name;
    fCommon = folderwalk::CommonFolder(files, folders);
}

TFilesRun::~TFilesRun()
{
    Cancel();
    for (std::thread& thread : fThreads)
        thread.join();
}

TFileRow TFilesRun::Row(const QString& Path)
{
    TFileRow row;
    // Row is only called on the walker's thread (through TWalk and Walk), which is why fFound is
    // not kept under fLock.
    row.WalkOrder = fFound++; // only the walker makes rows
    row.Path = Path;
    row.File = folderwalk::RelativePath(fCommon, Path);
    return row;
}

void TFilesRun::Start()
{
    // Held while the threads start, so none of them can lower fThreadsLeft before its own
    // increment has been made.
    const std::lock_guard<std::mutex> guard(fLock);
    try {
        fThreads.emplace_back([this] { Walk(); });
        ++fThreadsLeft;
        for (int i = 0; i < fWorkers; ++i) {
            fThreads.emplace_back([this] { Work(); });
            ++fThreadsLeft;
        }
    } catch (const std::system_error&) {
        // No walker, or no worker to take its files: the run cannot go on.
        if (fThreadsLeft < 2) fStop = true;
    }
}

void TFilesRun::Cancel()
{
    // Set before the lock is taken, so threads that are hashing see it at once; the notifications
    // under the lock reach any thread that is between checking its condition and waiting.
    fStop = true;
    const std::lock_guard<std::mutex> guard(fLock);
    fQueued.notify_all();
    fTaken.notify_all();
}

bool TFilesRun::Queue(TItem Item)
{
    std::unique_lock<std::mutex> held(fLock);
    // Back-pressure: the walker blocks here while QueueLength items are waiting, until a worker
    // takes one or the run stops.
    fTaken.wait(held, [this] { return fStop || fQueue.size() < QueueLength; });
    if (fStop) return false;
    ++fFilesFound;
    // An unknown size (-1) adds nothing to the bytes found.
    if (Item.Base.Size > 0) fBytesFound += Item.Base.Size;
    fQueue.push_back(std::move(Item));
    fQueued.notify_one();
    return true;
}

void TFilesRun::Finish(TFileRows Rows, bool CountsAsFile)
{
    const std::lock_guard<std::mutex> guard(fLock);
    if (CountsAsFile) ++fFilesDone;
    for (TFileRow& row : Rows)
        fDone.push_back(std::move(row));
}

void TFilesRun::Walk()
{
    TWalk handler(*this);
    folderwalk::TWalker walker;
    try {
        for (const QString& name : fNames) {
            if (fStop) break;
            const filenames::TStatus status = filenames::Stat(name);
            if (!status.Found()) {
                // Stat follows links; ENOENT while a stat that does not follow them still finds
                // the name means a link to nothing.
                const bool dangling = status.Error == ENOENT && filenames::Stat(name, false).Found();
                handler.Failed(filenames::Encode(name).toStdString(), status.Error, dangling);
            } else if (status.IsFolder()) {
                const int fd = filenames::Open(name, O_RDONLY | O_DIRECTORY);
                if (fd < 0)
                    handler.Failed(filenames::Encode(name).toStdString(), errno, false);
                else
                    walker.Walk(fd, filenames::Encode(name).toStdString() + (name == QLatin1String("/") ? "" : "/"),
                                handler, fStop);
            } else if (S_ISREG(status.Info.st_mode)) {
                // A named file has no folder, so its whole encoded path is the item's Name and
                // Work opens it with open().
                if (!Queue(handler.Item(nullptr, filenames::Encode(name).toStdString(), status.Info.st_size, nullptr)))
                    break;
            } else {
                // Neither folder nor regular file: FIFO and socket are named as such, anything
                // else is reported as a device.
                handler.Skipped(filenames::Encode(name).toStdString(),
                                folderwalk::KindName(S_ISFIFO(status.Info.st_mode)   ? DT_FIFO
                                                     : S_ISSOCK(status.Info.st_mode) ? DT_SOCK
                                                                                     : DT_CHR));
            }
        }
    } catch (const std::exception&) {
        // Out of memory: what was found is still hashed.
    }
    // Reached after a normal end, a stop or an exception alike, so waiting workers always learn
    // that the walk is over.
    const std::lock_guard<std::mutex> guard(fLock);
    fWalkDone = true;
    --fThreadsLeft;
    // Every waiting worker has to recheck, since with an empty queue all of them leave.
    fQueued.notify_all();
}

void TFilesRun::Work()
{
    try {
        TFileHasher hasher(fTypes, fCase);
        std::string hex;
        for (;;) {
            TItem item;
            {
                std::unique_lock<std::mutex> held(fLock);
                fQueued.wait(held, [this] { return fStop || !fQueue.empty() || fWalkDone; });
                // Workers leave on a stop, or when the queue is empty and the walk is done; items
                // still queued at a stop are dropped.
                if (fStop || fQueue.empty()) break;
                item = std::move(fQueue.front());
                fQueue.pop_front();
                // Wakes the walker if it is blocked in Queue on a full queue.
                fTaken.notify_one();
            }
            int fd;
            // Retried on EINTR; O_NONBLOCK and O_NOCTTY keep the open from waiting or taking a
            // terminal if the entry is no longer a regular file.
            do
                fd = item.Folder
                         ? ::openat(item.Folder->Fd, item.Name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                         : ::open(item.Name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            while (fd < 0 && errno == EINTR);
            const int error = fd < 0 ? errno : 0;
            const filereading::TFileDescriptor file(fd);
            // Outcome: 0 when hashed, a positive errno from the open or the read, negative when
            // stopped.
            const int outcome = error ? error : hasher.Hash(fd, hex, fStop, fBytesDone);
            // A stopped file yields no row at all.
            if (outcome < 0) break; // stopped
            if (outcome > 0) {
                TFileRow row = item.Base;
                // A failed file yields one row with an undefined type, not one row per type.
                row.Reason = filenames::ErrorText(outcome);
                Finish({row}, true);
                continue;
            }
            TFileRows rows;
            std::size_t at = 0;
            // hex holds every type's digest back to back in fTypes order, each cut by its
            // catalogue length: with lengths 32 and 64, the first is hex[0,32) and the second
            // hex[32,96).
            for (std::size_t i = 0; i < fTypes.size(); ++i) {
                const auto length = std::size_t(HashCatalogue()[fTypes[i]].HexLength);
                TFileRow row = item.Base;
                row.Type = fTypes[i];
                row.Computed = QString::fromLatin1(hex.data() + at, qsizetype(length));
                at += length;
                TResultRow result;
                result.Computed = row.Computed;
                // The verdict comes from the filed hash found for this type during the walk.
                filedhash::Apply(item.Filed[i], result);
                row.Filed = result.Filed;
                row.FiledFrom = result.FiledFrom;
                row.Verdict = result.Verdict;
                rows.push_back(std::move(row));
            }
            Finish(std::move(rows), true);
        }
    } catch (const std::exception&) {
        // Out of memory: this worker stops; the others go on.
    }
    const std::lock_guard<std::mutex> guard(fLock);
    // Once every thread has come past here, Take can report the end of the run.
    --fThreadsLeft;
}

bool TFilesRun::Take(TFileRows& Rows)
{
    const std::lock_guard<std::mutex> guard(fLock);
    // Computed before the rows are moved: the call that takes the last rows still returns true and
    // the next one false; before Start it is false at once.
    const bool more = fThreadsLeft > 0 || !fDone.empty();
    for (TFileRow& row : fDone)
        Rows.push_back(std::move(row));
    fDone.clear();
    return more;
}

TFilesRun::TProgress TFilesRun::Progress() const
{
    const std::lock_guard<std::mutex> guard(fLock);
    TProgress progress;
    progress.FilesDone = fFilesDone;
    progress.FilesFound = fFilesFound;
    // fBytesDone is raised by the hashers outside the lock, so it can be slightly ahead of the
    // other counts.
    progress.BytesDone = fBytesDone;
    progress.BytesFound = fBytesFound;
    progress.WalkDone = fWalkDone;
    return progress;
}

QStringList TFilesRun::ReadErrors() const
{
    const std::lock_guard<std::mutex> guard(fLock);
    return fReadErrors;
}
