// Opening and reading a file for hashing, shared by the compute run and the list check.
#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace filereading {

// Closes the descriptor however the reading ends.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int Fd)
        : fFd(Fd)
    {
    }
    ~TFileDescriptor();
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return fFd; }

private:
    int fFd;
};

// A descriptor for reading FileName from start to end, or -1. Opening a FIFO without a writer
// would wait beyond the reach of a cancel, so the file is opened without waiting and stays that
// way: ReadSome waits for a FIFO's first writer, and for a silent one, where a cancel can end the
// wait. Regular files are not affected.
int OpenForReading(const QString& FileName);

// Fills Buffer with up to Capacity bytes: the count read (0 at the end; a FIFO ends once a writer
// has come and gone) or -1 on an error or once Stop is set while waiting for a pipe. Checks Stop every WaitSliceMs
// while waiting.
std::int64_t ReadSome(int Fd, std::uint8_t* Buffer, std::size_t Capacity, const std::atomic<bool>& Stop);

constexpr int WaitSliceMs = 100;

} // namespace filereading
