// tessaly-cli sums: a walk by folder descriptors feeds workers that hash files over the cores;
// their results are written in walk order through a bounded window, so memory stays small.
#include "SumsCommand.h"

#include "ChecksumListWriter.h"
#include "FileNames.h"
#include "FileReading.h"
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

QString CurrentFolder()
{
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return QDir::currentPath();
        buffer.resize(buffer.size() * 2);
    }
    return filenames::Decode(QByteArrayView(buffer.data(), qsizetype(std::strlen(buffer.data()))));
}

// Path made absolute and clean by its text alone (Qt's own would lose bytes that are not UTF-8).
QString AbsolutePath(const QString& Path, const QString& Current)
{
    return QDir::cleanPath(Path.startsWith(QLatin1Char('/')) ? Path : Current + QLatin1Char('/') + Path);
}

// Target (absolute, clean) as seen from the folder Base (absolute, clean); "." for Base itself.
QString RelativePath(const QString& Base, const QString& Target)
{
    const QStringList base = Base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList target = Target.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype common = 0;
    while (common < base.size() && common < target.size() && base[common] == target[common])
        ++common;
    QStringList parts;
    for (qsizetype i = common; i < base.size(); ++i)
        parts << QStringLiteral("..");
    parts += target.mid(common);
    return parts.isEmpty() ? QStringLiteral(".") : parts.join(QLatin1Char('/'));
}

// The prefix a folder's files are written with: empty for the current folder, else ending in "/".
std::string FolderPrefix(const QString& Shown)
{
    if (Shown == QLatin1String(".")) return {};
    const QByteArray bytes = filenames::Encode(Shown);
    return bytes.toStdString() + (bytes.endsWith('/') ? "" : "/");
}

QString Shown(std::string_view Bytes)
{
    return PrintableText(filenames::Decode(QByteArrayView(Bytes.data(), qsizetype(Bytes.size()))));
}

// A folder's name from its prefix.
QString ShownFolder(std::string_view Prefix)
{
    if (Prefix.empty()) return QStringLiteral(".");
    return Shown(Prefix.size() > 1 ? Prefix.substr(0, Prefix.size() - 1) : Prefix);
}

// ---- Folder listings --------------------------------------------------------------------------

// One folder's entries sorted by name, byte by byte; the names packed in one block.
class TListing {
public:
    struct TEntry {
        std::uint32_t Offset;
        std::uint32_t Length;
        ino_t Inode;
        unsigned char Type; // DT_*
    };

    // 0, or the errno why the folder could not be read to its end.
    int Read(int FolderFd)
    {
        alignas(8) char buffer[32 * 1024];
        for (;;) {
            const ssize_t got = ::getdents64(FolderFd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return errno;
            if (got == 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                const std::size_t length = std::strlen(name);
                fEntries.push_back({std::uint32_t(fNames.size()), std::uint32_t(length), entry->d_ino, entry->d_type});
                fNames.append(name, length + 1); // with its NUL, for the calls that take it
            }
        }
        std::sort(fEntries.begin(), fEntries.end(),
                  [this](const TEntry& a, const TEntry& b) { return Name(a) < Name(b); });
        return 0;
    }

    std::size_t Count() const { return fEntries.size(); }
    const TEntry& Entry(std::size_t Index) const { return fEntries[Index]; }
    std::string_view Name(const TEntry& Entry) const { return {fNames.data() + Entry.Offset, Entry.Length}; }
    const char* CName(const TEntry& Entry) const { return fNames.data() + Entry.Offset; }

private:
    std::string fNames;
    std::vector<TEntry> fEntries;
};

// A folder being walked: open while files in it wait to be hashed (they are opened relative to
// it, so no path is ever longer than one name), with the prefix its files are written with.
struct TFolder {
    int Fd = -1;
    std::string Prefix;
    ~TFolder()
    {
        if (Fd >= 0) ::close(Fd);
    }
};

// ---- The run ----------------------------------------------------------------------------------

// One place in the window between the walk and the output: a file to hash or a message to show,
// with the result once a worker has it.
struct TSlot {
    enum TKind { File, Operand, Error, Warning } Kind = File;
    std::shared_ptr<const TFolder> Folder; // File: the folder it is in
    std::string Name;                      // File: its name there; Operand: its path
    std::string Shown;                     // Operand: the name written in the list
    QString Message;                       // Error, Warning
    // Filled by the worker.
    std::string Hex; // each selected type's hex, one after the other
    int ReadError = 0;
    std::atomic<bool> Done{false};
};

// A worker's tools, made once: a consumer per selected type and a read buffer.
class THasher {
public:
    explicit THasher(const std::vector<THashType>& Types, THashCase Case)
        : fTypes(Types)
        , fUpper(Case == THashCase::Upper)
        , fBuffer(new std::uint8_t[BufferSize])
    {
        for (const THashType type : Types)
            fConsumers.push_back(HashCatalogue()[type].CreateConsumer());
    }

