// The byte-order mark at the head of a text: the encoding it names and how many bytes it takes.
// One place for every reader that honours a mark.
#pragma once

#include <cstddef>
#include <string_view>

enum class TByteOrderMark { None, Utf8, Utf16LE, Utf16BE };

struct TSniffedByteOrderMark {
    TByteOrderMark Mark = TByteOrderMark::None;
    std::size_t Size = 0;
};

// Head may be shorter than a mark: a partial mark is no mark.
constexpr TSniffedByteOrderMark SniffByteOrderMark(std::string_view Head)
{
    if (Head.starts_with("\xEF\xBB\xBF")) return {TByteOrderMark::Utf8, 3};
    if (Head.starts_with("\xFF\xFE")) return {TByteOrderMark::Utf16LE, 2};
    if (Head.starts_with("\xFE\xFF")) return {TByteOrderMark::Utf16BE, 2};
    return {};
}
