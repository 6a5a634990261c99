// Files that tests make and read back.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Writes (replacing) a file, making its folder first.
inline QString WriteTestFile(const QString& Path, const QByteArray& Content)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile file(Path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
    file.write(Content);
    return Path;
}

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray ReadTestFile(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The peak resident memory of this process so far, in KiB (VmHWM); -1 where it cannot be read.
inline qint64 PeakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}
