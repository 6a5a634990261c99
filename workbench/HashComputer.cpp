#include "HashComputer.h"
#include "ChecksumCRC.h"
#include "DeviceStream.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

THashComputer::THashComputer() : fBuffer(std::make_unique<std::array<std::uint8_t, BlockSize>>())
{
    for (const THashTypeInfo& info : HashCatalogue())
        if (info.CreateEngine) fEngines[info.Type] = info.CreateEngine();
}

void THashComputer::InitSelected(const TIsSelected& IsSelected)
{
    for (int t = htHaval; t <= htTiger; ++t)
        if (IsSelected(THashType(t))) fEngines[t]->Init();
}

bool THashComputer::ReadAndFinish(const QString& FileName, const TIsSelected& IsSelected, const TDisplay& Display)
{
    try {
        ReadAndFinishOrThrow(FileName, IsSelected, Display);
        return true;
    } catch (...) {
        return false;
    }
}

void THashComputer::ReadAndFinishOrThrow(const QString& FileName, const TIsSelected& IsSelected,
                                         const TDisplay& Display)
{
    // Opening a FIFO without a writer would wait forever: open without waiting, then read
    // normally (an unwritten FIFO reads as empty).
    const int fd = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("open failed");
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw std::runtime_error("open failed");
    }
    TDeviceStream stream(file);

    if (IsSelected(htCRC16)) {
        const std::uint16_t crc = TChecksumCRC16().HashValue(stream);
        if (file.error() != QFileDevice::NoError) throw std::runtime_error("read failed");
        Display(htCRC16, ChecksumToHex(crc, 4));
        if (!file.seek(0)) throw std::runtime_error("seek failed");
    }
    if (IsSelected(htCRC32)) {
        const std::uint32_t crc = TChecksumCRC32().HashValue(stream);
        if (file.error() != QFileDevice::NoError) throw std::runtime_error("read failed");
        Display(htCRC32, ChecksumToHex(crc, 8));
        if (!file.seek(0)) throw std::runtime_error("seek failed");
    }

    std::uint8_t* buffer = fBuffer->data();
    qint64 got = 0;
    do {
        got = file.read(reinterpret_cast<char*>(buffer), BlockSize);
        if (got < 0) throw std::runtime_error("read failed");
        for (int t = htHaval; t <= htTiger; ++t)
            if (IsSelected(THashType(t))) fEngines[t]->Update(buffer, static_cast<std::uint32_t>(got));
    } while (got == BlockSize);
    file.close();

    for (int t = htHaval; t <= htTiger; ++t) {
        if (!IsSelected(THashType(t))) continue;
        TDigestEngine& engine = *fEngines[t];
        std::array<std::uint8_t, 64> digest{};
        const int bytes = engine.HashSize() / 8;
        engine.Final(digest.data());
        Display(THashType(t), QString::fromLatin1(DigestToHex(digest.data(), static_cast<std::size_t>(bytes))));
    }
}

QString ChecksumToHex(std::uint32_t Value, int Digits)
{
    return QStringLiteral("%1").arg(Value, Digits, 16, QLatin1Char('0')).toUpper();
}
