// A small tmpfs mounted for one test and filled to its last page, so that the next write finds the
// disk full. Mounting needs root; Error says why it could not be done.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class TFullDisk {
public:
    explicit TFullDisk(const QString& Folder)
        : fFolder(Folder)
    {
        QDir().mkpath(Folder);
        if (::geteuid() != 0) {
            Error = QStringLiteral("mounting a small tmpfs needs root");
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(Folder).constData(), "tmpfs", 0, "size=256k") != 0) {
            Error = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        fMounted = true;
    }
    ~TFullDisk()
    {
        if (fMounted) ::umount2(QFile::encodeName(fFolder).constData(), MNT_DETACH);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    bool Mounted() const { return fMounted; }
    const QString& Folder() const { return fFolder; }

    // Takes every free page with a file named "filler".
    void Fill() const
    {
        const int fd =
            ::open(QFile::encodeName(fFolder + QStringLiteral("/filler")).constData(), O_WRONLY | O_CREAT, 0644);
        char block[4096] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        ::close(fd);
    }

    QString Error;

private:
    QString fFolder;
    bool fMounted = false;
};
