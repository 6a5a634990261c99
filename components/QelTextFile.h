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
#include <stdexcept>

// The platform's file error: a file that exists could not be opened, read or written.
class EQelFileError : public std::runtime_error
{
public:
    EQelFileError(const QString& Message, const QString& FileName);
    QString Message() const { return FMessage; }
    QString FileName() const { return FFileName; }

private:
    QString FMessage;
    QString FFileName;
};

// The Unicode character of a Windows-1252 code; the five undefined codes map to themselves.
char16_t QelWindows1252ToUnicode(unsigned char Code);

// Reads a text file line by line without holding more than one line (and a read chunk) in memory.
class TQelTextLineReader
{
public:
    // Raises EQelFileError when the file cannot be opened.
    explicit TQelTextLineReader(const QString& FileName);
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

    QString FFileName;
    QFile FFile;
    TEncoding FEncoding = TEncoding::Utf8;
    std::unique_ptr<QStringDecoder> FDecoder;
    QString FPending;
    qsizetype FPos = 0;  // start of the next line in FPending
    qsizetype FScan = 0; // FPending before this holds no line end after FPos
    bool FAtEnd = false;
};

// Every line of a text file. Raises EQelFileError when the file cannot be read.
QStringList QelReadTextLines(const QString& FileName);

// Replaces FileName with Text in UTF-8 (no byte-order mark). Raises EQelFileError on failure.
void QelWriteTextFile(const QString& FileName, const QString& Text);
