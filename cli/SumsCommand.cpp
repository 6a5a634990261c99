// tessaly-cli sums: a walk by folder descriptors feeds workers that hash files over the cores;
// their results are written in walk order through a bounded window, so memory stays small.
#include "SumsCommand.h"

#include "ChecksumListWriter.h"
#include "FileNames.h"
#include "FileHasher.h"
#include "FileReading.h"
#include "FolderWalk.h"
#include "HashCatalogue.h"
#include "PrintableText.h"
#include "QelTextFile.h"
#include "SafeWrite.h"
#include "TerminalUi.h"
#include "Workbench.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// ---- Names ------------------------------------------------------------------------------------

// The prefix a folder's files are written with: empty for the current folder, else ending in "/".
std::string FolderPrefix(const QString& Shown)
{
    // "." gives an empty prefix, so files in the current folder are listed by their bare names.
    // Otherwise the encoded bytes get exactly one trailing '/': "a" and "a/" both give "a/".
    if (Shown == QLatin1String(".")) return {};
    const QByteArray bytes = filenames::Encode(Shown);
    return bytes.toStdString() + (bytes.endsWith('/') ? "" : "/");
}

QString Shown(std::string_view Bytes)
{
    // Name bytes are decoded and then made printable, so a message never carries a name's control
    // characters to the terminal.
    return PrintableText(filenames::Decode(QByteArrayView(Bytes.data(), qsizetype(Bytes.size()))));
}

// ---- The run ----------------------------------------------------------------------------------

// One place in the window between the walk and the output: a file to hash or a message to show,
// with the result once a worker has it.
struct TSlot {
    // File is a file found by the walk. Operand is a file named on the command line. Error and
    // Warning are messages that keep their place in the output order.
    enum TKind { File, Operand, Error, Warning } Kind = File;
    // The shared pointer keeps the folder and its descriptor alive for the worker's openat. Run
    // drops the pointer once the slot is written out.
    std::shared_ptr<const folderwalk::TFolder> Folder; // File: the folder it is in
    std::string Name;                                  // File: its name there; Operand: its path
    std::string Shown;                                 // Operand: the name written in the list
    QString Message;                                   // Error, Warning
    // Filled by the worker.
    std::string Hex; // each selected type's hex, one after the other
    // An errno from opening or hashing, or 0 when the file was read. Post resets it each time a
    // slot is reused.
    int ReadError = 0;
    // A worker sets this with release after filling Hex and ReadError. The output reads it with
    // acquire before using them, and clears it before the slot can be posted again.
    std::atomic<bool> Done{false};
};

// Three parties share the ring of slots. The walk thread fills slot fPosted. Each worker claims
// the next index through fClaimed. The caller's thread writes slots out strictly in index order
// and advances fWritten. An index lives in slot index % Window.
class TSumsRun : private folderwalk::IWalkHandler {
public:
    // Command is held by reference and must outlive the run. fSlots gets all Window slots up
    // front, because TSlot holds atomics and cannot be moved, so the vector never grows.
    TSumsRun(const TSumsOptions& Command, std::vector<THashType> Types, safewrite::TReplacement* List)
        : fCommand(Command)
        , fTypes(std::move(Types))
        , fList(List)
        , fSlots(Window)
    {
        // fBase is the list's folder: the absolute output path with "/.." cleaned away. For
        // example, /w/out/list/.. becomes /w/out.
        fCurrent = folderwalk::CurrentFolder();
        // Names are written relative to the list's folder (the current folder for standard output).
        if (Command.Output)
            fBase = QDir::cleanPath(folderwalk::AbsolutePath(*Command.Output, fCurrent) + QStringLiteral("/.."));
    }

    int Run();

private:
    // The walk never gets more than 4096 slots ahead of the output, so memory does not grow with
    // the size of the tree.
    static constexpr std::size_t Window = 4096;
    // This is both the period for redrawing progress and the longest a waiting thread sleeps
    // before it checks its condition again.
    static constexpr auto ProgressInterval = std::chrono::milliseconds(100);

