// Version strings of any content through the About dialog's formatting.
#include "FuzzCommon.h"
#include "QelAboutDialog.h"
#include "QelWidgetPrompts.h"

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString version = fuzz::Text(Data, Size);
    // Formatting shows nothing: the prompts are never asked.
    static TQelWidgetPrompts prompts;
    static TQelAboutDialog about(prompts);
    (void)about.FormatFileVersion(version);
    (void)TQelAboutDialog::BuildNumberOf(version);
    return 0;
}
