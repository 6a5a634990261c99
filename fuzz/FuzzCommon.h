// Shared by the fuzz targets: a private folder for the files they hand to file-based readers,
// and a Qt application for the readers that need one.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace fuzz {

inline QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

// Writes the input to a file of the given name in the private folder and answers its path.
inline QString WriteInput(const std::uint8_t* Data, std::size_t Size, const QString& Name)
{
    const QString path = Folder().filePath(Name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size));
    return path;
}

inline QString Text(const std::uint8_t* Data, std::size_t Size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
}

// The input cut at its first NUL byte: two strings for targets that compare or match.
inline std::pair<QString, QString> TwoTexts(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    const qsizetype nul = bytes.indexOf('\0');
    if (nul < 0) return {QString::fromUtf8(bytes), QString()};
    return {QString::fromUtf8(bytes.left(nul)), QString::fromUtf8(bytes.mid(nul + 1))};
}

inline void StartQt()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

} // namespace fuzz

#define FUZZ_INIT                                                                                                      \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                                 \
    {                                                                                                                  \
        fuzz::StartQt();                                                                                               \
        return 0;                                                                                                      \
    }