    // The walk, on a thread of its own.
    void Walk();
    void WalkOperand(const QString& Operand);
    bool File(const std::shared_ptr<const folderwalk::TFolder>& Folder, std::string_view Name, ino_t Inode,
              const struct stat* Info) override;
    void Skipped(std::string_view Path, const char* Kind) override;
    void Failed(std::string_view Path, int Error, bool DanglingLink) override;
    bool IsListItself(int FolderFd, const char* Name, ino_t Inode) const;
    bool Post(TSlot::TKind Kind, std::shared_ptr<const folderwalk::TFolder> Folder, std::string_view Name,
              std::string_view ShownName = {}, const QString& Message = {});
    bool PostMessage(TSlot::TKind Kind, const QString& Message) { return Post(Kind, nullptr, {}, {}, Message); }
    QString ShownOperand(const QString& Operand) const;

    // The workers.
    void Work();
    void HashSlot(TSlot& Slot, TFileHasher& Hasher);

    // The output, on the caller's thread.
    void WriteOut(TSlot& Slot);
    void Emit(bool Last);
    void Stop();

    const TSumsOptions& fCommand;
    const std::vector<THashType> fTypes;
    safewrite::TReplacement* fList;
    QString fCurrent, fBase;

    std::vector<TSlot> fSlots;
    std::atomic<std::size_t> fPosted{0};  // slots the walk has filled
    std::atomic<std::size_t> fClaimed{0}; // slots the workers have taken
    std::atomic<std::size_t> fWritten{0}; // slots written out and free again
    std::atomic<bool> fWalkDone{false};
    std::atomic<bool> fStop{false};
    std::atomic<bool> fBroken{false}; // a thread could not go on: no list may be trusted
    // Lets Post skip taking the lock when no worker is waiting for work.
    std::atomic<int> fIdleWorkers{0};
    // Lets the output skip taking the lock when the walk is not blocked on a full window.
    std::atomic<bool> fWalkWaiting{false};
    std::atomic<std::int64_t> fBytesDone{0};
    // Starts at 0 and is set to -1 in Run when any operand is not a regular file.
    std::int64_t fBytesTotal = 0; // when every operand is a file of known size; else -1
    std::mutex fLock;
    std::condition_variable fWake;

    folderwalk::TWalker fWalker;
    // Counts Error slots and read errors. Only the output thread touches it.
    int fFailures = 0;
    // Lines gathered between writes. fName is a buffer reused for each file's name.
    QByteArray fOut;
    std::string fName;
    // The first errno from writing to standard output. Once it is set, nothing more is written
    // there.
    int fOutputError = 0;
};

// The notify happens under the lock. A waiter that tested fStop under that lock therefore reaches
// its wait before the notify and cannot miss it.
void TSumsRun::Stop()
{
    fStop = true;
    const std::lock_guard<std::mutex> guard(fLock);
    fWake.notify_all();
}

QString TSumsRun::ShownOperand(const QString& Operand) const
{
    // With a list file, the path is made relative to the list's folder. Without one, the path is
    // cleaned as typed, so "./a//b" becomes "a/b".
    return fCommand.Output ? folderwalk::RelativePath(fBase, folderwalk::AbsolutePath(Operand, fCurrent))
                           : QDir::cleanPath(Operand);
}