    // Hashes what Fd holds to its end into Slot; false when Stop ended it.
    bool Hash(int Fd, TSlot& Slot, const std::atomic<bool>& Stop, std::atomic<std::int64_t>& BytesDone)
    {
        for (const auto& consumer : fConsumers)
            consumer->Init();
        for (bool first = true;; first = false) {
            const std::int64_t got = filereading::ReadSome(Fd, fBuffer.get(), BufferSize, Stop);
            if (Stop) return false;
            if (got < 0) {
                Slot.ReadError = errno ? errno : EIO;
                return true;
            }
            if (got == 0) break;
            // A file longer than the buffer is read on in order.
            if (first && std::size_t(got) == BufferSize) ::posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
            for (const auto& consumer : fConsumers)
                consumer->Update(fBuffer.get(), std::size_t(got));
            BytesDone.fetch_add(got, std::memory_order_relaxed);
        }
        Slot.Hex.clear();
        for (std::size_t i = 0; i < fConsumers.size(); ++i)
            AppendHex(*fConsumers[i], Slot.Hex);
        return true;
    }

    static constexpr std::size_t BufferSize = 256 * 1024;

private:
    void AppendHex(THashConsumer& Consumer, std::string& Out) const
    {
        static const char Lower[] = "0123456789abcdef", Upper[] = "0123456789ABCDEF";
        const char* digits = fUpper ? Upper : Lower;
        if (TDigestEngine* engine = Consumer.Engine()) {
            std::uint8_t digest[64];
            engine->Final(digest);
            for (int i = 0; i < engine->HashSize() / 8; ++i) {
                Out += digits[digest[i] >> 4];
                Out += digits[digest[i] & 15];
            }
            return;
        }
        // A checksum: a few digits, in upper case.
        for (const QChar c : Consumer.Finish())
            Out += fUpper ? char(c.unicode()) : char(QChar::toLower(c.unicode()));
    }

    std::vector<THashType> fTypes;
    bool fUpper;
    std::vector<std::unique_ptr<THashConsumer>> fConsumers;
    std::unique_ptr<std::uint8_t[]> fBuffer;
};

class TSumsRun {
public:
    TSumsRun(const TSumsOptions& Command, std::vector<THashType> Types, safewrite::TReplacement* List)
        : fCommand(Command)
        , fTypes(std::move(Types))
        , fList(List)
        , fSlots(Window)
    {
        fCurrent = CurrentFolder();
        // Names are written relative to the list's folder (the current folder for standard output).
        if (Command.Output) fBase = QDir::cleanPath(AbsolutePath(*Command.Output, fCurrent) + QStringLiteral("/.."));
    }

    int Run();

private:
    static constexpr std::size_t Window = 4096;
    static constexpr auto ProgressInterval = std::chrono::milliseconds(100);

    // The walk, on a thread of its own.
    void Walk();
    void WalkOperand(const QString& Operand);
    void WalkTree(int Fd, const std::string& Prefix);
    std::shared_ptr<TFolder> OpenFolder(int ParentFd, const char* Name, const std::string& Prefix);
    bool IsListItself(int FolderFd, const char* Name, ino_t Inode) const;
    bool Post(TSlot::TKind Kind, std::shared_ptr<const TFolder> Folder, std::string_view Name,
              std::string_view ShownName = {}, const QString& Message = {});
    bool PostMessage(TSlot::TKind Kind, const QString& Message) { return Post(Kind, nullptr, {}, {}, Message); }
    QString ShownOperand(const QString& Operand) const;

