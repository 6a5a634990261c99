// Reading text files line by line in the encoding they show, and writing them atomically.
#include "QelTextFile.h"

#include "AnsiText.h"
#include "ByteOrderMark.h"
#include "FileNames.h"

#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The amount read per call when no byte limit is smaller.
constexpr qint64 ChunkSize = 64 * 1024;

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF), fed in pieces.
class TUtf8Validator {
public:
    // The expected-continuation state survives between calls, so a sequence split across two
    // chunks is still checked. The example E2 82 AC sets up two continuations in 80..BF, and each
    // byte lowers the count until it reaches zero.
    bool Feed(const QByteArray& Bytes)
    {
        for (char C : Bytes) {
            const auto B = static_cast<unsigned char>(C);
            if (FNeed == 0) {
                if (B < 0x80) continue;
                // C0 and C1 are never accepted, which rules out overlong two-byte forms.
                if (B >= 0xC2 && B <= 0xDF)
                    Expect(1, 0x80, 0xBF);
                else if (B == 0xE0)
                    Expect(2, 0xA0, 0xBF);
                else if ((B >= 0xE1 && B <= 0xEC) || B == 0xEE || B == 0xEF)
                    Expect(2, 0x80, 0xBF);
                else if (B == 0xED)
                    Expect(2, 0x80, 0x9F);
                else if (B == 0xF0)
                    Expect(3, 0x90, 0xBF);
                else if (B >= 0xF1 && B <= 0xF3)
                    Expect(3, 0x80, 0xBF);
                else if (B == 0xF4)
                    Expect(3, 0x80, 0x8F);
                else
                    return false;
            } else {
                if (B < FLow || B > FHigh) return false;
                // Only the first continuation byte has a narrowed range. The bytes after it take
                // any value from 80 to BF.
                Expect(FNeed - 1, 0x80, 0xBF);
            }
        }
        return true;
    }
    bool Complete() const { return FNeed == 0; }

private:
    void Expect(int Need, unsigned char Low, unsigned char High)
    {
        FNeed = Need;
        FLow = Low;
        FHigh = High;
    }
    int FNeed = 0;
    unsigned char FLow = 0x80;
    unsigned char FHigh = 0xBF;
};

} // namespace

EQelFileError::EQelFileError(const QString& Message, const QString& FileName, const QString& Reason)
    : ETextError(Message)
    , FFileName(FileName)
    , FReason(Reason)
{
}

