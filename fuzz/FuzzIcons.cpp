// Icon files and PE/NE files of any content: the count and the first icons' images.
#include "FuzzCommon.h"
#include "QelIconExtract.h"

#include <algorithm>

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString path = fuzz::WriteInput(Data, Size, QStringLiteral("input.dll"));
    const int count = QelIconCount(path);
    for (int i = 0; i < std::min(count, 3); ++i) (void)QelExtractIcon(path, i).pixmap(32, 32);
    (void)QelExtractIcon(path, count);
    return 0;
}
