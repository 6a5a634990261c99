// A Qt device (an open QFile) seen as the engines' byte stream.
#pragma once

#include "Stream.h"

#include <QIODevice>

class TDeviceStream final : public TStream {
public:
    explicit TDeviceStream(QIODevice& Device) : fDevice(Device) {}

    std::int64_t Read(void* Buffer, std::int64_t Count) override
    {
        return fDevice.read(static_cast<char*>(Buffer), Count);
    }
    std::int64_t Position() const override { return fDevice.pos(); }
    void Seek(std::int64_t Position) override { fDevice.seek(Position); }
    std::int64_t Size() const override { return fDevice.size(); }

private:
    QIODevice& fDevice;
};
