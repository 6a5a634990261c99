// Replacing a file as a whole or not at all: temporary beside the target, checked writes, sync, rename.
#include "SafeWrite.h"

#include "FileNames.h"
#include "QelTextFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace safewrite {

namespace {

constexpr qsizetype BufferSize = 64 * 1024;
// Room for the temporary's prefix and suffix within the 255 bytes a name may have.
constexpr qsizetype NameKept = 200;

// "a" + 6 letters or digits, different every call.
QByteArray RandomSuffix()
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the kernel's randomness the process and a counter still tell runs apart.
        static unsigned counter = 0;
        const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter * 40503u;
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    QByteArray suffix;
    for (const unsigned char b : bytes)
        suffix += Letters[b % (sizeof Letters - 1)];
    return suffix;
}

} // namespace

void FailToWrite(const QString& Target, const QString& Reason)
{
    throw EQelFileError(QStringLiteral("Cannot write \"%1\": %2").arg(Target, Reason), Target, Reason);
}

int WriteAll(int Fd, const char* Data, std::size_t Size)
{
    // A file-size limit must fail the write, which is then reported, not end the program.
    static const bool limitSignalIgnored = [] { return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();
    (void)limitSignalIgnored;
    while (Size > 0) {
        const ssize_t written = ::write(Fd, Data, Size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        Data += written;
        Size -= static_cast<std::size_t>(written);
    }
    return 0;
}

TReplacement::TReplacement(const QString& Target, std::optional<mode_t> Mode)
    : fTarget(Target)
{
    QByteArray path = filenames::Encode(Target);
    struct stat info {};
    if (::lstat(path.constData(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            // The file the link leads to is what gets replaced; the link itself stays.
            char* resolved = ::realpath(path.constData(), nullptr);
            if (!resolved) Fail(errno);
            path = resolved;
            std::free(resolved);
            if (::stat(path.constData(), &info) != 0) Fail(errno);
        }
        if (!S_ISREG(info.st_mode)) FailToWrite(fTarget, QStringLiteral("Not a regular file"));
        // A rename would replace a read-only file too; it is left alone as an open would be.
        if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0) Fail(errno);
        fReplacedInfo = info;
    } else if (errno != ENOENT) {
        Fail(errno);
    }

    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    fName = path.mid(slash + 1);
    do
        fFolder = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fFolder < 0 && errno == EINTR);
    if (fFolder < 0) Fail(errno);

    const mode_t createMode = Mode ? *Mode : fReplacedInfo ? (fReplacedInfo->st_mode & 07777) : 0666;
    for (int attempt = 0; fFd < 0; ++attempt) {
        fTemporary = '.' + fName.left(NameKept) + '.' + RandomSuffix();
        fFd = ::openat(fFolder, fTemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fFd < 0 && (errno != EEXIST || attempt == 100)) {
            const int error = errno;
            fTemporary.clear();
            Fail(error);
        }
    }
    // The umask narrowed the mode given at creation; a replaced file's own permissions and owner
    // are taken over as they were (the owner only where we may give it).
    if (Mode || fReplacedInfo) ::fchmod(fFd, createMode);
    if (fReplacedInfo && (fReplacedInfo->st_uid != ::geteuid() || fReplacedInfo->st_gid != ::getegid()))
        (void)::fchown(fFd, fReplacedInfo->st_uid, fReplacedInfo->st_gid);
    if (::fstat(fFd, &fTemporaryInfo) != 0) Fail(errno);
    fBuffer.reserve(BufferSize);
}

TReplacement::~TReplacement()
{
    if (fFd >= 0) ::close(fFd);
    if (!fCommitted && !fTemporary.isEmpty()) ::unlinkat(fFolder, fTemporary.constData(), 0);
    if (fFolder >= 0) ::close(fFolder);
}

void TReplacement::Write(QByteArrayView Bytes)
{
    if (fBuffer.size() + Bytes.size() > BufferSize) Flush();
    if (Bytes.size() >= BufferSize) {
        if (const int error = WriteAll(fFd, Bytes.data(), static_cast<std::size_t>(Bytes.size()))) Fail(error);
        return;
    }
    fBuffer.append(Bytes);
}

void TReplacement::Flush()
{
    if (fBuffer.isEmpty()) return;
    if (const int error = WriteAll(fFd, fBuffer.constData(), static_cast<std::size_t>(fBuffer.size()))) Fail(error);
    fBuffer.clear();
}

void TReplacement::Commit()
{
    Flush();
    // Only what has reached the disk may take the old file's place.
    int synced;
    do
        synced = ::fsync(fFd);
    while (synced != 0 && errno == EINTR);
    if (synced != 0) Fail(errno);
    const int fd = fFd;
    fFd = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(errno);
    if (::renameat(fFolder, fTemporary.constData(), fFolder, fName.constData()) != 0) Fail(errno);
    fCommitted = true;
    // The rename itself is on the disk once the folder is; some file systems cannot sync a folder.
    if (::fsync(fFolder) != 0 && errno != EINVAL && errno != EROFS && errno != EINTR)
        FailToWrite(fTarget, filenames::ErrorText(errno));
}

bool TReplacement::IsOwnFile(const struct stat& Info) const
{
    const auto same = [&Info](const struct stat& Other) {
        return Info.st_dev == Other.st_dev && Info.st_ino == Other.st_ino;
    };
    return same(fTemporaryInfo) || (fReplacedInfo && same(*fReplacedInfo));
}

bool TReplacement::MayBeOwnFile(ino_t Inode) const
{
    return Inode == fTemporaryInfo.st_ino || (fReplacedInfo && Inode == fReplacedInfo->st_ino);
}

void TReplacement::Fail(int Error)
{
    if (fFd >= 0) ::close(fFd);
    fFd = -1;
    if (!fTemporary.isEmpty()) ::unlinkat(fFolder, fTemporary.constData(), 0);
    fTemporary.clear();
    // A constructor that fails never reaches the destructor.
    if (fFolder >= 0) ::close(fFolder);
    fFolder = -1;
    FailToWrite(fTarget, filenames::ErrorText(Error));
}

} // namespace safewrite
