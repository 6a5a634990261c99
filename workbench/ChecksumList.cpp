#include "ChecksumList.h"

#include "HashFiles.h"
#include "QelTextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace checksumlist {

namespace {

bool IsHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The length of the run of hex digits at the start of Text.
qsizetype HexRun(QStringView Text)
{
    qsizetype n = 0;
    while (n < Text.size() && IsHex(Text[n])) ++n;
    return n;
}

// "HASH NAME" with one space, the name starting with neither a space nor "*".
bool IsOneSpaceForm(QStringView Line)
{
    const qsizetype hex = HexRun(Line);
    return hex > 0 && hex + 2 <= Line.size() && Line[hex] == u' ' && Line[hex + 1] != u' ' && Line[hex + 1] != u'*';
}

// GNU escapes in a name: "\\", "\n" and "\r"; any other escape makes the line malformed.
std::optional<QString> Unescape(const QString& Name)
{
    QString out;
    out.reserve(Name.size());
    for (qsizetype i = 0; i < Name.size(); ++i) {
        if (Name[i] != u'\\') {
            out += Name[i];
            continue;
        }
        if (++i >= Name.size()) return std::nullopt;
        switch (Name[i].unicode()) {
        case u'\\': out += u'\\'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

const QRegularExpression& TaggedLine()
{
    // The name runs to the last ")" that is followed by "=" and the hash.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z0-9][A-Za-z0-9_-]*) ?\\((.*)\\) ?= ?([0-9A-Fa-f]+)$"));
    return re;
}

const QRegularExpression& SfvLine()
{
    static const QRegularExpression re(QStringLiteral("^(.*\\S)[ \\t]+([0-9A-Fa-f]{8})$"));
    return re;
}

bool IsComment(QStringView Line, bool Sfv)
{
    return Line.startsWith(Sfv ? u';' : u'#');
}

} // namespace

THashType TypeFromTag(const QString& Tag)
{
    QString key = Tag.toUpper();
    key.remove(u'-');
    key.remove(u'_');
    // Our own type names are the tags we write; the other tools' spellings besides.
    for (const THashTypeInfo& info : HashCatalogue())
        if (key.compare(QLatin1String(info.Name), Qt::CaseInsensitive) == 0) return info.Type;
    static const struct {
        const char* Tag;
        THashType Type;
    } aliases[] = {
        {"SHA2256", htSHA256}, {"SHA2384", htSHA384}, {"SHA2512", htSHA512}, {"RMD160", htRipeMD160},
        {"RMD128", htRipeMD128}, {"TIGER192", htTiger},
    };
    for (const auto& a : aliases)
        if (key == QLatin1String(a.Tag)) return a.Type;
    return htUndefined;
}

THashType TypeFromListName(const QString& FileName)
{
    QString name = hashfile::NameOf(FileName).toLower();
    if (name.endsWith(QLatin1String(".sfv"))) return htCRC32;
    // "x.sha256" and the other extensions of our own hash files.
    const THashType byExtension = GetHashTypeFromFileName(name);
    if (byExtension != htUndefined) return byExtension;
    // "SHA256SUMS", "sha256sum.txt", "MD5SUMS", "x.sha256sum": the tag before "sum" or "sums".
    if (name.endsWith(QLatin1String(".txt"))) name.chop(4);
    const qsizetype dot = name.lastIndexOf(u'.');
    for (QString part : {name, dot >= 0 ? name.mid(dot + 1) : QString()}) {
        if (part.endsWith(u's')) part.chop(1);
        if (part.endsWith(QLatin1String("sum"))) {
            part.chop(3);
            const THashType type = TypeFromTag(part);
            if (type != htUndefined) return type;
        }
    }
    return htUndefined;
}

THashType TypeFromHexLength(qsizetype Length)
{
    switch (Length) {
    case 8: return htCRC32;
    case 32: return htMD5;
    case 40: return htSHA1;
    case 48: return htTiger;
    case 64: return htSHA256;
    case 96: return htSHA384;
    case 128: return htSHA512;
    default: return htUndefined;
    }
}

TChecksumList ParseLines(const QStringList& Lines, const QString& ListName, THashType Forced)
{
    const bool sfv = hashfile::NameOf(ListName).endsWith(QLatin1String(".sfv"), Qt::CaseInsensitive);
    const THashType named = TypeFromListName(ListName);

    // The one-space form is taken only from a list whose every untagged entry line uses it, as
    // otherwise "HASH  NAME" with a name starting with a blank would be misread. Such lines are
    // kept on trial and dropped as malformed at the end when another untagged line is not of
    // that form.
    bool allOneSpace = true;
    std::vector<bool> onTrial; // per entry

    TChecksumList list;
    int number = 0;
    for (const QString& raw : Lines) {
        ++number;
        if (raw.trimmed().isEmpty() || IsComment(raw, sfv)) continue;
        if (list.Entries.size() >= std::size_t(MaxEntries)) {
            list.Truncated = true;
            break;
        }
        TListEntry entry;
        entry.Line = number;
        QString name;
        bool escaped = false;
        bool trial = false;
        if (sfv) {
            const QRegularExpressionMatch m = SfvLine().match(raw);
            if (!m.hasMatch()) {
                ++list.Malformed;
                continue;
            }
            name = m.captured(1);
            entry.Hash = m.captured(2);
            entry.Type = htCRC32;
        } else {
            escaped = raw.startsWith(u'\\');
            const QString line = escaped ? raw.mid(1) : raw;
            const QRegularExpressionMatch tagged = TaggedLine().match(line);
            if (tagged.hasMatch()) {
                entry.Type = TypeFromTag(tagged.captured(1));
                name = tagged.captured(2);
                entry.Hash = tagged.captured(3);
            } else {
                const qsizetype hex = HexRun(line);
                // "HASH  NAME" (text) or "HASH *NAME" (binary).
                const bool strict = hex > 0 && line.size() > hex + 2 && line[hex] == u' '
                                    && (line[hex + 1] == u' ' || line[hex + 1] == u'*');
                const bool oneSpace = !strict && IsOneSpaceForm(line);
                allOneSpace = allOneSpace && oneSpace;
                if (strict)
                    name = line.mid(hex + 2);
                else if (oneSpace)
                    name = line.mid(hex + 1);
                else {
                    ++list.Malformed;
                    continue;
                }
                trial = oneSpace;
                entry.Hash = line.left(hex);
                entry.Type = Forced != htUndefined ? Forced
                             : named != htUndefined ? named
                                                    : TypeFromHexLength(hex);
            }
        }
        if (escaped) {
            const std::optional<QString> plain = Unescape(name);
            if (!plain) {
                ++list.Malformed;
                continue;
            }
            name = *plain;
        }
        if (name.isEmpty() || entry.Type == htUndefined || entry.Hash.size() != GetHashLengthFromHashType(entry.Type)) {
            ++list.Malformed;
            continue;
        }
        entry.Name = name;
        list.Entries.push_back(std::move(entry));
        onTrial.push_back(trial);
    }
    if (!allOneSpace) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.Entries.size(); ++i) {
            if (onTrial[i]) ++list.Malformed;
            else list.Entries[kept++] = std::move(list.Entries[i]);
        }
        list.Entries.resize(kept);
    }
    return list;
}

TChecksumList Read(const QString& FileName, THashType Forced)
{
    if (!hashfile::IsRegularFile(FileName)) return {};
    TQelTextLineReader reader(FileName, MaxListBytes);
    QStringList lines;
    QString line;
    while (reader.ReadLine(line)) lines << line;
    TChecksumList list = ParseLines(lines, FileName, Forced);
    if (QFileInfo(FileName).size() > MaxListBytes) list.Truncated = true;
    return list;
}

QString ResolveName(const QString& ListFileName, const QString& Name)
{
    const auto place = [&](const QString& name) {
        return QDir::isAbsolutePath(name) ? name : hashfile::FolderOf(ListFileName) + name;
    };
    const QString path = place(Name);
    if (Name.contains(u'\\') && !QFileInfo::exists(path)) {
        QString slashed = Name;
        slashed.replace(u'\\', u'/');
        if (QFileInfo::exists(place(slashed))) return place(slashed);
    }
    return path;
}

namespace {

// A list that holds tagged lines of any type.
bool IsTaggedListName(const QString& Name)
{
    static const char* const names[] = {"checksum", "checksums", "checksum.txt", "checksums.txt"};
    const QString lower = Name.toLower();
    for (const char* n : names)
        if (lower == QLatin1String(n)) return true;
    return false;
}

} // namespace

bool IsListName(const QString& FileName)
{
    return TypeFromListName(FileName) != htUndefined || IsTaggedListName(hashfile::NameOf(FileName));
}

std::shared_ptr<const hashfile::TFolderNames> TSharedLookups::FolderNames(const QString& Folder)
{
    const QString folder = hashfile::AbsolutePath(Folder.isEmpty() ? QStringLiteral(".") : Folder);
    if (!fNames || folder != fFolder) {
        fFolder = folder;
        fNames = std::make_shared<hashfile::TFolderNames>(folder);
        fListNames.reset();
        fLists.clear();
    }
    return fNames;
}

const QStringList& TSharedLookups::ListNames(const QString& Folder)
{
    const auto names = FolderNames(Folder);
    if (!fListNames) {
        const QDir folder(fFolder);
        fListNames = names->Select([&folder](const QString& Name) {
            return IsListName(Name) && QFileInfo(folder, Name).size() <= TListLookup::MaxLookupListBytes;
        });
    }
    return *fListNames;
}

std::shared_ptr<const TEntriesByFile> TSharedLookups::Entries(const QString& ListFile)
{
    if (const auto kept = fLists.find(ListFile); kept != fLists.end()) return kept->second;
    std::shared_ptr<TEntriesByFile> byFile;
    try {
        TChecksumList list = Read(ListFile);
        byFile = std::make_shared<TEntriesByFile>();
        // Each name resolved once, whichever file asks.
        for (TListEntry& entry : list.Entries)
            (*byFile)[hashfile::AbsolutePath(ResolveName(ListFile, entry.Name))].push_back(std::move(entry));
    } catch (const EQelFileError&) {
        // Its reader has said why when the user named it; one only looked for is passed over.
    }
    fLists[ListFile] = byFile;
    return byFile;
}

TListLookup::TListLookup(const QString& DataFile, const QString& NamedList, std::shared_ptr<TSharedLookups> Shared)
    : fDataFile(hashfile::AbsolutePath(DataFile)), fNamedList(NamedList.isEmpty() ? QString() : hashfile::AbsolutePath(NamedList)),
      fShared(Shared ? std::move(Shared) : std::make_shared<TSharedLookups>())
{
}

void TListLookup::Load()
{
    fLoaded = true;
    const QDir folder = QFileInfo(fDataFile).absoluteDir();
    const QStringList names = fShared->ListNames(folder.path());
    if (!fNamedList.isEmpty()) Add(fNamedList);
    for (const QString& name : names) {
        if (int(fLists.size()) >= MaxLookupLists) break;
        const QString path = hashfile::AbsolutePath(folder.filePath(name));
        if (path == fDataFile || path == fNamedList) continue;
        Add(path);
    }
}

void TListLookup::Add(const QString& ListFile)
{
    const std::shared_ptr<const TEntriesByFile> byFile = fShared->Entries(ListFile);
    if (!byFile) return;
    // Only the data file's own entries are kept.
    const auto own = byFile->constFind(fDataFile);
    fLists.emplace_back(ListFile, own != byFile->constEnd() ? *own : std::vector<TListEntry>());
}

std::optional<std::pair<QString, TListEntry>> TListLookup::Find(THashType Type)
{
    if (!fLoaded) Load();
    for (const auto& [path, entries] : fLists)
        for (const TListEntry& entry : entries)
            if (entry.Type == Type) return std::make_pair(path, entry);
    return std::nullopt;
}

} // namespace checksumlist