// Only the walk thread calls Post, so fPosted is its own counter and a relaxed load of it is
// enough.
bool TSumsRun::Post(TSlot::TKind Kind, std::shared_ptr<const folderwalk::TFolder> Folder, std::string_view Name,
                    std::string_view ShownName, const QString& Message)
{
    const std::size_t index = fPosted.load(std::memory_order_relaxed);
    // The window is full when the walk is Window slots ahead. For example, index 5000 with
    // fWritten at 904 is exactly 4096 ahead, so the walk waits. The unsigned subtraction cannot
    // wrap, because fWritten never passes fPosted.
    if (index - fWritten.load() >= Window) {
        std::unique_lock<std::mutex> held(fLock);
        fWalkWaiting = true;
        while (index - fWritten.load() >= Window && !fStop)
            fWake.wait_for(held, ProgressInterval);
        fWalkWaiting = false;
    }
    // False tells the caller that the run is stopping and the slot was not posted.
    if (fStop) return false;
    // This slot last held index minus Window. That index has been written out, so its Done is
    // clear and its Folder released.
    TSlot& slot = fSlots[index % Window];
    slot.Kind = Kind;
    slot.Folder = std::move(Folder);
    slot.Name.assign(Name);
    slot.Shown.assign(ShownName);
    slot.Message = Message;
    slot.ReadError = 0;
    // fPosted is raised only after the fields are filled, so a worker that sees the new count also
    // sees the filled slot.
    fPosted.store(index + 1);
    // A worker that turns idle just after this check still picks up the slot when its wait_for
    // times out.
    if (fIdleWorkers.load() > 0) {
        const std::lock_guard<std::mutex> guard(fLock);
        fWake.notify_all();
    }
    return true;
}

void TSumsRun::Walk()
{
    try {
        for (const QString& operand : fCommand.Paths) {
            if (fStop) break;
            WalkOperand(operand);
        }
    } catch (const std::exception& error) {
        // An exception during the walk is turned into an Error slot. It is reported in order and
        // counts as a failure.
        PostMessage(TSlot::Error, QStringLiteral("tessaly-cli: %1").arg(QString::fromLocal8Bit(error.what())));
    }
    // The flag is set before the notify, so waiting workers and the output see that no more slots
    // will come.
    fWalkDone = true;
    const std::lock_guard<std::mutex> guard(fLock);
    fWake.notify_all();
}

void TSumsRun::WalkOperand(const QString& Operand)
{
    const QByteArray path = filenames::Encode(Operand);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        const int error = errno;
        struct stat link {};
        // stat follows links. ENOENT while lstat still finds the name means a symbolic link that
        // leads nowhere.
        if (error == ENOENT && ::lstat(path.constData(), &link) == 0)
            PostMessage(TSlot::Error, TWorkbench::CannotReadMessage(PrintableText(Operand),
                                                                    QStringLiteral("A symbolic link to nothing")));
        else if (error == ENOENT)
            PostMessage(TSlot::Error, TWorkbench::CannotOpenMessage(PrintableText(Operand)));
        else
            PostMessage(TSlot::Error,
                        TWorkbench::CannotReadMessage(PrintableText(Operand), filenames::ErrorText(error)));
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        // Without --recursive, a folder operand is an error rather than being skipped silently.
        if (!fCommand.Recursive) {
            PostMessage(TSlot::Error,
                        QStringLiteral("tessaly-cli: %1: Is a directory (give --recursive to list its files)")
                            .arg(PrintableText(Operand)));
            return;
        }
        // The open is retried while a signal interrupts it.
        int fd;
        do
            fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            PostMessage(TSlot::Error,
                        TWorkbench::CannotReadMessage(PrintableText(Operand), filenames::ErrorText(errno)));
            return;
        }
        // The walk gets the open folder together with the prefix its names are written under.
        // fStop lets the walk end early.
        fWalker.Walk(fd, FolderPrefix(ShownOperand(Operand)), *this, fStop);
        return;
    }
    // An operand that is the list being written is left out without any message.
    if (fList && fList->IsOwnFile(info)) return; // never lists itself
    const QByteArray shown = filenames::Encode(ShownOperand(Operand));
    // Name is the path as given, which HashSlot opens. Shown is the name written into the list.
    Post(TSlot::Operand, nullptr, std::string_view(path.constData(), std::size_t(path.size())),
         std::string_view(shown.constData(), std::size_t(shown.size())));
}

bool TSumsRun::IsListItself(int FolderFd, const char* Name, ino_t Inode) const
{
    // The inode test is a cheap first filter. fstatat runs only for a name whose inode could be
    // the list's.
    if (!fList || !fList->MayBeOwnFile(Inode)) return false;
    struct stat info {};
    return ::fstatat(FolderFd, Name, &info, 0) == 0 && fList->IsOwnFile(info);
}