    // The workers.
    void Work();
    void HashSlot(TSlot& Slot, THasher& Hasher);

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
    std::atomic<int> fIdleWorkers{0};
    std::atomic<bool> fWalkWaiting{false};
    std::atomic<std::int64_t> fBytesDone{0};
    std::int64_t fBytesTotal = 0; // when every operand is a file of known size; else -1
    std::mutex fLock;
    std::condition_variable fWake;

    std::set<std::pair<dev_t, ino_t>> fVisited; // folders walked, so a loop is walked once
    int fFailures = 0;
    QByteArray fOut;
    std::string fName;
    int fOutputError = 0;
};

void TSumsRun::Stop()
{
    fStop = true;
    const std::lock_guard<std::mutex> guard(fLock);
    fWake.notify_all();
}

QString TSumsRun::ShownOperand(const QString& Operand) const
{
    return fCommand.Output ? RelativePath(fBase, AbsolutePath(Operand, fCurrent)) : QDir::cleanPath(Operand);
}

bool TSumsRun::Post(TSlot::TKind Kind, std::shared_ptr<const TFolder> Folder, std::string_view Name,
                    std::string_view ShownName, const QString& Message)
{
    const std::size_t index = fPosted.load(std::memory_order_relaxed);
    if (index - fWritten.load() >= Window) {
        std::unique_lock<std::mutex> held(fLock);
        fWalkWaiting = true;
        while (index - fWritten.load() >= Window && !fStop)
            fWake.wait_for(held, ProgressInterval);
        fWalkWaiting = false;
    }
    if (fStop) return false;
    TSlot& slot = fSlots[index % Window];
    slot.Kind = Kind;
    slot.Folder = std::move(Folder);
    slot.Name.assign(Name);
    slot.Shown.assign(ShownName);
    slot.Message = Message;
    slot.ReadError = 0;
    fPosted.store(index + 1);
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
        PostMessage(TSlot::Error, QStringLiteral("tessaly-cli: %1").arg(QString::fromLocal8Bit(error.what())));
    }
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
        if (!fCommand.Recursive) {
            PostMessage(TSlot::Error,
                        QStringLiteral("tessaly-cli: %1: Is a directory (give --recursive to list its files)")
                            .arg(PrintableText(Operand)));
            return;
        }
        int fd;
        do
            fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            PostMessage(TSlot::Error,
                        TWorkbench::CannotReadMessage(PrintableText(Operand), filenames::ErrorText(errno)));
            return;
        }
        WalkTree(fd, FolderPrefix(ShownOperand(Operand)));
        return;
    }
    if (fList && fList->IsOwnFile(info)) return; // never lists itself
    const QByteArray shown = filenames::Encode(ShownOperand(Operand));
    Post(TSlot::Operand, nullptr, std::string_view(path.constData(), std::size_t(path.size())),
         std::string_view(shown.constData(), std::size_t(shown.size())));
}

std::shared_ptr<TFolder> TSumsRun::OpenFolder(int ParentFd, const char* Name, const std::string& Prefix)
{
    const std::string shown = Prefix + Name;
    int fd;
    do
        fd = ::openat(ParentFd, Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        PostMessage(TSlot::Error, TWorkbench::CannotReadMessage(Shown(shown), filenames::ErrorText(errno)));
        return nullptr;
    }
    auto folder = std::make_shared<TFolder>();
    folder->Fd = fd;
    folder->Prefix = shown + '/';
    return folder;
}

bool TSumsRun::IsListItself(int FolderFd, const char* Name, ino_t Inode) const
{
    if (!fList || !fList->MayBeOwnFile(Inode)) return false;
    struct stat info {};
    return ::fstatat(FolderFd, Name, &info, 0) == 0 && fList->IsOwnFile(info);
}

