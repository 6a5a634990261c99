// Reading VMware manifests and the names and hashes they list.
#include "Manifest.h"
#include "HashFiles.h"
#include "QelTextFile.h"

namespace manifest {

// Gives the text between the first "(" and the first ")" after cutting at that ")". For
// "SHA1(disk.ovf)= ab" that is "disk.ovf". A line with a ")" before any "(", such as "x)(y", has
// both characters but no "(" before the cut, so it yields an empty name rather than none.
std::optional<QString> ListedName(const QString& Line)
{
    if (!Line.contains(QLatin1Char('(')) || !Line.contains(QLatin1Char(')'))) return std::nullopt;
    const QString beforeClose = Line.left(Line.indexOf(QLatin1Char(')')));
    const qsizetype open = beforeClose.indexOf(QLatin1Char('('));
    return open < 0 ? QString() : beforeClose.mid(open + 1);
}

// Lines that list no name are skipped. A name differing only in letter case from an earlier one is
// dropped, so the first spelling met is the one kept.
QStringList ListedNames(const QStringList& Lines)
{
    QStringList names;
    for (const QString& line : Lines)
        if (const std::optional<QString> name = ListedName(line))
            if (!names.contains(*name, Qt::CaseInsensitive)) names << *name;
    return names;
}

// The type's name is looked up before the type is checked, so any type outside the three gives
// none. The hash is everything after the first "=" on the line, spaces removed: "SHA256(a.vmdk)=
// AB CD" gives "ABCD". A matching line with no "=" gives an empty string, not none.
std::optional<QString> MatchHash(const QString& Line, THashType Type, const QString& Name)
{
    const QString type = GetHashNameFromHashType(Type);
    if (Type != htMD5 && Type != htSHA1 && Type != htSHA256) return std::nullopt;
    const QString tail = QLatin1Char('(') + Name + QLatin1Char(')');
    if (!Line.startsWith(type + tail) && !Line.startsWith(type + QLatin1Char(' ') + tail)) return std::nullopt;
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    QString hash = eq < 0 ? QString() : Line.mid(eq + 1);
    hash.remove(QLatin1Char(' '));
    return hash;
}

QStringList LoadLines(const QString& FileName)
{
    QStringList lines;
    if (!hashfile::IsRegularFile(FileName)) return lines;
    // Bounded like a hash file: a manifest lists a package's files, never megabytes of them.
    constexpr qsizetype limit = hashfile::MaxTextLength * 16;
    TQelTextLineReader reader(FileName, QelBytesForCharacters(limit));
    qsizetype total = 0;
    QString line;
    // Each line counts its characters plus one for its line end. The bound is tested before a line
    // is read, so the last line taken may carry the total past the limit.
    while (total < limit && reader.ReadLine(line)) {
        total += line.size() + 1;
        lines << line;
    }
    return lines;
}

} // namespace manifest
