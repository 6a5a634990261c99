// Checksum lists as downloads ship them, read with the rules of the common command-line tools:
// GNU lines ("HASH  NAME", "HASH *NAME", a "\" first for an escaped name), BSD tagged lines
// ("ALG (NAME) = HASH", also "ALG(NAME)= HASH", "ALG   (NAME) = HASH") and SFV ("NAME CRC32", in
// a ".sfv" list). A list is read as it streams by (see TListStream), and each line's name is
// decoded on its own, its bytes kept (filenames::Decode).
#pragma once

#include "HashCatalogue.h"
#include "HashFiles.h"
#include "ListReader.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct TListEntry {
    THashType Type = htUndefined;
    QString Hash;         // as the list writes it: hex in either case
    QString Name;         // unescaped, relative to the list's folder unless absolute
    qint64 Line = 0;      // 1-based line number in the list
    bool Guessed = false; // the type is the one the hash's length suggests (TypeFromHexLength)
};

// Lines of a type Tessaly does not know ("BLAKE2bp (a) = ...", or any line of "x.whirlpool"):
// neither checked nor malformed.
struct TUnsupportedLines {
    QString Type; // as the tag or the list's name spells it ("BLAKE2bp")
    qint64 Lines = 0;
};

struct TChecksumList {
    std::vector<TListEntry> Entries; // in list order
    qint64 Malformed = 0;            // lines that are neither blank, a comment nor an entry
    std::vector<TUnsupportedLines> Unsupported;
    QString Error; // why the reading stopped before the end of the list; empty when it did not
};

namespace checksumlist {

// The type a list's file name implies: "SHA256SUMS", "sha256sum.txt", "x.sha256", "MD5SUMS",
// "x.md5", "x.sfv" (CRC32), "B2SUMS", "b3sums.txt", "SHA3-256SUMS", "xxh128sums.txt", "x.xxh128",
// ...; htUndefined when the name says nothing.
THashType TypeFromListName(const QString& FileName);

// The type of a BSD tag as the common tools write it (MD5, SHA1, SHA256, SHA2-256, RIPEMD160,
// RMD160, TIGER, CRC32, SHA3-256, SHA3_256, BLAKE2b, BLAKE2b-512, BLAKE2s256, BLAKE3, XXH128, ...):
// our type names, the catalogue's tags and aliases, in any letter case, "-" and "_" ignored;
// htUndefined for a tag we do not know.
THashType TypeFromTag(const QString& Tag);

// The name of a hash type Tessaly does not know, when Tag looks like one ("BLAKE2bp", "SHAKE128",
// "XXH64", "WHIRLPOOL", ...); empty otherwise.
QString UnknownTypeName(QStringView Tag);

// The unknown type a list's file name names ("xxh64sums.txt", "x.whirlpool"), as above; empty
// when the name names a known type or none.
QString UnknownTypeFromListName(const QString& FileName);

// The type a bare hash's length suggests: 8 CRC32, 32 MD5, 40 SHA1, 48 Tiger, 64 SHA256,
// 96 SHA384, 128 SHA512; htUndefined otherwise.
THashType TypeFromHexLength(qsizetype Length);

// The entries of a list as it is read, in list order, with the counts of the lines that are not
// entries. Memory does not grow with the list, with one exception kept bounded: the one-space
// form ("HASH NAME") is taken only from a list whose every untagged line uses it, which is known
// only at the end. So from the first such line on, entries are held back (at most
// MaxHeldEntries) until a line of another form settles it (the held one-space lines are then
// malformed) or the list ends (they are entries). When more would have to be held, a list that
// can be read again is first scanned to its end for a line of another form; standard input
// cannot, and its reading stops with an error.
class TListStream {
public:
    static constexpr std::size_t MaxHeldEntries = 100'000;

    // ListName gives the default type and tells an SFV list; Forced, when not htUndefined, is the
    // type of every untagged line. Raises EQelFileError when the list cannot be opened.
    explicit TListStream(const QString& FileName, THashType Forced = htUndefined, TListReader::TGoOn GoOn = {});
    ~TListStream();

    // The next entry; false at the end of the list or when the reading stopped (see Error).
    bool Next(TListEntry& Entry);

    qint64 Malformed() const { return fMalformed; }
    const std::vector<TUnsupportedLines>& Unsupported() const { return fUnsupported; }
    const QString& Error() const { return fError; }
    bool Cancelled() const { return fReader && fReader->Cancelled(); }

    // The same over lines already in memory (each without its line end).
    TListStream(std::vector<QByteArray> Lines, const QString& ListName, THashType Forced = htUndefined);

private:
    struct TRules;
    struct THeld {
        TListEntry Entry;
        bool OneSpace;
    };
    enum class TOneSpace { Open, Taken, Refused };

    bool NextLine(QByteArrayView& Line, bool& TooLong, qint64& Number);
    bool Settle(); // the one-space question answered by reading the list again; false on an error
    void Refuse(); // the held one-space lines are malformed after all
    void Unsupported(const QString& Type);

