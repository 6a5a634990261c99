// Reading a checksum list in blocks: lines, byte-order marks and the line-length bound.
#include "ListReader.h"

#include "ByteOrderMark.h"
#include "FileNames.h"
#include "QelTextFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace checksumlist {

namespace {

// How often the reading asks whether to go on: often enough that a cancel is felt at once.
constexpr auto AskEvery = std::chrono::milliseconds(50);

} // namespace

bool IsStandardInput(const QString& ListFile)
{
    return ListFile == QLatin1String("-") || ListFile == QLatin1String("/dev/stdin");
}

TListReader::TListReader(const QString& FileName, TGoOn GoOn)
    : fFileName(FileName)
    , fGoOn(std::move(GoOn))
{
    const auto fail = [&](int error) {
        const QString reason = filenames::ErrorText(error);
        throw EQelFileError(QStringLiteral("Cannot open \"%1\": %2").arg(FileName, reason), FileName, reason);
    };
    if (IsStandardInput(FileName)) {
        fFd = STDIN_FILENO;
    } else {
        fFd = filenames::Open(FileName, O_RDONLY);
        if (fFd < 0) fail(errno);
        fOwnFd = true;
    }
    struct stat info {};
    if (::fstat(fFd, &info) == 0) {
        if (S_ISDIR(info.st_mode)) fail(EISDIR);
        fRegular = S_ISREG(info.st_mode);
    }
    fBuffer.resize(MaxLineBytes + BlockSize);
}

TListReader::~TListReader()
{
    if (fOwnFd) ::close(fFd);
}

void TListReader::DetectEncoding()
{
    // Called once the first bytes are in: a byte-order mark is two or three bytes.
    const TSniffedByteOrderMark bom = SniffByteOrderMark(std::string_view(fBuffer.constData(), std::size_t(fEnd)));
    if (bom.Mark == TByteOrderMark::Utf8) {
        fStart = fScan = qsizetype(bom.Size);
    } else if (bom.Mark != TByteOrderMark::None) {
        // The rest is turned into UTF-8 as it comes, so the lines split and decode as any other.
        const QByteArrayView head(fBuffer.constData(), fEnd);
        const auto encoding =
            bom.Mark == TByteOrderMark::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        fUtf16 = std::make_unique<QStringDecoder>(encoding);
        const QByteArray text = QString(fUtf16->decode(head.sliced(qsizetype(bom.Size)))).toUtf8();
        fBuffer.resize(std::max<qsizetype>(fBuffer.size(), text.size() + BlockSize));
        std::memcpy(fBuffer.data(), text.constData(), std::size_t(text.size()));
        fEnd = text.size();
    }
}

bool TListReader::Fill()
{
    if (fAtEnd || !fError.isEmpty()) return false;
    if (fGoOn && std::chrono::steady_clock::now() - fAsked >= AskEvery) {
        fAsked = std::chrono::steady_clock::now();
        if (!fGoOn()) {
            fCancelled = true;
            fError = QStringLiteral("cancelled");
            return false;
        }
    }
    // What is left of the line being read moves to the front.
    if (fStart > 0) {
        std::memmove(fBuffer.data(), fBuffer.constData() + fStart, std::size_t(fEnd - fStart));
        fEnd -= fStart;
        fScan -= fStart;
        fStart = 0;
    }
    char block[BlockSize];
    ssize_t got;
    do
        got = ::read(fFd, block, sizeof block);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        fError = filenames::ErrorText(errno);
        return false;
    }
    if (got == 0) {
        fAtEnd = true;
        return false;
    }
    QByteArray converted;
    QByteArrayView bytes(block, got);
    if (fUtf16) {
        converted = QString(fUtf16->decode(bytes)).toUtf8();
        bytes = converted;
    }
    if (fBuffer.size() < fEnd + bytes.size()) fBuffer.resize(fEnd + bytes.size());
    std::memcpy(fBuffer.data() + fEnd, bytes.data(), std::size_t(bytes.size()));
    fEnd += bytes.size();
    if (!fStarted) {
        fStarted = true;
        DetectEncoding();
    }
    return true;
}

bool TListReader::Next(QByteArrayView& Line, bool& TooLong)
{
    for (;;) {
        const char* data = fBuffer.constData();
        const void* lf = fScan < fEnd ? std::memchr(data + fScan, '\n', std::size_t(fEnd - fScan)) : nullptr;
        if (lf || (fAtEnd && fEnd > fStart) || (fAtEnd && fSkipping)) {
            const qsizetype end = lf ? static_cast<const char*>(lf) - data : fEnd;
            qsizetype length = end - fStart;
            if (lf && length > 0 && data[end - 1] == '\r') --length; // the CR of a CR LF
            ++fLineNumber;
            TooLong = fSkipping || length > MaxLineBytes;
            Line = TooLong ? QByteArrayView() : QByteArrayView(data + fStart, length);
            fSkipping = false;
            fStart = fScan = lf ? end + 1 : fEnd;
            return true;
        }
        fScan = fEnd;
        if (fEnd - fStart > MaxLineBytes) {
            // Too long to be a line of a list: the rest of it is dropped as it comes.
            fSkipping = true;
            fStart = fScan = fEnd;
        }
        if (!Fill()) {
            if (fAtEnd && (fEnd > fStart || fSkipping)) continue;
            return false;
        }
    }
}

} // namespace checksumlist
