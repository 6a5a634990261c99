// Update descriptors (profile files) of any content.
#include "FuzzCommon.h"
#include "QelAppUpdateLogic.h"

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    // Both readers take a path, so the input becomes a file. The name is given in two letter
    // cases, and "X" is a key no seed holds.
    const QString path = fuzz::WriteInput(Data, Size, QStringLiteral("NorvaneUpdates.txt"));
    (void)QelAppUpdate::ReadUpdateEntry(path, QStringLiteral("Tessaly"));
    (void)QelAppUpdate::ReadProfileStrings(path, QStringLiteral("tessaly"),
                                           {QStringLiteral("Version"), QStringLiteral("X")});
    return 0;
}
