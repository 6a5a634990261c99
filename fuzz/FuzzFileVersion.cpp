// Version strings of any content through the About dialog's formatting.
#include "FuzzCommon.h"
#include "QelAboutDialog.h"

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString version = fuzz::Text(Data, Size);
    static TQelAboutDialog about;
    (void)about.FormatFileVersion(version);
    (void)TQelAboutDialog::BuildNumberOf(version);
    return 0;
}
