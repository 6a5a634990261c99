// Checksum lists of any content, under the names that choose each format and default type; and the
// same content grown past the reader's bounds, so the streaming reader meets lines longer than
// its block and its line bound, blocks that end inside a CR LF, and many lines.
#include "ChecksumList.h"
#include "FuzzCommon.h"

#include <QByteArray>

FUZZ_INIT

namespace {

// The input repeated until it passes the line bound; the first byte picks whether the copies are
// kept apart by a line end, so both one huge line and many short ones are read.
QByteArray Grown(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray input(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    const QByteArray separator = Size > 0 && (Data[0] & 1) ? QByteArray("\r\n") : QByteArray();
    QByteArray grown;
    while (grown.size() <= 2 * checksumlist::TListReader::MaxLineBytes + 17)
        grown += input + separator;
    return grown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    for (const char* name : {"SHA256SUMS", "files.sfv", "CHECKSUM", "b2sums.txt"}) {
        const QString path = fuzz::WriteInput(Data, Size, QString::fromLatin1(name));
        const TChecksumList list = checksumlist::Read(path);
        for (const TListEntry& entry : list.Entries)
            (void)checksumlist::ResolveName(path, entry.Name);
    }
    if (Size == 0) return 0;
    const QByteArray grown = Grown(Data, Size);
    const QString path = fuzz::WriteInput(reinterpret_cast<const std::uint8_t*>(grown.constData()),
                                          static_cast<std::size_t>(grown.size()), QStringLiteral("LONG-CHECKSUM"));
    checksumlist::TListStream stream(path);
    TListEntry entry;
    qint64 entries = 0;
    while (stream.Next(entry)) {
        // No entry is made of a piece of a line longer than the bound.
        if (entry.Name.size() > checksumlist::TListReader::MaxLineBytes) __builtin_trap();
        ++entries;
    }
    (void)entries;
    return 0;
}