void TSumsRun::WalkTree(int Fd, const std::string& Prefix)
{
    struct TFrame {
        std::shared_ptr<TFolder> Folder;
        TListing Listing;
        std::size_t Next = 0;
    };
    std::vector<TFrame> stack;
    // Enters a folder unless it was walked already; its listing is read whole, to be sorted.
    const auto enter = [&](std::shared_ptr<TFolder> folder) {
        struct stat info {};
        if (::fstat(folder->Fd, &info) != 0) {
            PostMessage(TSlot::Error,
                        TWorkbench::CannotReadMessage(ShownFolder(folder->Prefix), filenames::ErrorText(errno)));
            return;
        }
        if (!fVisited.insert({info.st_dev, info.st_ino}).second) return;
        TFrame frame{std::move(folder), {}, 0};
        if (const int error = frame.Listing.Read(frame.Folder->Fd)) {
            PostMessage(TSlot::Error,
                        TWorkbench::CannotReadMessage(ShownFolder(frame.Folder->Prefix), filenames::ErrorText(error)));
            return;
        }
        stack.push_back(std::move(frame));
    };
    auto root = std::make_shared<TFolder>();
    root->Fd = Fd;
    root->Prefix = Prefix;
    enter(std::move(root));

    while (!stack.empty() && !fStop) {
        TFrame& frame = stack.back();
        if (frame.Next == frame.Listing.Count()) {
            stack.pop_back();
            continue;
        }
        const TListing::TEntry& entry = frame.Listing.Entry(frame.Next++);
        // Both stay valid until a folder is entered below, which is the last use of either.
        const std::string_view name = frame.Listing.Name(entry);
        const char* cName = frame.Listing.CName(entry);
        const std::shared_ptr<TFolder> folder = frame.Folder;
        unsigned char type = entry.Type;
        struct stat info {};
        if (type == DT_LNK || type == DT_UNKNOWN) {
            // Links are followed: what they lead to is what gets listed.
            if (::fstatat(folder->Fd, cName, &info, 0) != 0) {
                const int error = errno;
                const bool link = type == DT_LNK || (::fstatat(folder->Fd, cName, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                                                     S_ISLNK(info.st_mode));
                PostMessage(TSlot::Error, TWorkbench::CannotReadMessage(
                                              Shown(folder->Prefix + std::string(name)),
                                              link && error == ENOENT ? QStringLiteral("A symbolic link to nothing")
                                                                      : filenames::ErrorText(error)));
                continue;
            }
            type = S_ISDIR(info.st_mode)    ? DT_DIR
                   : S_ISREG(info.st_mode)  ? DT_REG
                   : S_ISFIFO(info.st_mode) ? DT_FIFO
                   : S_ISSOCK(info.st_mode) ? DT_SOCK
                   : S_ISCHR(info.st_mode)  ? DT_CHR
                                            : DT_BLK;
            if (type == DT_REG && fList && fList->IsOwnFile(info)) continue;
        } else if (type == DT_REG && IsListItself(folder->Fd, cName, entry.Inode)) {
            continue;
        }
        switch (type) {
        case DT_REG:
            if (!Post(TSlot::File, folder, name)) return;
            break;
        case DT_DIR:
            if (auto child = OpenFolder(folder->Fd, cName, folder->Prefix)) enter(std::move(child));
            break;
        default: {
            const char* what = type == DT_FIFO ? "a FIFO" : type == DT_SOCK ? "a socket" : "a device";
            PostMessage(TSlot::Warning,
                        QStringLiteral("tessaly-cli: warning: \"%1\" was skipped: %2, not a regular file")
                            .arg(Shown(folder->Prefix + std::string(name)), QLatin1String(what)));
        }
        }
    }
}

void TSumsRun::HashSlot(TSlot& Slot, THasher& Hasher)
{
    int fd;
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
            while (!fStop && ::poll(&ready, 1, filereading::WaitSliceMs) <= 0) {
            }
        }
    }
    Hasher.Hash(fd, Slot, fStop, fBytesDone);
}

