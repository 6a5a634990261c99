// Opening a file for hashing without waiting, and reading it with waits a cancel can end.
#include "FileReading.h"

#include "FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filereading {

TFileDescriptor::~TFileDescriptor()
{
    if (fFd >= 0) ::close(fFd);
}

int OpenForReading(const QString& FileName)
{
    const int fd = filenames::Open(FileName, O_RDONLY | O_NONBLOCK);
    if (fd >= 0) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

namespace {

// A FIFO read without waiting gives 0 both at its end and before its first writer has come;
// Linux reports a hang-up only once a writer has come and gone, so the two can be told apart.
bool AwaitingFirstWriter(int Fd)
{
    struct stat info;
    if (::fstat(Fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return false;
    pollfd ready{Fd, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 0;
}

} // namespace

std::int64_t ReadSome(int Fd, std::uint8_t* Buffer, std::size_t Capacity, const std::atomic<bool>& Stop)
{
    for (;;) {
        const ssize_t got = ::read(Fd, Buffer, Capacity);
        if (got > 0) return got;
        if (got == 0 && !AwaitingFirstWriter(Fd)) return 0;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        pollfd ready{Fd, POLLIN, 0};
        ::poll(&ready, 1, WaitSliceMs);
        if (Stop) return -1;
    }
}

} // namespace filereading