bool TSumsRun::File(const std::shared_ptr<const folderwalk::TFolder>& Folder, std::string_view Name, ino_t Inode,
                    const struct stat* Info)
{
    // The list being written is never listed in itself.
    if (fList && (Info ? fList->IsOwnFile(*Info) : IsListItself(Folder->Fd, Name.data(), Inode))) return true;
    return Post(TSlot::File, Folder, Name);
}

void TSumsRun::Skipped(std::string_view Path, const char* Kind)
{
    // A Warning slot does not raise fFailures, so a skipped entry neither changes the exit status
    // nor stops the list from being written.
    PostMessage(TSlot::Warning, QStringLiteral("tessaly-cli: warning: \"%1\" was skipped: %2, not a regular file")
                                    .arg(Shown(Path), QLatin1String(Kind)));
}

void TSumsRun::Failed(std::string_view Path, int Error, bool DanglingLink)
{
    PostMessage(TSlot::Error,
                TWorkbench::CannotReadMessage(Shown(Path), DanglingLink ? QStringLiteral("A symbolic link to nothing")
                                                                        : filenames::ErrorText(Error)));
}

void TSumsRun::HashSlot(TSlot& Slot, TFileHasher& Hasher)
{
    int fd;
    // A walked file is opened relative to its open folder descriptor, an operand by its path.
    // O_NONBLOCK keeps a FIFO's open from blocking the worker, and O_NOCTTY stops a terminal from
    // becoming the controlling one.
    do
        fd = Slot.Kind == TSlot::File
                 ? ::openat(Slot.Folder->Fd, Slot.Name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                 : ::open(Slot.Name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Slot.ReadError = errno;
        return;
    }
    const filereading::TFileDescriptor file(fd);
    if (Slot.Kind == TSlot::Operand) {
        // A FIFO named on the command line is read once its writer comes: opened without
        // waiting, it would read as empty until then.
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) {
            pollfd ready{fd, POLLIN, 0};
            // poll returning 0 (timeout) or -1 (for example EINTR) tries again in slices of
            // WaitSliceMs. Only readiness or fStop ends the wait.
            while (!fStop && ::poll(&ready, 1, filereading::WaitSliceMs) <= 0) {
            }
        }
    }
    // A positive return is an errno. The hasher adds the bytes it reads to fBytesDone for the
    // progress display and stops when fStop is set.
    if (const int error = Hasher.Hash(fd, Slot.Hex, fStop, fBytesDone); error > 0) Slot.ReadError = error;
}

void TSumsRun::Work()
{
    try {
        // Each worker has its own hasher. Without --case, hashes are written in lower case.
        TFileHasher hasher(fTypes, fCommand.Case.value_or(THashCase::Lower));
        for (;;) {
            // fetch_add gives every index to exactly one worker. A worker may claim an index the
            // walk has not posted yet.
            const std::size_t index = fClaimed.fetch_add(1);
            if (index >= fPosted.load()) {
                std::unique_lock<std::mutex> held(fLock);
                ++fIdleWorkers;
                // The worker waits until the walk posts its index, the walk ends, or the run
                // stops. A claimed slot is always already filled, because the walk cannot run more
                // than a window ahead of the output.
                while (index >= fPosted.load() && !fWalkDone && !fStop)
                    fWake.wait_for(held, ProgressInterval);
                --fIdleWorkers;
                // The worker quits when its index was never posted after the walk ended, or when
                // the run stops.
                if (index >= fPosted.load() || fStop) return;
            }
            TSlot& slot = fSlots[index % Window];
            // Message slots need no work. They are only marked done so the output can pass them in
            // order.
            if (slot.Kind == TSlot::File || slot.Kind == TSlot::Operand) HashSlot(slot, hasher);
            slot.Done.store(true, std::memory_order_release);
        }
    } catch (const std::exception&) {
        // Out of memory: the run cannot go on.
        fBroken = true;
        Stop();
    }
}

