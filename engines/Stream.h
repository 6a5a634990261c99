// The minimal byte stream the engines read from; the program adapts its files to it.
#pragma once

#include <cstdint>
#include <cstring>
#include <algorithm>

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to Count bytes; returns the number read, 0 at the end, negative on failure.
    virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
    virtual std::int64_t Position() const = 0;
    virtual void Seek(std::int64_t Position) = 0;
    virtual std::int64_t Size() const = 0;
};

// A read-only stream over caller-owned memory.
class TMemoryStream final : public TStream {
public:
    TMemoryStream(const void* Data, std::int64_t Length)
        : fData(static_cast<const std::uint8_t*>(Data))
        , fLength(Length)
    {
    }

    std::int64_t Read(void* Buffer, std::int64_t Count) override
    {
        const std::int64_t n = std::clamp<std::int64_t>(fLength - fPosition, 0, std::max<std::int64_t>(Count, 0));
        if (n > 0) std::memcpy(Buffer, fData + fPosition, static_cast<std::size_t>(n));
        fPosition += n;
        return n;
    }
    std::int64_t Position() const override { return fPosition; }
    void Seek(std::int64_t Position) override { fPosition = std::clamp<std::int64_t>(Position, 0, fLength); }
    std::int64_t Size() const override { return fLength; }

private:
    const std::uint8_t* fData;
    std::int64_t fLength;
    std::int64_t fPosition = 0;
};
