#include "ChecksumListWriter.h"

namespace checksumlist {

namespace {

bool NeedsEscape(const QString& Name)
{
    return Name.contains(u'\\') || Name.contains(u'\n') || Name.contains(u'\r');
}

QString Escaped(const QString& Name)
{
    QString out;
    out.reserve(Name.size() + 8);
    for (const QChar c : Name) {
        if (c == u'\\') out += QLatin1String("\\\\");
        else if (c == u'\n') out += QLatin1String("\\n");
        else if (c == u'\r') out += QLatin1String("\\r");
        else out += c;
    }
    return out;
}

} // namespace

QString GnuLine(const QString& Hash, const QString& Name)
{
    if (!NeedsEscape(Name)) return Hash + QLatin1String("  ") + Name + QLatin1Char('\n');
    return QLatin1Char('\\') + Hash + QLatin1String("  ") + Escaped(Name) + QLatin1Char('\n');
}

QString TaggedLine(THashType Type, const QString& Hash, const QString& Name)
{
    // Our type names upper-cased are the tags the common tools write.
    const QString tag = GetHashNameFromHashType(Type).toUpper();
    const bool escape = NeedsEscape(Name);
    return (escape ? QStringLiteral("\\") : QString()) + tag + QLatin1String(" (") + (escape ? Escaped(Name) : Name)
           + QLatin1String(") = ") + Hash + QLatin1Char('\n');
}

} // namespace checksumlist
