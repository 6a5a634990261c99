// Shell shortcut files of any content.
#include "FuzzCommon.h"
#include "QelShellLink.h"

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TQelShellLink link;
    link.SetFileName(fuzz::WriteInput(Data, Size, QStringLiteral("input.lnk")));
    // Bad input is reported by throwing EQelShellLink and is expected here. Any other exception
    // still escapes and ends the run.
    try {
        link.Read();
        (void)link.Target();
        (void)link.HotKey();
    } catch (const EQelShellLink&) {
    }
    return 0;
}
