// The lines of a checksum list read in blocks, so a list of any length costs one block and one
// line of memory: lines end at LF (a CR just before it belongs to the line end), a UTF-8
// byte-order mark at the start is skipped and a UTF-16 list is turned into UTF-8 as it is read.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace checksumlist {

// "-" and "/dev/stdin" name standard input, as the common tools take them.
bool IsStandardInput(const QString& ListFile);

class TListReader {
public:
    // Asked now and then while reading; false stops the reading as cancelled.
    using TGoOn = std::function<bool()>;

    // A line longer than this is one malformed line, never split into pieces: a name is far
    // shorter (PATH_MAX is 4 KiB).
    static constexpr qsizetype MaxLineBytes = 64 * 1024;
    static constexpr qsizetype BlockSize = 64 * 1024;

    // Opens the list (standard input for "-" and "/dev/stdin"); raises EQelFileError when it
    // cannot be opened or is a folder.
    explicit TListReader(const QString& FileName, TGoOn GoOn = {});
    ~TListReader();
    TListReader(const TListReader&) = delete;
    TListReader& operator=(const TListReader&) = delete;

    // The next line without its line end (valid until the next call), and whether it was longer
    // than MaxLineBytes (its bytes are then not given). False at the end of the list, or when the
    // reading failed or was cancelled (Error says why).
    bool Next(QByteArrayView& Line, bool& TooLong);
    // The 1-based number of the line Next gave last.
    qint64 LineNumber() const { return fLineNumber; }
    // Why the reading ended before the end of the list; empty when it did not.
    const QString& Error() const { return fError; }
    bool Cancelled() const { return fCancelled; }
    // Whether the list can be read again from its start (a regular file).
    bool CanReread() const { return fRegular; }

private:
    bool Fill(); // more bytes after fEnd; false at the end or on an error
    void DetectEncoding();

    QString fFileName;
    TGoOn fGoOn;
    int fFd = -1;
    bool fOwnFd = false;
    bool fRegular = false;
    QByteArray fBuffer;
    qsizetype fStart = 0; // the line being read starts here
    qsizetype fScan = 0;  // no LF between fStart and here
    qsizetype fEnd = 0;   // bytes in fBuffer
    bool fAtEnd = false;
    bool fSkipping = false; // inside a line found too long: its bytes are dropped up to its LF
    bool fStarted = false;
    qint64 fLineNumber = 0;
    std::unique_ptr<QStringDecoder> fUtf16;
    QString fError;
    bool fCancelled = false;
    std::chrono::steady_clock::time_point fAsked{}; // long ago: the first block asks
};

} // namespace checksumlist