void TSumsRun::WriteOut(TSlot& Slot)
{
    // Lines already gathered are emitted before the message, so standard output and standard error
    // stay in walk order.
    if (Slot.Kind == TSlot::Error || Slot.Kind == TSlot::Warning) {
        if (Slot.Kind == TSlot::Error) ++fFailures;
        Emit(true);
        SayOnStderr(Slot.Message);
        return;
    }
    if (Slot.Kind == TSlot::File)
        fName.assign(Slot.Folder->Prefix).append(Slot.Name);
    else
        fName.assign(Slot.Shown);
    if (Slot.ReadError) {
        ++fFailures;
        Emit(true);
        SayOnStderr(TWorkbench::CannotReadMessage(Shown(fName), filenames::ErrorText(Slot.ReadError)));
        return;
    }
    const QByteArrayView name(fName.data(), qsizetype(fName.size()));
    std::size_t at = 0;
    for (const THashType type : fTypes) {
        // The digits are cut in fTypes order. With hex lengths of 32 and then 64, the first type
        // takes digits 0 to 31 and the second takes 32 to 95.
        const std::size_t length = std::size_t(HashCatalogue()[type].HexLength);
        const QByteArrayView hex(Slot.Hex.data() + at, qsizetype(length));
        at += length;
        // Each type gets one line for the same name: tagged lines with --tag, plain lines
        // otherwise.
        if (fCommand.Tag)
            checksumlist::AppendTaggedLine(fOut, type, hex, name);
        else
            checksumlist::AppendGnuLine(fOut, hex, name);
    }
    // Emit(false) writes only once at least 64 KiB have gathered.
    Emit(false);
}

// Hands the lines gathered so far on: to the list's temporary file while every file made it, else
// to standard output, in blocks.
void TSumsRun::Emit(bool Now)
{
    // Now forces a write of any non-empty buffer. Otherwise the lines wait until they reach 65536
    // bytes.
    if (fOut.isEmpty() || (!Now && fOut.size() < 64 * 1024)) return;
    if (fList) {
        // After any failure, lines meant for the list are dropped, because Run will not commit
        // that list.
        if (!fFailures) fList->Write(fOut);
    } else if (!fOutputError) {
        fOutputError = safewrite::WriteAll(STDOUT_FILENO, fOut.constData(), std::size_t(fOut.size()));
    }
    fOut.clear();
}

