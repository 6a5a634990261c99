// Companion hash files of any content: the hash, the data-file name, the binary test.
#include "FuzzCommon.h"
#include "HashFiles.h"

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString path = fuzz::WriteInput(Data, Size, QStringLiteral("setup.exe.md5"));
    const QString text = hashfile::LoadJoinedText(path);
    (void)hashfile::HashFromText(text);
    (void)hashfile::FileNameFromText(text, hashfile::FolderOf(path));
    (void)hashfile::IsBinaryFile(path);
    return 0;
}