void TSumsRun::Work()
{
    try {
        THasher hasher(fTypes, fCommand.Case.value_or(THashCase::Lower));
        for (;;) {
            const std::size_t index = fClaimed.fetch_add(1);
            if (index >= fPosted.load()) {
                std::unique_lock<std::mutex> held(fLock);
                ++fIdleWorkers;
                while (index >= fPosted.load() && !fWalkDone && !fStop)
                    fWake.wait_for(held, ProgressInterval);
                --fIdleWorkers;
                if (index >= fPosted.load() || fStop) return;
            }
            TSlot& slot = fSlots[index % Window];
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
        const std::size_t length = std::size_t(HashCatalogue()[type].HexLength);
        const QByteArrayView hex(Slot.Hex.data() + at, qsizetype(length));
        at += length;
        if (fCommand.Tag)
            checksumlist::AppendTaggedLine(fOut, type, hex, name);
        else
            checksumlist::AppendGnuLine(fOut, hex, name);
    }
    Emit(false);
}

// Hands the lines gathered so far on: to the list's temporary file while every file made it, else
// to standard output, in blocks.
void TSumsRun::Emit(bool Now)
{
    if (fOut.isEmpty() || (!Now && fOut.size() < 64 * 1024)) return;
    if (fList) {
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
        if (!status.IsRegular())
            fBytesTotal = -1;
        else if (fBytesTotal >= 0)
            fBytesTotal += status.Info.st_size;
    }

    TTerminalUi::CancelOnInterrupt();
    TTerminalUi ui;
    std::thread walker;
    std::vector<std::thread> workers;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    try {
        walker = std::thread([this] { Walk(); });
        for (unsigned i = 0; i < cores; ++i)
            workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        if (workers.empty()) {
            fBroken = true;
            Stop();
        }
    }

    bool cancelled = false;
    auto lastProgress = std::chrono::steady_clock::now() - ProgressInterval;
    try {
        for (;;) {
            const std::size_t index = fWritten.load();
            TSlot& slot = fSlots[index % Window];
            if (index < fPosted.load() && slot.Done.load(std::memory_order_acquire)) {
                WriteOut(slot);
                slot.Done.store(false, std::memory_order_relaxed);
                slot.Folder.reset();
                fWritten.store(index + 1);
                if (fWalkWaiting) {
                    const std::lock_guard<std::mutex> guard(fLock);
                    fWake.notify_all();
                }
                if (std::chrono::steady_clock::now() - lastProgress < ProgressInterval) continue;
            } else if (fStop || (fWalkDone && index == fPosted.load())) {
                break;
            }
            if (std::chrono::steady_clock::now() - lastProgress >= ProgressInterval) {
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
    if (fList && fFailures) {
        SayOnStderr(QStringLiteral("tessaly-cli: \"%1\" was not written: %2 of the files or folders could not be read")
                        .arg(PrintableText(*fCommand.Output))
                        .arg(fFailures));
        return 2;
    }
    if (fList) fList->Commit();
    return fFailures ? 2 : 0;
}

// A deep tree keeps a folder open per level; let it go as deep as the system allows.
void RaiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int RunSums(const TSumsOptions& Command)
{
    std::vector<THashType> types;
    for (const THashTypeInfo& info : HashCatalogue())
        if (Command.Types ? Command.Types->test(info.Type) : info.Type == TSumsOptions::DefaultType)
            types.push_back(info.Type);
    if (!Command.Tag && types.size() != 1) {
        SayOnStderr(QStringLiteral("tessaly-cli: sums writes one type per list without --tag; give one in --types"));
        return 2;
    }
    RaiseOpenFileLimit();
    try {
        // The list's temporary file exists from the start, so the walk can leave it out.
        std::unique_ptr<safewrite::TReplacement> list;
        if (Command.Output) list = std::make_unique<safewrite::TReplacement>(*Command.Output);
        return TSumsRun(Command, std::move(types), list.get()).Run();
    } catch (const EQelFileError& error) {
        SayOnStderr(TWorkbench::CannotWriteMessage(PrintableText(*Command.Output), error.Reason()));
        return 2;
    }
}