int TSumsRun::Run()
{
    for (const QString& operand : fCommand.Paths) {
        const filenames::TStatus status = filenames::Stat(operand);
        // The total is known only while every operand is a regular file. The first operand that
        // isn't sets it to -1, and the else-if keeps it there.
        if (!status.IsRegular())
            fBytesTotal = -1;
        else if (fBytesTotal >= 0)
            fBytesTotal += status.Info.st_size;
    }

    TTerminalUi::CancelOnInterrupt();
    TTerminalUi ui;
    std::thread walker;
    std::vector<std::thread> workers;
    // hardware_concurrency may report 0, and this turns that into one worker.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    try {
        walker = std::thread([this] { Walk(); });
        for (unsigned i = 0; i < cores; ++i)
            workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // If some workers started, the run goes on with fewer of them. If no worker started,
        // including when the walk thread itself could not start, the run is broken.
        if (workers.empty()) {
            fBroken = true;
            Stop();
        }
    }

    bool cancelled = false;
    // Starting one interval in the past makes the first pass of the loop draw progress at once.
    auto lastProgress = std::chrono::steady_clock::now() - ProgressInterval;
    try {
        for (;;) {
            const std::size_t index = fWritten.load();
            TSlot& slot = fSlots[index % Window];
            // Only the next slot in order may be written. Slots after it that are already done
            // wait for it.
            if (index < fPosted.load() && slot.Done.load(std::memory_order_acquire)) {
                WriteOut(slot);
                // Done is cleared and Folder released before fWritten moves on, because the walk
                // may refill the slot as soon as it does.
                slot.Done.store(false, std::memory_order_relaxed);
                slot.Folder.reset();
                fWritten.store(index + 1);
                if (fWalkWaiting) {
                    const std::lock_guard<std::mutex> guard(fLock);
                    fWake.notify_all();
                }
                // Within one progress interval, finished slots are written one after another
                // without a nap.
                if (std::chrono::steady_clock::now() - lastProgress < ProgressInterval) continue;
            } else if (fStop || (fWalkDone && index == fPosted.load())) {
                break;
            }
            if (std::chrono::steady_clock::now() - lastProgress >= ProgressInterval) {
                // The total goes to the progress display only once the walk is done. Before that,
                // -1 is passed. A false return means the user cancelled.
                if (!ui.ShowProgress(fBytesDone.load(), fWalkDone ? fBytesTotal : -1)) {
                    cancelled = true;
                    break;
                }
                lastProgress = std::chrono::steady_clock::now();
                continue;
            }
            // Results come in bursts: a short nap lets them gather instead of waking for each.
            Emit(true);
            std::unique_lock<std::mutex> held(fLock);
            fWake.wait_for(held, std::chrono::milliseconds(1));
        }
        Emit(true);
    } catch (const EQelFileError&) {
        Stop();
        for (std::thread& worker : workers)
            worker.join();
        if (walker.joinable()) walker.join();
        ui.EndProgress();
        throw;
    }
    // Stop releases workers still waiting for slots, so the joins below can finish.
    Stop();
    for (std::thread& worker : workers)
        worker.join();
    if (walker.joinable()) walker.join();
    ui.EndProgress();

    if (cancelled) {
        SayOnStderr(fList ? QStringLiteral("tessaly-cli: cancelled; no list was written")
                          : QStringLiteral("tessaly-cli: cancelled; the list is incomplete"));
        return 2;
    }
    if (fBroken) {
        SayOnStderr(fList ? QStringLiteral("tessaly-cli: out of memory or threads; no list was written")
                          : QStringLiteral("tessaly-cli: out of memory or threads; the list is incomplete"));
        return 2;
    }
    if (fOutputError) {
        SayOnStderr(
            TWorkbench::CannotWriteMessage(QStringLiteral("standard output"), filenames::ErrorText(fOutputError)));
        return 2;
    }
    // Any failure leaves the list uncommitted, so only a list of every file is ever put in place.
    if (fList && fFailures) {
        SayOnStderr(QStringLiteral("tessaly-cli: \"%1\" was not written: %2 of the files or folders could not be read")
                        .arg(PrintableText(*fCommand.Output))
                        .arg(fFailures));
        return 2;
    }
    if (fList) fList->Commit();
    // Without a list file, the lines for readable files have already been printed, but any failure
    // still gives exit status 2.
    return fFailures ? 2 : 0;
}

// A deep tree keeps a folder open per level; let it go as deep as the system allows.
void RaiseOpenFileLimit()
{
    rlimit limit{};
    // The soft limit on open files is raised to the hard limit. A failure here is ignored.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int RunSums(const TSumsOptions& Command)
{
    std::vector<THashType> types;
    // Types are taken in catalogue order. Without --types, only DefaultType is used.
    for (const THashTypeInfo& info : HashCatalogue())
        if (Command.Types ? Command.Types->test(info.Type) : info.Type == TSumsOptions::DefaultType)
            types.push_back(info.Type);
    // Plain lines carry no type name, so they need exactly one type. Giving two types without
    // --tag is refused, and so is an empty selection.
    if (!Command.Tag && types.size() != 1) {
        SayOnStderr(QStringLiteral("tessaly-cli: sums writes one type per list without --tag; give one in --types"));
        return 2;
    }
    RaiseOpenFileLimit();
    try {
        // The list's temporary file exists from the start, so the walk can leave it out.
        std::unique_ptr<safewrite::TReplacement> list;
        // The replacement file exists before the walk starts, so the walk can recognise it and
        // leave it out.
        if (Command.Output) list = std::make_unique<safewrite::TReplacement>(*Command.Output);
        return TSumsRun(Command, std::move(types), list.get()).Run();
    } catch (const EQelFileError& error) {
        // A file error from creating or writing the list is reported under the list's name, with
        // exit status 2.
        SayOnStderr(TWorkbench::CannotWriteMessage(PrintableText(*Command.Output), error.Reason()));
        return 2;
    }
}
