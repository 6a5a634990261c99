#include "FileReading.h"

#include "FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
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

std::int64_t ReadSome(int Fd, std::uint8_t* Buffer, std::size_t Capacity, const std::atomic<bool>& Stop)
{
    for (;;) {
        const ssize_t got = ::read(Fd, Buffer, Capacity);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        pollfd ready{Fd, POLLIN, 0};
        ::poll(&ready, 1, WaitSliceMs);
        if (Stop) return -1;
    }
}

} // namespace filereading
