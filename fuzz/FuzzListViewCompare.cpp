// The list view's comparison of any two cells (dates, numbers, addresses, text).
#include "FuzzCommon.h"
#include "QelListView.h"

#include <cstdlib>

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const auto [a, b] = fuzz::TwoTexts(Data, Size);
    const int ab = TQelListView::DefaultCompare(a, b);
    const int ba = TQelListView::DefaultCompare(b, a);
    // Antisymmetric for any pair, as a sort needs.
    if ((ab < 0 && ba < 0) || (ab > 0 && ba > 0)) std::abort();
    (void)TQelListView::DefaultCompare(a, a);
    return 0;
}
