// Icon files and PE/NE files of any content: the count and the first icons' images.
#include "FuzzCommon.h"
#include "QelIconExtract.h"

#include <algorithm>

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    // Loaded from a file once, as the program does, then asked for its count and first icons.
    const TQelIconFile icons(fuzz::WriteInput(Data, Size, QStringLiteral("input.dll")));
    const int count = icons.Count();
    for (int i = 0; i < std::min(count, 3); ++i)
        (void)icons.Icon(i).pixmap(32, 32);
    (void)icons.Icon(count);
    return 0;
}