    QString fFileName;
    std::unique_ptr<TRules> fRules;
    std::unique_ptr<TListReader> fReader;
    TListReader::TGoOn fGoOn;
    std::vector<QByteArray> fLines; // when not read from a file
    std::size_t fNextLine = 0;
    TOneSpace fOneSpace = TOneSpace::Open;
    std::deque<THeld> fHeld; // entries in list order from the first one-space line on, while Open
    bool fEnded = false;
    qint64 fMalformed = 0;
    std::vector<TUnsupportedLines> fUnsupported;
    QString fError;
};

// Parses a list's lines. ListName (a file name or path) gives the default type and tells an SFV
// list; Forced, when not htUndefined, is the type of every untagged line.
TChecksumList ParseLines(const QStringList& Lines, const QString& ListName, THashType Forced = htUndefined);

// Parses a list's lines already in memory (each without its line end), as read from a file.
TChecksumList FromLines(std::vector<QByteArray> Lines, const QString& ListName, THashType Forced = htUndefined);

// Reads and parses a whole list file into memory (for the list window, which shows every entry).
// Raises EQelFileError when the file exists but cannot be opened; a missing file or a folder gives
// an empty list, a read error part way the entries before it and Error.
TChecksumList Read(const QString& FileName, THashType Forced = htUndefined);

// Whether a file's name makes it a checksum list: named for a type ("SHA256SUMS", "x.sha256",
// "x.sfv", ...) or one of the tagged lists "CHECKSUM(S)(.txt)".
bool IsListName(const QString& FileName);

// One list's entries for the files a lookup wants, by the absolute path each names: the first
// entry of each type per file, in list order.
using TEntriesByFile = QHash<QString, std::vector<TListEntry>>;

// What the lookups of one compute share, and what a run that computes many files and writes none
// shares between them, for the folder last asked about: its listing, and its checksum lists, each
// read once (as it streams by) for the entries that name the files being computed. The files of
// a folder of thousands then cost one listing and one read of each list, not one per file.
class TSharedLookups {
public:
    // The listing of Folder; asking for another folder drops what was kept for the last one.
    std::shared_ptr<const hashfile::TFolderNames> FolderNames(const QString& Folder);
    // The names in Folder that make a file a checksum list and are of a size the lookup reads, in
    // name order.
    const QStringList& ListNames(const QString& Folder);
    // The files (any path form) a run is about to compute: a list read from now on keeps their
    // entries too, so their lookups need not read it again.
    void Want(const QStringList& Files);
    // ListFile's entries for DataFile and the wanted files, read when not yet read for DataFile;
    // null when it cannot be read (Reason then says why) or the reading was cancelled (GoOn).
    std::shared_ptr<const TEntriesByFile> Entries(const QString& ListFile, const QString& DataFile,
                                                  const TListReader::TGoOn& GoOn, QString& Reason);

private:
    struct TKept {
        std::shared_ptr<const TEntriesByFile> Entries;
        QSet<QString> Covers; // the files it was read for
        QString Reason;
    };
    QString fFolder;
    std::shared_ptr<const hashfile::TFolderNames> fNames;
    std::optional<QStringList> fListNames;
    QSet<QString> fWanted; // absolute paths
    std::map<QString, TKept> fLists;
};

// Finds the entries for one data file in the checksum lists of its folder: lists named for a type
// ("SHA256SUMS", "x.sha256", "x.sfv", ...) or the tagged lists ("CHECKSUM(S)(.txt)",
// "*-CHECKSUM", "CHECKSUM.<TYPE>*", "*_checksums.txt", "*-checksums.txt", "*SUMS*"). The folder
// is listed and each list read at most once (per Shared, when given); at most MaxLookupLists
// lists of at most MaxLookupListBytes each are read.
class TListLookup {
public:
    // NamedList, when given, is a list the user opened the file from: it comes first, wherever it is.
    explicit TListLookup(const QString& DataFile, const QString& NamedList = {},
                         std::shared_ptr<TSharedLookups> Shared = {});
    // Asked while the lists are read; false stops the reading (the lists not read give nothing).
    void SetGoOn(TListReader::TGoOn GoOn) { fGoOn = std::move(GoOn); }
    // The first entry (lists in name order) of Type that names the data file.
    std::optional<std::pair<QString, TListEntry>> Find(THashType Type);
    // Each list's first entry of Type for the data file, in the same order.
    std::vector<std::pair<QString, TListEntry>> FindAll(THashType Type);
    // The lists that are there but could not be read, and why.
    const std::vector<std::pair<QString, QString>>& Unreadable();

    static constexpr int MaxLookupLists = 32;
    static constexpr qint64 MaxLookupListBytes = qint64(8) << 20;

private:
    void Load();
    void Add(const QString& ListFile);

    QString fDataFile;
    QString fNamedList;
    std::shared_ptr<TSharedLookups> fShared;
    TListReader::TGoOn fGoOn;
    bool fLoaded = false;
    bool fCancelled = false;
    std::vector<std::pair<QString, std::vector<TListEntry>>> fLists; // list path, its entries for the file
    std::vector<std::pair<QString, QString>> fUnreadable;
};

// The path an entry names: relative names are taken from the list's folder, and a name with "\"
// that names no file is retried with "/".
QString ResolveName(const QString& ListFileName, const QString& Name);

} // namespace checksumlist
