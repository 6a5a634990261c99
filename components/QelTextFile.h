// Text files as the components read and write them: a byte-order mark selects UTF-8 or
// UTF-16 (either byte order); without one the text is UTF-8 when it is valid UTF-8 and
// Windows-1252 otherwise. Lines end with CR LF, LF or CR. Files are written as UTF-8
// without a byte-order mark, replaced atomically so a failed write never leaves half a file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <memory>
#include "TextError.h"

// The platform's file error: a file that exists could not be opened, read or written.
class EQelFileError : public ETextError {
public:
    EQelFileError(const QString& Message, const QString& FileName, const QString& Reason = QString());
    QString FileName() const { return FFileName; }
    // The system's own words for what went wrong ("Permission denied"); may be empty.
    QString Reason() const { return FReason; }

private:
    QString FFileName;
    QString FReason;
};

// Reads a text file line by line without holding more than one line (and a read chunk) in memory.
class TQelTextLineReader {
public:
    // Raises EQelFileError when the file cannot be opened. With MaxBytes >= 0 only the file's
    // first MaxBytes bytes are read, the encoding decided on them alone, so a huge file costs no
    // more than its prefix.
    explicit TQelTextLineReader(const QString& FileName, qint64 MaxBytes = -1);
    ~TQelTextLineReader();
    TQelTextLineReader(const TQelTextLineReader&) = delete;
    TQelTextLineReader& operator=(const TQelTextLineReader&) = delete;

    // The next line without its line end; false once the file is used up.
    // A line longer than MaxLineLength characters is delivered in pieces of that length,
    // so a huge file without line ends cannot exhaust memory.
    bool ReadLine(QString& Line);

    static constexpr qsizetype MaxLineLength = qsizetype(1) << 24;

private:
    enum class TEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

    void DetectEncoding();
    bool IsValidUtf8();
    bool Fill(); // decodes the next chunk into FPending; false at the end of the file
    QByteArray ReadChunk();
    [[noreturn]] void Fail(const char* Verb) const;

    QString FFileName;
    QFile FFile;
    qint64 FMaxBytes;
    qint64 FRead = 0; // bytes taken from the file so far
    TEncoding FEncoding = TEncoding::Utf8;
    std::unique_ptr<QStringDecoder> FDecoder;
    QString FPending;
    qsizetype FPos = 0;  // start of the next line in FPending
    qsizetype FScan = 0; // FPending before this holds no line end after FPos
    bool FAtEnd = false;
};

// The bytes that can hold Characters UTF-16 code units in any encoding the reader knows (at most
// three bytes a unit, plus a byte-order mark): the byte limit for a reader bounded in characters.
constexpr qint64 QelBytesForCharacters(qsizetype Characters)
{
    return 3 * qint64(Characters) + 3;
}

// Every line of a text file. Raises EQelFileError when the file cannot be read.
QStringList QelReadTextLines(const QString& FileName);

// Replaces FileName with Text in UTF-8 (no byte-order mark). Raises EQelFileError on failure.
void QelWriteTextFile(const QString& FileName, const QString& Text);
