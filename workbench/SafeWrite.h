// Replacing a file as a whole or not at all: the new content goes to a temporary file beside the
// target, and only once every byte of it is on the disk does a rename put it in the target's place.
// A full disk, a file-size limit or an I/O error thus leaves the old file exactly as it was.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <optional>
#include <sys/stat.h>

namespace safewrite {

// Raises EQelFileError "Cannot write "Target": Reason".
[[noreturn]] void FailToWrite(const QString& Target, const QString& Reason);

// Writes all of Data to Fd, again after a short write or a signal: 0, or the errno of the write
// that failed. A file-size limit fails the write with EFBIG instead of ending the program.
int WriteAll(int Fd, const char* Data, std::size_t Size);

// A new content for Target. Every failure raises EQelFileError naming Target with the system's
// reason; Target is then as it was and the temporary file is gone.
class TReplacement {
public:
    // Target may be missing, a regular file we may write, or a link to one (then the file the link
    // leads to is replaced and the link stays); anything else is refused. Mode gives the new
    // file's permissions; without it a replaced file keeps its own and a new one gets 0666 less
    // the umask.
    explicit TReplacement(const QString& Target, std::optional<mode_t> Mode = std::nullopt);
    ~TReplacement();
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;

    // Buffered; a failing write raises at once or at the latest in Commit.
    void Write(QByteArrayView Bytes);
    // Writes out the buffer, syncs the file, renames it over the target and syncs the folder.
    void Commit();

    // Whether Info (from stat) is the temporary file or the file it will replace: a writer that
    // lists the target's folder leaves both out.
    bool IsOwnFile(const struct stat& Info) const;
    // The cheap test before it, on the inode number a folder listing gives.
    bool MayBeOwnFile(ino_t Inode) const;

private:
    void Flush();
    [[noreturn]] void Fail(int Error);

    QString fTarget;       // as the caller named it, for messages
    QByteArray fName;      // the replaced file's name in its folder
    QByteArray fTemporary; // the temporary's name in the same folder
    int fFolder = -1;      // the folder both live in
    int fFd = -1;          // the temporary, open for writing
    struct stat fTemporaryInfo {};
    std::optional<struct stat> fReplacedInfo;
    QByteArray fBuffer;
    bool fCommitted = false;
};

} // namespace safewrite