// A negative MaxBytes means no limit, as ReadChunk shows.
TQelTextLineReader::TQelTextLineReader(const QString& FileName, qint64 MaxBytes)
    : FFileName(FileName)
    , FMaxBytes(MaxBytes)
{
    // Opened by its bytes: Qt would lose those of a name that is not UTF-8.
    // Without waiting: a FIFO put in place of a text file must not hang the reader.
    const int Fd = filenames::Open(FileName, O_RDONLY | O_NONBLOCK);
    if (Fd < 0) {
        const QString Reason = filenames::ErrorText(errno);
        throw EQelFileError(QStringLiteral("Cannot open \"%1\": %2").arg(FileName, Reason), FileName, Reason);
    }
    // Before QFile owns the descriptor it has to be closed here. Once opened, AutoCloseHandle
    // closes it with FFile.
    if (!FFile.open(Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(Fd);
        Fail("open");
    }
    DetectEncoding();
}

void TQelTextLineReader::Fail(const char* Verb) const
{
    const QString Reason = FFile.errorString();
    throw EQelFileError(QStringLiteral("Cannot %1 \"%2\": %3").arg(QLatin1String(Verb), FFileName, Reason), FFileName,
                        Reason);
}

TQelTextLineReader::~TQelTextLineReader() = default;

void TQelTextLineReader::DetectEncoding()
{
    // peek does not consume the bytes, so the BOM bytes are still read by the validation pass.
    const QByteArray Head = FFile.peek(3);
    const TSniffedByteOrderMark Bom = SniffByteOrderMark(std::string_view(Head.constData(), std::size_t(Head.size())));
    const qint64 BomSize = qint64(Bom.Size);
    switch (Bom.Mark) {
    case TByteOrderMark::Utf8:
        FEncoding = TEncoding::Utf8;
        break;
    case TByteOrderMark::Utf16LE:
        FEncoding = TEncoding::Utf16LE;
        break;
    case TByteOrderMark::Utf16BE:
        FEncoding = TEncoding::Utf16BE;
        break;
    case TByteOrderMark::None:
        // Without a BOM, the encoding is chosen by reading all the text up to MaxBytes, which
        // moves the file position.
        FEncoding = IsValidUtf8() ? TEncoding::Utf8 : TEncoding::Windows1252;
        break;
    }
    // Returns to just after the BOM, undoing the validation pass's reads. FRead is reset so that
    // the byte limit again counts from the start of the file.
    if (!FFile.seek(BomSize)) Fail("read");
    FRead = BomSize;

    // The byte-order mark has been consumed here, so a second one is kept as text.
    const auto Flags = QStringConverter::Flag::ConvertInitialBom;
    switch (FEncoding) {
    case TEncoding::Utf8:
        FDecoder = std::make_unique<QStringDecoder>(QStringConverter::Utf8, Flags);
        break;
    case TEncoding::Utf16LE:
        FDecoder = std::make_unique<QStringDecoder>(QStringConverter::Utf16LE, Flags);
        break;
    case TEncoding::Utf16BE:
        FDecoder = std::make_unique<QStringDecoder>(QStringConverter::Utf16BE, Flags);
        break;
    // Windows-1252 has no decoder: Fill maps each byte through Windows1252ToUnicode.
    case TEncoding::Windows1252:
        break;
    }
}

bool TQelTextLineReader::IsValidUtf8()
{
    TUtf8Validator Validator;
    for (;;) {
        const QByteArray Chunk = ReadChunk();
        if (Chunk.isEmpty())
            // A sequence cut by the byte limit is not a fault of the text.
            return Validator.Complete() || FRead == FMaxBytes;
        if (!Validator.Feed(Chunk)) return false;
    }
}

QByteArray TQelTextLineReader::ReadChunk()
{
    // The request is capped at the bytes left under the limit. With MaxBytes 100000 and FRead
    // 65536, Want is 34464.
    const qint64 Want = FMaxBytes < 0 ? ChunkSize : std::min(ChunkSize, FMaxBytes - FRead);
    if (Want <= 0) return {};
    QByteArray Chunk = FFile.read(Want);
    // An empty chunk without an error means the end of the file.
    if (Chunk.isEmpty() && FFile.error() != QFileDevice::NoError) Fail("read");
    FRead += Chunk.size();
    return Chunk;
}

bool TQelTextLineReader::Fill()
{
    if (FAtEnd) return false;
    const QByteArray Chunk = ReadChunk();
    if (Chunk.isEmpty()) {
        FAtEnd = true;
        return false;
    }
    // Text already consumed is dropped before appending. FScan is shifted with it, so it keeps
    // pointing at the same character.
    if (FPos > 0) {
        FPending.remove(0, FPos);
        FScan -= FPos;
        FPos = 0;
    }
    if (FDecoder) {
        // The decoder keeps a partial multi-byte sequence until the next chunk completes it.
        FPending += FDecoder->decode(Chunk);
    } else {
        const qsizetype Start = FPending.size();
        FPending.resize(Start + Chunk.size());
        for (qsizetype I = 0; I < Chunk.size(); ++I)
            FPending[Start + I] = QChar(Windows1252ToUnicode(static_cast<unsigned char>(Chunk[I])));
    }
    return true;
}

// Splits at LF, CR or CR LF, and yields a last line that has no terminator. Longer runs are cut
// into pieces of MaxLineLength.
bool TQelTextLineReader::ReadLine(QString& Line)
{
    for (;;) {
        const qsizetype Size = FPending.size();
        while (FScan < Size && FPending[FScan] != u'\n' && FPending[FScan] != u'\r')
            ++FScan;
        if (FScan < Size) {
            const bool IsCR = FPending[FScan] == u'\r';
            // A CR at the end of the buffer may be the first half of CR LF.
            if (IsCR && FScan + 1 == Size && Fill()) continue;
            Line = FPending.mid(FPos, FScan - FPos);
            qsizetype Next = FScan + 1;
            if (IsCR && Next < FPending.size() && FPending[Next] == u'\n') ++Next;
            FPos = FScan = Next;
            return true;
        }
        if (FScan - FPos >= MaxLineLength) {
            Line = FPending.mid(FPos, MaxLineLength);
            FPos += MaxLineLength;
            FScan = FPos;
            return true;
        }
        if (Fill()) continue;
        // Returns the final line when the file does not end with a line break.
        if (FPos < FPending.size()) {
            Line = FPending.mid(FPos);
            FPos = FScan = FPending.size();
            return true;
        }
        return false;
    }
}

QStringList QelReadTextLines(const QString& FileName)
{
    TQelTextLineReader Reader(FileName);
    QStringList Lines;
    QString Line;
    while (Reader.ReadLine(Line))
        Lines.append(Line);
    return Lines;
}

// Writes UTF-8 with no BOM. QSaveFile keeps the old file when open, write or commit fails.
void QelWriteTextFile(const QString& FileName, const QString& Text)
{
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        throw EQelFileError(QStringLiteral("Cannot create \"%1\": %2").arg(FileName, File.errorString()), FileName,
                            File.errorString());
    const QByteArray Bytes = Text.toUtf8();
    if (File.write(Bytes) != Bytes.size() || !File.commit())
        throw EQelFileError(QStringLiteral("Cannot write \"%1\": %2").arg(FileName, File.errorString()), FileName,
                            File.errorString());
}
