// Walking the folders a user names, as bytes: each folder's entries sorted by name, hidden ones
// included, symbolic links followed and a folder reached twice (a link loop) walked once. Files
// are found relative to an open folder, so no path is ever longer than one name. Shared by
// `tessaly-cli sums` and the files window.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace folderwalk {

// The current folder, its bytes kept (Qt's own would lose those that are not UTF-8).
QString CurrentFolder();
// Path made absolute and clean by its text alone.
QString AbsolutePath(const QString& Path, const QString& Current);
// Target (absolute, clean) as seen from the folder Base (absolute, clean); "." for Base itself.
QString RelativePath(const QString& Base, const QString& Target);
// The deepest folder holding every path (absolute, clean); a path in Folders counts as the
// folder itself, any other as its parent.
QString CommonFolder(const QStringList& Files, const QStringList& Folders);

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
    int Read(int FolderFd);

    std::size_t Count() const { return fEntries.size(); }
    const TEntry& Entry(std::size_t Index) const { return fEntries[Index]; }
    std::string_view Name(const TEntry& Entry) const { return {fNames.data() + Entry.Offset, Entry.Length}; }
    const char* CName(const TEntry& Entry) const { return fNames.data() + Entry.Offset; }

private:
    std::string fNames;
    std::vector<TEntry> fEntries;
};

// A folder being walked: open while files in it wait to be read, with the prefix its files are
// named with (empty, or ending in "/").
struct TFolder {
    int Fd = -1;
    std::string Prefix;
    TFolder() = default;
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;
    ~TFolder();
};

// What a walk reports, on the walking thread.
class IWalkHandler {
public:
    virtual ~IWalkHandler() = default;
    // A folder was entered, its listing read (before any of its entries is reported).
    virtual void Entered(const std::shared_ptr<const TFolder>& Folder, const TListing& Listing)
    {
        (void)Folder;
        (void)Listing;
    }
    // A regular file (or a link to one) in Folder. Info is its status when the walk had to ask for
    // it (a link, or a file system that does not give types), else null and Inode its inode.
    // False ends the walk.
    virtual bool File(const std::shared_ptr<const TFolder>& Folder, std::string_view Name, ino_t Inode,
                      const struct stat* Info) = 0;
    // Something that is neither a file nor a folder (a FIFO, a socket, a device): Kind says which.
    virtual void Skipped(std::string_view Path, const char* Kind) = 0;
    // A folder that could not be read, or an entry that could not be looked at: the errno, and
    // whether it is a symbolic link to nothing.
    virtual void Failed(std::string_view Path, int Error, bool DanglingLink) = 0;
};

// "a FIFO", "a socket" or "a device", for a DT_* type that is none of a file, folder or link.
const char* KindName(unsigned char Type);

class TWalker {
public:
    // Walks the folder open as Fd (taken over) whose entries are named Prefix + name, until the end
    // or Stop.
    void Walk(int Fd, const std::string& Prefix, IWalkHandler& Handler, const std::atomic<bool>& Stop);

private:
    std::set<std::pair<dev_t, ino_t>> fVisited; // folders walked, so a loop is walked once
};

} // namespace folderwalk
