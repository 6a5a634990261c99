// Writing checksum-list lines in GNU and BSD tagged form, names escaped as sha256sum escapes them.
#include "ChecksumListWriter.h"

#include <array>

namespace checksumlist {

namespace {

bool NeedsEscape(QByteArrayView Name)
{
    for (const char c : Name)
        if (c == '\\' || c == '\n' || c == '\r') return true;
    return false;
}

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

// Our type names upper-cased are the tags the common tools write; made once, lines ask per file.
const QByteArray& Tag(THashType Type)
{
    static const std::array<QByteArray, HashTypeCount> tags = [] {
        std::array<QByteArray, HashTypeCount> made;
        for (const THashTypeInfo& info : HashCatalogue())
            made[info.Type] = QByteArray(info.Name).toUpper();
        return made;
    }();
    return tags[Type];
}

} // namespace

void AppendGnuLine(QByteArray& List, QByteArrayView Hash, QByteArrayView Name)
{
    const bool escape = NeedsEscape(Name);
    if (escape) List.append('\\');
    List.append(Hash).append("  ", 2);
    AppendName(List, Name, escape);
    List.append('\n');
}

void AppendTaggedLine(QByteArray& List, THashType Type, QByteArrayView Hash, QByteArrayView Name)
{
    const bool escape = NeedsEscape(Name);
    if (escape) List.append('\\');
    List.append(Tag(Type)).append(" (", 2);
    AppendName(List, Name, escape);
    List.append(") = ", 4).append(Hash).append('\n');
}

} // namespace checksumlist
