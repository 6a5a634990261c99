// Checksum lists as downloads ship them, read with the rules of the common command-line tools:
// GNU lines ("HASH  NAME", "HASH *NAME", a "\" first for an escaped name), BSD tagged lines
// ("ALG (NAME) = HASH", also "ALG(NAME)= HASH") and SFV ("NAME CRC32", in a ".sfv" list).
#pragma once

#include "HashCatalogue.h"
#include "HashFiles.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct TListEntry {
    THashType Type = htUndefined;
    QString Hash; // as the list writes it: hex in either case
    QString Name; // unescaped, relative to the list's folder unless absolute
    int Line = 0; // 1-based line number in the list
};

struct TChecksumList {
    std::vector<TListEntry> Entries; // in list order
    int Malformed = 0;               // lines that are neither blank, a comment nor an entry
    bool Truncated = false;          // the list went past a bound; the rest was not read
};

namespace checksumlist {

// Bounds that keep a huge or hostile list from taking all memory or time.
constexpr qint64 MaxListBytes = qint64(64) << 20;
constexpr int MaxEntries = 1'000'000;

// The type a list's file name implies: "SHA256SUMS", "sha256sum.txt", "x.sha256", "MD5SUMS",
// "x.md5", "x.sfv" (CRC32), ...; htUndefined when the name says nothing.
THashType TypeFromListName(const QString& FileName);

// The type of a BSD tag as the common tools write it (MD5, SHA1, SHA256, SHA2-256, RIPEMD160,
// RMD160, TIGER, CRC32, ...), in any letter case; htUndefined for a tag we do not know.
THashType TypeFromTag(const QString& Tag);

// The type a bare hash's length suggests: 8 CRC32, 32 MD5, 40 SHA1, 48 Tiger, 64 SHA256,
// 96 SHA384, 128 SHA512; htUndefined otherwise.
THashType TypeFromHexLength(qsizetype Length);

// Parses a list's lines. ListName (a file name or path) gives the default type and tells an SFV
// list; Forced, when not htUndefined, is the type of every untagged line.
TChecksumList ParseLines(const QStringList& Lines, const QString& ListName, THashType Forced = htUndefined);

// Reads and parses a list file, bounded by MaxListBytes. Raises EQelFileError when the file
// exists but cannot be read; a missing or non-regular file gives an empty list.
TChecksumList Read(const QString& FileName, THashType Forced = htUndefined);

// Whether a file's name makes it a checksum list: named for a type ("SHA256SUMS", "x.sha256",
// "x.sfv", ...) or one of the tagged lists "CHECKSUM(S)(.txt)".
bool IsListName(const QString& FileName);

// A list's entries by the absolute path each names, in list order per file.
using TEntriesByFile = QHash<QString, std::vector<TListEntry>>;

// What the lookups of one compute share, and what a run that computes many files and writes none
// shares between them, for the folder last asked about: its listing, and its checksum lists read
// once and indexed by the file each entry names. The files of a folder of thousands then cost one
// listing and one read of each list, not one per file.
class TSharedLookups {
public:
    // The listing of Folder; asking for another folder drops what was kept for the last one.
    std::shared_ptr<const hashfile::TFolderNames> FolderNames(const QString& Folder);
    // The names in Folder that make a file a checksum list and are of a size the lookup reads, in
    // name order.
    const QStringList& ListNames(const QString& Folder);
    // ListFile's entries by file, read on first use; null when it exists but cannot be read.
    std::shared_ptr<const TEntriesByFile> Entries(const QString& ListFile);

private:
    QString fFolder;
    std::shared_ptr<const hashfile::TFolderNames> fNames;
    std::optional<QStringList> fListNames;
    std::map<QString, std::shared_ptr<const TEntriesByFile>> fLists;
};

// Finds the entry for one data file in the checksum lists of its folder: lists named for a type
// ("SHA256SUMS", "x.sha256", "x.sfv", ...) or the tagged lists "CHECKSUM(S)(.txt)". The folder is
// listed and each list read at most once (per Shared, when given); at most MaxLookupLists lists of
// at most MaxLookupListBytes each are read, and a list that cannot be read is passed over.
class TListLookup {
public:
    // NamedList, when given, is a list the user opened the file from: it comes first, wherever it is.
    explicit TListLookup(const QString& DataFile, const QString& NamedList = {},
                         std::shared_ptr<TSharedLookups> Shared = {});
    // The first entry (lists in name order) of Type that names the data file.
    std::optional<std::pair<QString, TListEntry>> Find(THashType Type);

    static constexpr int MaxLookupLists = 32;
    static constexpr qint64 MaxLookupListBytes = qint64(8) << 20;

private:
    void Load();
    void Add(const QString& ListFile);

    QString fDataFile;
    QString fNamedList;
    std::shared_ptr<TSharedLookups> fShared;
    bool fLoaded = false;
    std::vector<std::pair<QString, std::vector<TListEntry>>> fLists; // list path, its entries for the file
};

// The path an entry names: relative names are taken from the list's folder, and a name with "\"
// that names no file is retried with "/".
QString ResolveName(const QString& ListFileName, const QString& Name);

} // namespace checksumlist
