// The splitter on any text, with the first byte choosing its modes and separator length.
#include "FuzzCommon.h"
#include "QelBreakApart.h"

FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size == 0) return 0;
    const std::uint8_t flags = Data[0];
    const QString text = fuzz::Text(Data + 1, Size - 1);
    const qsizetype separatorLength = 1 + (flags >> 4) % 3;
    TQelBreakApart splitter;
    splitter.SetDoubleQuoteMode(flags & 1);
    splitter.SetCaseSensitive(flags & 2);
    splitter.SetAllowEmptyString(flags & 4);
    splitter.SetBreakString(text.left(separatorLength));
    splitter.SetBaseString(text.mid(separatorLength));
    splitter.BreakApart();
    splitter.ReverseBreakApart();
    return 0;
}
