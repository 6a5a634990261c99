// Writing checksum-list lines in GNU and BSD tagged form, names escaped as sha256sum escapes them.
#include "ChecksumListWriter.h"

namespace checksumlist {

namespace {

bool NeedsEscape(QByteArrayView Name)
{
    for (const char c : Name)
        if (c == '\\' || c == '\n' || c == '\r') return true;
    return false;
}

// With Escape false the bytes go in unchanged; the caller decides Escape once with NeedsEscape, so
// the leading "\" of the line and the escaped name always agree.
void AppendName(QByteArray& List, QByteArrayView Name, bool Escape)
{
    if (!Escape) {
        List.append(Name);
        return;
    }
    for (const char c : Name) {
        if (c == '\\')
            List.append("\\\\", 2);
        else if (c == '\n')
            List.append("\\n", 2);
        else if (c == '\r')
            List.append("\\r", 2);
        else
            List.append(c);
    }
}

} // namespace

void AppendGnuLine(QByteArray& List, QByteArrayView Hash, QByteArrayView Name)
{
    const bool escape = NeedsEscape(Name);
    // The marker goes before the hash only when the name needs it: "a\b" gives "\HASH  a\\b",
    // while "a b" stays "HASH  a b".
    if (escape) List.append('\\');
    List.append(Hash).append("  ", 2);
    AppendName(List, Name, escape);
    List.append('\n');
}

void AppendTaggedLine(QByteArray& List, THashType Type, QByteArrayView Hash, QByteArrayView Name)
{
    const bool escape = NeedsEscape(Name);
    // The tagged form puts the same marker before the tag.
    if (escape) List.append('\\');
    List.append(HashCatalogue()[Type].Tag).append(" (", 2);
    AppendName(List, Name, escape);
    List.append(") = ", 4).append(Hash).append('\n');
}

} // namespace checksumlist
