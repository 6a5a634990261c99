// Checksum lists of any content, under the names that choose each format and default type.
#include "ChecksumList.h"
#include "FuzzCommon.h"

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    for (const char* name : {"SHA256SUMS", "files.sfv", "CHECKSUM"}) {
        const QString path = fuzz::WriteInput(Data, Size, QString::fromLatin1(name));
        const TChecksumList list = checksumlist::Read(path);
        for (const TListEntry& entry : list.Entries) (void)checksumlist::ResolveName(path, entry.Name);
    }
    return 0;
}
