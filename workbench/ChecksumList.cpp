// Parsing the lines of checksum lists, the types their names and tags imply, and the lookup of a
// file's entry beside it.
#include "ChecksumList.h"

#include "FileNames.h"
#include "HashFiles.h"
#include "QelTextFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace checksumlist {

namespace {

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Letters, digits, "_" and "-"; SplitTagged still rejects a tag that starts with "-" or "_".
bool IsTagCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

// The length of the run of hex digits at the start of Text.
qsizetype HexRun(QByteArrayView Text)
{
    qsizetype n = 0;
    while (n < Text.size() && IsHex(Text[n]))
        ++n;
    return n;
}

// GNU escapes in a name: "\\", "\n" and "\r"; any other escape makes the line malformed.
std::optional<QByteArray> Unescape(QByteArrayView Name)
{
    // Reserving the input's size is enough, because each escape shrinks two bytes to one. For
    // example, the bytes a, \, n, b give "a", a newline and "b".
    QByteArray out;
    out.reserve(Name.size());
    for (qsizetype i = 0; i < Name.size(); ++i) {
        if (Name[i] != '\\') {
            out += Name[i];
            continue;
        }
        // A backslash at the very end has nothing to escape, so the name fails as a whole.
        if (++i >= Name.size()) return std::nullopt;
        switch (Name[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// A BSD tagged line "TAG (NAME) = HASH": blanks may align the "(" (rhash writes several types so),
// the name runs to the last ")" that is followed by "=" and the hash.
struct TTagged {
    QByteArrayView Tag, Name, Hash;
};
// Works from both ends: the tag from the front, and the hex hash back from the end. Between them
// it allows at most one blank on each side of "=", and the name may itself hold ")" or "=". Trace
// of "MD5 (x) = ab" (size 12): the tag is 3 bytes and "(" sits at 4. The walk back over "ab" stops
// at 10, then steps over " " to 9, "=" to 8 and " " to 7. Line[6] is ")", so the name is the one
// byte at 5, "x".
std::optional<TTagged> SplitTagged(QByteArrayView Line)
{
    qsizetype tag = 0;
    while (tag < Line.size() && IsTagCharacter(Line[tag]))
        ++tag;
    // A tag made only of tag characters but led by "-" or "_" is no tag.
    if (tag == 0 || Line[0] == '-' || Line[0] == '_') return std::nullopt;
    qsizetype open = tag;
    while (open < Line.size() && Line[open] == ' ')
        ++open;
    if (open >= Line.size() || Line[open] != '(') return std::nullopt;
    qsizetype end = Line.size();
    while (end > open && IsHex(Line[end - 1]))
        --end;
    const qsizetype hashStart = end;
    // No hex digits at the end means the line is not tagged; the caller then tries the untagged
    // forms.
    if (hashStart == Line.size()) return std::nullopt;
    if (end > open && Line[end - 1] == ' ') --end;
    if (end <= open || Line[end - 1] != '=') return std::nullopt;
    --end;
    if (end > open && Line[end - 1] == ' ') --end;
    // "end <= open + 1" also rejects "()" with nothing inside.
    if (end <= open + 1 || Line[end - 1] != ')') return std::nullopt;
    return TTagged{Line.first(tag), Line.sliced(open + 1, end - 1 - (open + 1)), Line.sliced(hashStart)};
}

// The words of a list's file name that may name its type, most telling first: the extension
// ("x.sha256"), the word before "sum"/"sums" ("SHA256SUMS", "b2sums.txt", "x.sha1sum"), the word
// after "CHECKSUM." ("CHECKSUM.SHA512-FreeBSD") and the word before "SUMS" ("SHA256SUMS-amd64").
QStringList TypeWordsOfListName(const QString& FileName, bool WithExtension)
{
    // Trace of "SHA256SUMS-amd64": it has no dot, so the extension is empty and is dropped at the
    // end. No part ends in "sum", and "sums" sits at 6, so the word before it, "sha256", is the
    // one word. "b2sums.txt" loses ".txt"; the chopped "s" leaves "b2sum", giving "b2", and "sums"
    // gives "b2" again.
    QString name = hashfile::NameOf(FileName).toLower();
    if (name.endsWith(QLatin1String(".txt"))) name.chop(4);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
    QStringList words;
    if (WithExtension) words << extension;
    for (QString part : {name, extension}) {
        // Only one trailing "s" is dropped, so both "sum" and "sums" reach the test below.
        if (part.endsWith(u's')) part.chop(1);
        if (part.endsWith(QLatin1String("sum"))) words << part.chopped(3);
    }
    const auto lastWord = [](QStringView text) {
        qsizetype start = text.size();
        while (start > 0 && text[start - 1] != u'-' && text[start - 1] != u'_' && text[start - 1] != u'.')
            --start;
        return text.mid(start).toString();
    };
    if (name.startsWith(QLatin1String("checksum."))) {
        QStringView rest = QStringView(name).mid(9);
        qsizetype end = 0;
        // A "-" among the first four characters stays in the word, as in "sha-256". A later one
        // ends it: "CHECKSUM.SHA512-FreeBSD" gives "sha512".
        while (end < rest.size() && rest[end] != u'.' && rest[end] != u'_' && (rest[end] != u'-' || end <= 3))
            ++end;
        words << rest.left(end).toString();
    }
    // "sums" must not start the name, so at least one character comes before it.
    if (const qsizetype sums = name.indexOf(QLatin1String("sums")); sums > 0)
        words << lastWord(QStringView(name).left(sums));
    // Drops the empty extension of a dotless name and any other empty word.
    words.removeAll(QString());
    return words;
}

// A tag as it is compared: upper case, without "-" and "_" ("SHA3_256", "sha3-256": "SHA3256").
QString TagKey(QStringView Tag)
{
    // Matching ignores case and these separators, so each spelling and each tag land on the same
    // key.
    QString key = Tag.toString().toUpper();
    key.remove(u'-');
    key.remove(u'_');
    return key;
}

} // namespace

// The key table is built once, on the first call, from every catalogue entry's name, tag and
// space-separated aliases. A lookup is a linear search in catalogue order, and the first equal key
// wins.
THashType TypeFromTag(const QString& Tag)
{
    // Our own type names, the tags we write and the other tools' spellings, each made once.
    static const std::vector<std::pair<QString, THashType>> keys = [] {
        std::vector<std::pair<QString, THashType>> made;
        for (const THashTypeInfo& info : HashCatalogue()) {
            QStringList spellings{QLatin1String(info.Name), QLatin1String(info.Tag)};
            spellings += QString::fromLatin1(info.Aliases).split(u' ', Qt::SkipEmptyParts);
            for (const QString& spelling : spellings)
                made.emplace_back(TagKey(spelling), info.Type);
        }
        return made;
    }();
    const QString key = TagKey(Tag);
    for (const auto& [known, type] : keys)
        if (key == known) return type;
    return htUndefined;
}

// Gives a printable name for a tag that looks like a hash type Tessaly lacks, or an empty string.
// It returns empty for an empty tag, for a known type, for anything with non-ASCII or
// non-alphanumeric characters after "-" and "_" are removed, and for words outside the families.
// For example, "crc64" keeps "crc" followed by the digit 6 and gives "CRC64", while "crcx" and
// "md" give nothing.
QString UnknownTypeName(QStringView Tag)
{
    QString key = Tag.toString().toLower();
    key.remove(u'-');
    key.remove(u'_');
    if (key.isEmpty() || TypeFromTag(key) != htUndefined) return {};
    // The names the common tools give their types, where the plain upper case is not it.
    static const struct {
        const char* Key;
        const char* Name;
    } spelled[] = {
        {"blake2bp", "BLAKE2bp"},
        {"blake2sp", "BLAKE2sp"},
    };
    for (const auto& s : spelled)
        if (key == QLatin1String(s.Key)) return QString::fromLatin1(s.Name);
    // QChar::isLetterOrNumber also accepts non-ASCII letters, so the code-point test is needed to
    // keep the tag to ASCII.
    for (const QChar c : key)
        if (!c.isLetterOrNumber() || c.unicode() > 0x7f) return {};
    // Families of hash types: a family whose name alone is a common word ("sha", "crc", "md")
    // counts only with its number.
    static const char* const families[] = {
        "blake",    "sha3",   "shake",    "xxh",     "ripemd", "rmd",  "tiger",          "whirlpool", "gost",
        "streebog", "edonr",  "snefru",   "has160",  "sm3",    "k12",  "kangarootwelve", "haval",     "mdc2",
        "fnv",      "murmur", "cityhash", "adler32", "ed2k",   "aich", "btih",           "tth"};
    bool known = std::any_of(std::begin(families), std::end(families),
                             [&](const char* f) { return key.startsWith(QLatin1String(f)); });
    for (const char* numbered : {"sha", "crc", "md"})
        known = known || (key.startsWith(QLatin1String(numbered)) && key.size() > qsizetype(qstrlen(numbered)) &&
                          key[qstrlen(numbered)].isDigit());
    // The answer is the tag as given, upper-cased, so any "-" or "_" it had stays.
    return known ? Tag.toString().toUpper() : QString();
}

// Checks in order: the ".sfv" extension, then Tessaly's own hash-file extensions, then the other
// words of the name. The bare extension is left out of that last step so that an unrelated
// extension cannot pick a type.
THashType TypeFromListName(const QString& FileName)
{
    const QString name = hashfile::NameOf(FileName).toLower();
    if (name.endsWith(QLatin1String(".sfv"))) return htCRC32;
    // "x.sha256" and the other extensions of our own hash files.
    const THashType byExtension = GetHashTypeFromFileName(name);
    if (byExtension != htUndefined) return byExtension;
    // The bare extension only as our own, above.
    for (const QString& word : TypeWordsOfListName(FileName, false))
        if (const THashType type = TypeFromTag(word); type != htUndefined) return type;
    return htUndefined;
}

// This function counts the extension too, so an unknown extension such as ".whirlpool" can still
// name an unsupported type. It only looks when no known type was found.
QString UnknownTypeFromListName(const QString& FileName)
{
    if (TypeFromListName(FileName) != htUndefined) return {};
    for (const QString& word : TypeWordsOfListName(FileName, true))
        if (QString type = UnknownTypeName(word); !type.isEmpty()) return type;
    return {};
}

// A guess from the digit count alone. Each length maps to one type, and any other type of the same
// length is never chosen.
THashType TypeFromHexLength(qsizetype Length)
{
    switch (Length) {
    case 8:
        return htCRC32;
    case 32:
        return htMD5;
    case 40:
        return htSHA1;
    case 48:
        return htTiger;
    case 64:
        return htSHA256;
    case 96:
        return htSHA384;
    case 128:
        return htSHA512;
    default:
        return htUndefined;
    }
}

// The rules a list's name sets for its lines, and the reading of one line by them.
struct TListStream::TRules {
    bool Sfv = false;
    THashType Named = htUndefined;
    QString NamedUnknown; // the type the name names when Tessaly does not know it
    THashType Forced = htUndefined;

    // Everything taken from the list's name is worked out once here, so parsing a line costs no
    // name analysis.
    TRules(const QString& ListName, THashType Forced)
        : Sfv(hashfile::NameOf(ListName).endsWith(QLatin1String(".sfv"), Qt::CaseInsensitive))
        , Named(TypeFromListName(ListName))
        , NamedUnknown(UnknownTypeFromListName(ListName))
        , Forced(Forced)
    {
    }

    // Skip covers blank lines and comments. Unsupported covers a line whose type is named but
    // unknown to Tessaly.
    enum class TKind { Skip, Entry, Malformed, Unsupported };
    struct TParsed {
        TKind Kind = TKind::Malformed;
        bool OneSpace = false; // an entry of the one-space form
        bool Refuses = false;  // an untagged line of another form: the list is not of the one-space form
        QString Type;          // of an unsupported line
    };

    // Every field except Kind keeps its default.
    static TParsed Of(TKind Kind)
    {
        TParsed parsed;
        parsed.Kind = Kind;
        return parsed;
    }
    TParsed Malformed(bool Refuses) const { return {TKind::Malformed, false, Refuses, {}}; }

    // Leading blanks are dropped and "#" starts a comment. A leading backslash marks a GNU line
    // with an escaped name. A tagged line takes its type from its tag and ignores both Forced and
    // the list's name. An untagged line is a hex run, then a tab or a space, then the name.
    TParsed Parse(QByteArrayView Line, TListEntry& Entry) const
    {
        if (Sfv) return ParseSfv(Line, Entry);
        qsizetype start = 0;
        while (start < Line.size() && IsBlank(Line[start]))
            ++start;
        QByteArrayView line = Line.sliced(start);
        if (line.isEmpty() || line[0] == '#') return Of(TKind::Skip);
        const bool escaped = line[0] == '\\';
        if (escaped) line = line.sliced(1);

        QByteArrayView name;
        TParsed parsed = Of(TKind::Entry);
        if (const std::optional<TTagged> tagged = SplitTagged(line)) {
            const QString tag = QString::fromLatin1(tagged->Tag);
            Entry.Type = TypeFromTag(tag);
            if (Entry.Type == htUndefined) {
                QString unknown = UnknownTypeName(tag);
                if (unknown.isEmpty()) return Malformed(false);
                return {TKind::Unsupported, false, false, std::move(unknown)};
            }
            name = tagged->Name;
            Entry.Hash = QString::fromLatin1(tagged->Hash);
        } else {
            const qsizetype hex = HexRun(line);
            // The hash must be followed by a separator and at least one more byte. For example,
            // "abcd " (5 bytes, 4 hex digits) fails.
            if (hex == 0 || hex + 1 >= line.size()) return Malformed(true);
            qsizetype nameStart;
            if (line[hex] == '\t') {
                // A tab cannot start a name the way a second blank would be misread: no trial.
                nameStart = hex + 1 + (line[hex + 1] == ' ' || line[hex + 1] == '*' ? 1 : 0);
            } else if (line[hex] == ' ') {
                // "HASH  NAME" (text), "HASH *NAME" (binary), else the one-space form.
                parsed.OneSpace = line[hex + 1] != ' ' && line[hex + 1] != '*';
                parsed.Refuses = !parsed.OneSpace;
                // The two-space and star forms skip two bytes, and the one-space form skips one.
                nameStart = parsed.OneSpace ? hex + 1 : hex + 2;
            } else {
                return Malformed(true);
            }
            // nameStart can equal the line's size, as for "abcd *": that leaves an empty name,
            // which is rejected below.
            name = line.sliced(std::min(nameStart, line.size()));
            Entry.Hash = QString::fromLatin1(line.first(hex));
            // A forced type beats the one the name gives; only when both are undefined does the
            // type come from the name's unknown type or from the digit count.
            Entry.Type = Forced != htUndefined ? Forced : Named != htUndefined ? Named : htUndefined;
            if (Entry.Type == htUndefined) {
                // Refuses is carried along, so even an unsupported line still settles the
                // one-space question.
                if (!NamedUnknown.isEmpty()) return {TKind::Unsupported, false, parsed.Refuses, NamedUnknown};
                Entry.Type = TypeFromHexLength(hex);
                Entry.Guessed = true;
            }
        }
        // Declared outside the if on purpose: after unescaping, name views these bytes, so they
        // must live until Decode has run.
        std::optional<QByteArray> unescaped;
        if (escaped) {
            unescaped = Unescape(name);
            if (!unescaped) return Malformed(parsed.Refuses);
            name = *unescaped;
        }
        // This rejects a hash whose digit count does not fit its type, as well as a guess that
        // found no type for the count.
        if (name.isEmpty() || Entry.Type == htUndefined || Entry.Hash.size() != GetHashLengthFromHashType(Entry.Type))
            return Malformed(parsed.Refuses);
        Entry.Name = filenames::Decode(name);
        return parsed;
    }

    // "NAME CRC32": blanks before the 8 hex digits, the name ends with something else.
    TParsed ParseSfv(QByteArrayView Line, TListEntry& Entry) const
    {
        qsizetype start = 0;
        while (start < Line.size() && (IsBlank(Line[start]) || Line[start] == '\r'))
            ++start;
        if (start == Line.size() || Line[0] == ';') return Of(TKind::Skip);
        // A line needs at least one name byte, one blank and 8 hex digits, so 10 bytes. Lines made
        // only of blanks and carriage returns are skipped, and a comment is a ";" in the first
        // column.
        if (Line.size() < 10 || HexRun(Line.last(8)) != 8 || !IsBlank(Line[Line.size() - 9])) return Malformed(false);
        qsizetype end = Line.size() - 9;
        while (end > 0 && IsBlank(Line[end - 1]))
            --end;
        // Trace of "file.bin 1a2b3c4d" (17 bytes): the blank at 8 ends the name, which is
        // "file.bin". A name that ends in a carriage return is refused.
        if (end == 0 || Line[end - 1] == '\r') return Malformed(false);
        Entry.Type = htCRC32;
        Entry.Hash = QString::fromLatin1(Line.last(8));
        Entry.Name = filenames::Decode(Line.first(end));
        return Of(TKind::Entry);
    }
};

TListStream::TListStream(const QString& FileName, THashType Forced, TListReader::TGoOn GoOn)
    : fFileName(FileName)
    , fRules(std::make_unique<TRules>(FileName, Forced))
    , fReader(std::make_unique<TListReader>(FileName, GoOn))
    , fGoOn(std::move(GoOn))
{
}

// A stream over lines held in memory has no reader, so NextLine and Settle take their in-memory
// paths.
TListStream::TListStream(std::vector<QByteArray> Lines, const QString& ListName, THashType Forced)
    : fFileName(ListName)
    , fRules(std::make_unique<TRules>(ListName, Forced))
    , fLines(std::move(Lines))
{
}

TListStream::~TListStream() = default;

bool TListStream::NextLine(QByteArrayView& Line, bool& TooLong, qint64& Number)
{
    if (fReader) {
        if (!fReader->Next(Line, TooLong)) return false;
        Number = fReader->LineNumber();
        return true;
    }
    // Line numbers start at 1, because the index moves on before it is reported. In-memory lines
    // are held to the same byte limit as file lines.
    if (fNextLine >= fLines.size()) return false;
    Line = fLines[fNextLine++];
    TooLong = Line.size() > TListReader::MaxLineBytes;
    Number = qint64(fNextLine);
    return true;
}

void TListStream::Refuse()
{
    fOneSpace = TOneSpace::Refused;
}

// Counts lines per unsupported type name, and a type seen for the first time is added at the end.
void TListStream::Unsupported(const QString& Type)
{
    for (TUnsupportedLines& u : fUnsupported)
        if (u.Type == Type) {
            ++u.Lines;
            return;
        }
    fUnsupported.push_back({Type, 1});
}

// Decides the one-space question once MaxHeldEntries entries are waiting: the list refuses that
// form if any line refuses it, and otherwise the form is taken. It looks ahead through the lines
// not yet read. A file is read again from its start by a second reader, which only adds checks of
// lines the question has already survived. A reader that cannot read again sets fError, and the
// stream then ends.
bool TListStream::Settle()
{
    const auto refuses = [this](QByteArrayView line, bool tooLong) {
        TListEntry scratch;
        return tooLong || fRules->Parse(line, scratch).Refuses;
    };
    QByteArrayView line;
    bool tooLong = false;
    if (!fReader) {
        for (std::size_t i = fNextLine; i < fLines.size(); ++i)
            if (refuses(fLines[i], fLines[i].size() > TListReader::MaxLineBytes)) return Refuse(), true;
        fOneSpace = TOneSpace::Taken;
        return true;
    }
    if (!fReader->CanReread()) {
        fError = QStringLiteral("more than %1 lines in the one-space form (\"HASH NAME\") before a line that tells "
                                "whether the list is of that form; give the list as a file")
                     .arg(MaxHeldEntries);
        return false;
    }
    TListReader again(fFileName, fGoOn);
    while (again.Next(line, tooLong))
        if (refuses(line, tooLong)) return Refuse(), true;
    if (!again.Error().isEmpty()) {
        fError = again.Error();
        return false;
    }
    fOneSpace = TOneSpace::Taken;
    return true;
}

// While the question is open, one-space entries are held, and so is any entry that comes after the
// first one held. Once a line refuses the form, held one-space entries and any later ones count as
// malformed. If the list ends with the question still open, every held entry is taken.
bool TListStream::Next(TListEntry& Entry)
{
    for (;;) {
        // Entries held for the one-space question leave first, in list order, once it is settled.
        if (!fHeld.empty() && fOneSpace != TOneSpace::Open) {
            THeld held = std::move(fHeld.front());
            fHeld.pop_front();
            if (held.OneSpace && fOneSpace == TOneSpace::Refused) {
                ++fMalformed;
                continue;
            }
            Entry = std::move(held.Entry);
            return true;
        }
        if (fEnded) {
            if (fHeld.empty()) return false;
            fOneSpace = TOneSpace::Taken; // every untagged line was of the one-space form
            continue;
        }
        QByteArrayView line;
        bool tooLong = false;
        qint64 number = 0;
        // At the end of input, a read error is copied into fError, and the loop then hands out
        // whatever is still held.
        if (!NextLine(line, tooLong, number)) {
            fEnded = true;
            if (fReader && !fReader->Error().isEmpty()) fError = fReader->Error();
            continue;
        }
        if (tooLong) {
            ++fMalformed;
            // An over-long line in a GNU list could be of any form, so it refuses the one-space
            // form. SFV lists never use that form, so there it is only counted as malformed.
            if (!fRules->Sfv) Refuse();
            continue;
        }
        TListEntry entry;
        const TRules::TParsed parsed = fRules->Parse(line, entry);
        if (parsed.Refuses) Refuse();
        switch (parsed.Kind) {
        case TRules::TKind::Skip:
            continue;
        case TRules::TKind::Malformed:
            ++fMalformed;
            continue;
        case TRules::TKind::Unsupported:
            Unsupported(parsed.Type);
            continue;
        case TRules::TKind::Entry:
            break;
        }
        entry.Line = number;
        if (parsed.OneSpace && fOneSpace == TOneSpace::Refused) {
            ++fMalformed;
            continue;
        }
        if (fOneSpace == TOneSpace::Open && (parsed.OneSpace || !fHeld.empty())) {
            // Reaching the cap makes Settle decide now instead of holding without bound. If Settle
            // fails, the stream ends with its held entries dropped and fError set.
            if (fHeld.size() >= MaxHeldEntries && !Settle()) {
                fEnded = true;
                fHeld.clear();
                return false;
            }
            fHeld.push_back({std::move(entry), parsed.OneSpace});
            continue;
        }
        Entry = std::move(entry);
        return true;
    }
}

namespace {

// Every entry a stream gives, with its counts: a list held whole (the window, tests).
TChecksumList Collect(TListStream& Stream)
{
    TChecksumList list;
    TListEntry entry;
    while (Stream.Next(entry))
        list.Entries.push_back(std::move(entry));
    list.Malformed = Stream.Malformed();
    list.Unsupported = Stream.Unsupported();
    list.Error = Stream.Error();
    return list;
}

} // namespace

// Each line is turned into bytes with filenames::Encode, so parsing sees the same kind of bytes as
// when reading a file.
TChecksumList ParseLines(const QStringList& Lines, const QString& ListName, THashType Forced)
{
    std::vector<QByteArray> bytes;
    bytes.reserve(std::size_t(Lines.size()));
    for (const QString& line : Lines)
        bytes.push_back(filenames::Encode(line));
    TListStream stream(std::move(bytes), ListName, Forced);
    return Collect(stream);
}

TChecksumList FromLines(std::vector<QByteArray> Lines, const QString& ListName, THashType Forced)
{
    TListStream stream(std::move(Lines), ListName, Forced);
    return Collect(stream);
}

TChecksumList Read(const QString& FileName, THashType Forced)
{
    // Anything that is not a regular file gives an empty list and raises nothing.
    if (!hashfile::IsRegularFile(FileName)) return {};
    TListStream stream(FileName, Forced);
    TChecksumList list = Collect(stream);
    if (!list.Error.isEmpty())
        throw EQelFileError(QStringLiteral("Cannot read \"%1\": %2").arg(FileName, list.Error), FileName, list.Error);
    return list;
}

// A name starting with "/" is kept as it is, and any other is joined to the list's folder.
// Backslashes become slashes only when the name as written does not exist and the slashed one
// does. For example, "sub\a.iso" becomes "sub/a.iso" only in that case; otherwise the first path
// is returned.
QString ResolveName(const QString& ListFileName, const QString& Name)
{
    // A list read from standard input names files from the current folder.
    const QString folder = IsStandardInput(ListFileName) ? QString() : hashfile::FolderOf(ListFileName);
    const auto place = [&](const QString& name) { return name.startsWith(u'/') ? name : folder + name; };
    QString path = place(Name);
    if (Name.contains(u'\\') && !filenames::Stat(path).Found()) {
        QString slashed = Name;
        slashed.replace(u'\\', u'/');
        if (filenames::Stat(place(slashed)).Found()) return place(slashed);
    }
    return path;
}

namespace {

// A list that holds tagged lines of any type, or lines whose type its name does not tell:
// "CHECKSUM(S)(.txt)", "*-CHECKSUM", "CHECKSUM.<TYPE>*", "*_checksums.txt", "*-checksums.txt",
// "*SUMS*".
bool IsTaggedListName(const QString& Name)
{
    // Unlike the other tests, the "SUMS" test runs on the name as given, so only upper case counts
    // there.
    const QString lower = Name.toLower();
    // A signature beside a list is no list.
    for (const char* signature : {".asc", ".sig", ".gpg", ".sign", ".minisig"})
        if (lower.endsWith(QLatin1String(signature))) return false;
    static const char* const names[] = {"checksum", "checksums", "checksum.txt", "checksums.txt"};
    for (const char* n : names)
        if (lower == QLatin1String(n)) return true;
    return lower.endsWith(QLatin1String("-checksum")) || lower.startsWith(QLatin1String("checksum.")) ||
           lower.endsWith(QLatin1String("_checksums.txt")) || lower.endsWith(QLatin1String("-checksums.txt")) ||
           Name.contains(QLatin1String("SUMS"));
}

// The base name an entry's name ends in, either separator taken.
QStringView LastComponent(QStringView Name)
{
    // Looks for either "/" or "\\", because names in lists may use either separator.
    qsizetype start = Name.size();
    while (start > 0 && Name[start - 1] != u'/' && Name[start - 1] != u'\\')
        --start;
    return Name.mid(start);
}

} // namespace

bool IsListName(const QString& FileName)
{
    return TypeFromListName(FileName) != htUndefined || IsTaggedListName(hashfile::NameOf(FileName));
}

// The cache holds a single folder, keyed by its absolute path, with an empty folder meaning the
// current one. Moving to another folder drops the list names and kept lists of the old one.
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

// Worked out once per folder: names that look like lists, minus files larger than
// MaxLookupListBytes.
const QStringList& TSharedLookups::ListNames(const QString& Folder)
{
    const auto names = FolderNames(Folder);
    if (!fListNames) {
        const QString prefix = fFolder.endsWith(u'/') ? fFolder : fFolder + u'/';
        fListNames = names->Select([&prefix](const QString& Name) {
            return IsListName(Name) && filenames::Stat(prefix + Name).Info.st_size <= TListLookup::MaxLookupListBytes;
        });
    }
    return *fListNames;
}

// Registering every data file ahead of time lets one reading of a list gather the entries for all
// of them.
void TSharedLookups::Want(const QStringList& Files)
{
    for (const QString& file : Files)
        fWanted.insert(hashfile::AbsolutePath(file));
}

// A kept reading is reused only when its set of wanted files contained DataFile; otherwise the
// list is read again for all files wanted so far. A null result with a reason means the list is
// unreadable. A null result with an empty reason means the reading was cancelled, and nothing is
// stored in that case.
std::shared_ptr<const TEntriesByFile> TSharedLookups::Entries(const QString& ListFile, const QString& DataFile,
                                                              const TListReader::TGoOn& GoOn, QString& Reason)
{
    if (const auto kept = fLists.find(ListFile); kept != fLists.end() && kept->second.Covers.contains(DataFile)) {
        Reason = kept->second.Reason;
        return kept->second.Entries;
    }
    fWanted.insert(DataFile);
    // Most entries name other files: their base name rules them out before any path is made.
    QSet<QString> wantedNames;
    for (const QString& file : std::as_const(fWanted))
        wantedNames.insert(hashfile::NameOf(file));

    auto byFile = std::make_shared<TEntriesByFile>();
    // A FIFO or a device named like a list could block or never end: it gives nothing here.
    if (hashfile::IsRegularFile(ListFile)) {
        try {
            TListStream stream(ListFile, htUndefined, GoOn);
            TListEntry entry;
            while (stream.Next(entry)) {
                // This base-name test is cheap and runs before ResolveName, which may look at the
                // file system.
                if (!wantedNames.contains(LastComponent(entry.Name).toString())) continue;
                const QString path = hashfile::AbsolutePath(ResolveName(ListFile, entry.Name));
                if (!fWanted.contains(path)) continue;
                // The first entry of a type for a file is the one a lookup finds; the rest would only
                // take memory.
                std::vector<TListEntry>& entries = (*byFile)[path];
                if (std::none_of(entries.begin(), entries.end(),
                                 [&](const TListEntry& e) { return e.Type == entry.Type; }))
                    entries.push_back(std::move(entry));
            }
            if (stream.Cancelled()) return nullptr; // not kept: a later run reads it whole
            if (!stream.Error().isEmpty()) Reason = stream.Error();
        } catch (const EQelFileError& error) {
            Reason = error.Reason();
        }
    }
    // Overwrites any earlier reading of this list. A failed reading is kept too, so it is not
    // repeated for data files it already covered.
    TKept& kept = fLists[ListFile];
    kept.Entries = Reason.isEmpty() ? std::shared_ptr<const TEntriesByFile>(std::move(byFile)) : nullptr;
    kept.Covers = fWanted;
    kept.Reason = Reason;
    return kept.Entries;
}

// Without a shared cache, the lookup makes its own, so nothing is shared with other lookups.
TListLookup::TListLookup(const QString& DataFile, const QString& NamedList, std::shared_ptr<TSharedLookups> Shared)
    : fDataFile(hashfile::AbsolutePath(DataFile))
    , fNamedList(NamedList.isEmpty() ? QString() : hashfile::AbsolutePath(NamedList))
    , fShared(Shared ? std::move(Shared) : std::make_shared<TSharedLookups>())
{
}

// The named list goes first, then the folder's other lists in the order ListNames gives them,
// skipping the data file and the named list. The MaxLookupLists cap counts the named list and also
// lists that hold no entry for the data file.
void TListLookup::Load()
{
    fLoaded = true;
    const QString folder = hashfile::FolderOf(fDataFile);
    const QStringList names = fShared->ListNames(folder);
    if (!fNamedList.isEmpty()) Add(fNamedList);
    for (const QString& name : names) {
        if (fCancelled || int(fLists.size()) >= MaxLookupLists) break;
        const QString path = folder + name;
        if (path == fDataFile || path == fNamedList) continue;
        Add(path);
    }
}

// A list with no entries for the data file is still recorded, with an empty vector. A cancelled
// reading stops every later Add of this lookup.
void TListLookup::Add(const QString& ListFile)
{
    if (fCancelled) return;
    QString reason;
    const std::shared_ptr<const TEntriesByFile> byFile = fShared->Entries(ListFile, fDataFile, fGoOn, reason);
    if (!byFile) {
        if (!reason.isEmpty())
            fUnreadable.emplace_back(ListFile, reason);
        else
            fCancelled = true;
        return;
    }
    // Only the data file's own entries are kept.
    const auto own = byFile->constFind(fDataFile);
    fLists.emplace_back(ListFile, own != byFile->constEnd() ? *own : std::vector<TListEntry>());
}

// Takes the first entry of the type from each list, in the order the lists were added, so the
// named list's entry comes first. It loads the lists on first use.
std::vector<std::pair<QString, TListEntry>> TListLookup::FindAll(THashType Type)
{
    if (!fLoaded) Load();
    std::vector<std::pair<QString, TListEntry>> found;
    for (const auto& [path, entries] : fLists)
        for (const TListEntry& entry : entries)
            if (entry.Type == Type) {
                found.emplace_back(path, entry);
                break;
            }
    return found;
}

// The first match from FindAll, which is the named list's entry whenever that list has one.
std::optional<std::pair<QString, TListEntry>> TListLookup::Find(THashType Type)
{
    std::vector<std::pair<QString, TListEntry>> found = FindAll(Type);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

// Loads first, so the answer covers every list the lookup would read.
const std::vector<std::pair<QString, QString>>& TListLookup::Unreadable()
{
    if (!fLoaded) Load();
    return fUnreadable;
}

} // namespace checksumlist
