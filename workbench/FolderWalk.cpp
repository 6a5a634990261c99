// The folder walk by folder descriptors, and the path arithmetic its users share.
#include "FolderWalk.h"

#include "FileNames.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace folderwalk {

QString CurrentFolder()
{
    // Starts at 4096 bytes and doubles on ERANGE; any other error falls back to Qt's current path.
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return QDir::currentPath();
        buffer.resize(buffer.size() * 2);
    }
    return filenames::Decode(QByteArrayView(buffer.data(), qsizetype(std::strlen(buffer.data()))));
}

QString AbsolutePath(const QString& Path, const QString& Current)
{
    // Relative paths are joined to Current; cleanPath drops "." and ".." by text alone, without
    // resolving links: "a/../b" in "/home" gives "/home/b".
    return QDir::cleanPath(Path.startsWith(QLatin1Char('/')) ? Path : Current + QLatin1Char('/') + Path);
}

QString RelativePath(const QString& Base, const QString& Target)
{
    // Compared by components: Base "/a/b" and Target "/a/c/d" share one, giving one ".." and then
    // "../c/d"; equal paths give ".".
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

QString CommonFolder(const QStringList& Files, const QStringList& Folders)
{
    std::optional<QStringList> common;
    const auto take = [&common](const QString& Folder) {
        const QStringList parts = Folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The first folder sets the common parts; each later one cuts them down to the prefix both
        // share.
        if (!common) {
            common = parts;
            return;
        }
        qsizetype same = 0;
        while (same < common->size() && same < parts.size() && (*common)[same] == parts[same])
            ++same;
        common->resize(same);
    };
    for (const QString& file : Files)
        take(file.section(QLatin1Char('/'), 0, -2));
    for (const QString& folder : Folders)
        take(folder);
    // With no names, or nothing shared, the result is "/".
    return QLatin1Char('/') + (common ? common->join(QLatin1Char('/')) : QString());
}

int TListing::Read(int FolderFd)
{
    // Aligned because the bytes are read back as dirent64 records.
    alignas(8) char buffer[32 * 1024];
    for (;;) {
        // Entries come in batches until 0 marks the end; EINTR is retried and any other error is
        // returned as its errno.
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
            // Entries hold an offset and length into fNames rather than pointers, so they stay
            // valid as fNames grows.
            fEntries.push_back({std::uint32_t(fNames.size()), std::uint32_t(length), entry->d_ino, entry->d_type});
            fNames.append(name, length + 1); // with its NUL, for the calls that take it
        }
    }
    // Sorted by name, so the walk order does not depend on the order the file system lists entries
    // in.
    std::sort(fEntries.begin(), fEntries.end(), [this](const TEntry& a, const TEntry& b) { return Name(a) < Name(b); });
    return 0;
}

TFolder::~TFolder()
{
    // A negative Fd means no descriptor is held.
    if (Fd >= 0) ::close(Fd);
}

const char* KindName(unsigned char Type)
{
    return Type == DT_FIFO ? "a FIFO" : Type == DT_SOCK ? "a socket" : "a device";
}

namespace {

std::shared_ptr<TFolder> OpenFolder(int ParentFd, const char* Name, const std::string& Prefix, IWalkHandler& Handler)
{
    // The shown path serves both failure messages and the child's prefix.
    const std::string shown = Prefix + Name;
    int fd;
    do
        fd = ::openat(ParentFd, Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Handler.Failed(shown, errno, false);
        return nullptr;
    }
    auto folder = std::make_shared<TFolder>();
    folder->Fd = fd;
    folder->Prefix = shown + '/';
    return folder;
}

// A folder's name from its prefix.
std::string_view FolderName(std::string_view Prefix)
{
    // An empty prefix gives "."; otherwise the final "/" is dropped except on "/" itself, e.g.
    // "dir/sub/" gives "dir/sub".
    if (Prefix.empty()) return ".";
    return Prefix.size() > 1 ? Prefix.substr(0, Prefix.size() - 1) : Prefix;
}

} // namespace

void TWalker::Walk(int Fd, const std::string& Prefix, IWalkHandler& Handler, const std::atomic<bool>& Stop)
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
            Handler.Failed(FolderName(folder->Prefix), errno, false);
            return;
        }
        // Keyed by device and inode, so a folder reached twice, for instance through a link loop,
        // is walked only once by this walker.
        if (!fVisited.insert({info.st_dev, info.st_ino}).second) return;
        TFrame frame{std::move(folder), {}, 0};
        if (const int error = frame.Listing.Read(frame.Folder->Fd)) {
            Handler.Failed(FolderName(frame.Folder->Prefix), error, false);
            return;
        }
        // Entered runs before any of the folder's entries is reported.
        Handler.Entered(frame.Folder, frame.Listing);
        stack.push_back(std::move(frame));
    };
    auto root = std::make_shared<TFolder>();
    root->Fd = Fd;
    root->Prefix = Prefix;
    enter(std::move(root));

    // Depth-first over an explicit stack; Stop is checked before each entry.
    while (!stack.empty() && !Stop) {
        TFrame& frame = stack.back();
        if (frame.Next == frame.Listing.Count()) {
            stack.pop_back();
            continue;
        }
        const TListing::TEntry& entry = frame.Listing.Entry(frame.Next++);
        // Both stay valid until a folder is entered below, which is the last use of either.
        const std::string_view name = frame.Listing.Name(entry);
        const char* cName = frame.Listing.CName(entry);
        // Copied out because entering a folder below can grow the stack and move the frame.
        const std::shared_ptr<TFolder> folder = frame.Folder;
        unsigned char type = entry.Type;
        struct stat info {};
        bool asked = false;
        // DT_UNKNOWN comes from file systems that leave the type out of the listing.
        if (type == DT_LNK || type == DT_UNKNOWN) {
            // Links are followed: what they lead to is what gets listed.
            if (::fstatat(folder->Fd, cName, &info, 0) != 0) {
                const int error = errno;
                // For DT_UNKNOWN, a stat that does not follow links decides whether the missing
                // target belongs to a link.
                const bool link = type == DT_LNK || (::fstatat(folder->Fd, cName, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                                                     S_ISLNK(info.st_mode));
                Handler.Failed(folder->Prefix + std::string(name), error, link && error == ENOENT);
                continue;
            }
            asked = true;
            // Any other kind that is left over is treated as a block device.
            type = S_ISDIR(info.st_mode)    ? DT_DIR
                   : S_ISREG(info.st_mode)  ? DT_REG
                   : S_ISFIFO(info.st_mode) ? DT_FIFO
                   : S_ISSOCK(info.st_mode) ? DT_SOCK
                   : S_ISCHR(info.st_mode)  ? DT_CHR
                                            : DT_BLK;
        }
        switch (type) {
        case DT_REG:
            // A false answer ends the whole walk at once, not just this folder.
            if (!Handler.File(folder, name, entry.Inode, asked ? &info : nullptr)) return;
            break;
        case DT_DIR:
            // OpenFolder reports its own failure, so a folder that cannot be opened is simply
            // passed over here.
            if (auto child = OpenFolder(folder->Fd, cName, folder->Prefix, Handler)) enter(std::move(child));
            break;
        default:
            Handler.Skipped(folder->Prefix + std::string(name), KindName(type));
        }
    }
}

} // namespace folderwalk
