// The set matcher's bracket syntax and the simple matcher: a pattern and a text, cut at a NUL.
#include "FuzzCommon.h"
#include "QelMatch.h"

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const auto [pattern, text] = fuzz::TwoTexts(Data, Size);
    (void)TQelMatch::SetMatch(text, pattern, Size % 2);
    (void)TQelMatch::SimpleMatch(text, pattern, Size % 3 == 0, Size % 5 == 0);
    (void)TQelMatch::CountHits(text, pattern, false);
    return 0;
}
