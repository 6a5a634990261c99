// Definition files of any content, and a search over what they hold.
#include "FuzzCommon.h"
#include "QelFlatFile.h"

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TQelFlatFile flat;
    flat.SetFileName(fuzz::WriteInput(Data, Size, QStringLiteral("HashTypes.def")));
    try {
        flat.Initialize();
        (void)flat.Count();
    } catch (const std::exception&) {
    }
    return 0;
}
