// The companion hash-file format: reading the hash and the data-file name out of one, the line
// that is written, the backup name, and the binary-file test that chooses the line's form.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hashfile {

// Reading takes at most this many characters of a hash file, so a huge or endless file (a
// device, a runaway log) can neither exhaust memory nor hang the program.
constexpr qsizetype MaxTextLength = qsizetype(1) << 20;

// "Exists", said of a file: the path exists and is not a folder.
bool FileExists(const QString& Path);

// A regular file (or a link to one): what the text readers open. A FIFO, socket or device could
// block the program or never end, so it reads as empty.
bool IsRegularFile(const QString& Path);

// The file's lines joined with nothing between them: a byte-order mark selects UTF-8 or UTF-16,
// otherwise UTF-8 when valid, else Windows-1252; lines end at CR LF, LF or CR. Only the file's
// first MaxTextLength characters are read. Empty when the file is missing or not a regular file;
// raises EQelFileError when it exists but cannot be read.
QString LoadJoinedText(const QString& FileName);

// The entries of one folder (empty: the current one), listed on first use. The names come
// straight from the directory and an entry is looked at only when its name is wanted, so a
// download folder of thousands of files costs one listing.
class TFolderNames {
public:
    explicit TFolderNames(QString Folder);
    // The names Wanted accepts, in name order, folders and links to folders left out.
    QStringList Select(const std::function<bool(const QString&)>& Wanted) const;

private:
    struct TEntry {
        QString Name;
        bool Regular; // the listing says so; anything else is looked at when wanted
    };
    QString fFolder;
    mutable std::optional<std::vector<TEntry>> fEntries;
};

// The hash file of DataFile for a type with this extension, as the compare looks for it: DataFile
// + Extension, else DataFile with its extension replaced by Extension. On a case-sensitive file
// system the extension may be spelled in any letter case; the exact spelling is preferred, then
// the first other spelling in name order. Empty when neither exists. The folder is listed at most
// once per finder (or per Names shared with it), and only when an exact name is missing.
class TCompanionFinder {
public:
    explicit TCompanionFinder(const QString& DataFile, std::shared_ptr<const TFolderNames> Names = {});
    QString Find(const QString& Extension);

private:
    QString ExistingSpelling(const QString& Base, const QString& Extension);

    QString fDataFile;
    std::shared_ptr<const TFolderNames> fFolderNames;
    bool fListed = false;
    QStringList fNames; // names in the folder that begin like the data file's, in name order
};

// The hash in joined hash-file text, not yet put in the configured case: when the text starts with
// HashLength hex digits and a space ("HASH  NAME", as Generate writes it), those digits whatever
// the name holds; else after "=" trimmed of spaces ("TYPE (NAME) = HASH"), else before the first
// space, else all of it.
QString HashFromText(const QString& Text, qsizetype HashLength = 0);

// The data-file name in joined hash-file text, joined to HashFileFolder (with its trailing "/")
// unless it holds a folder separator itself.
QString FileNameFromText(const QString& Text, const QString& HashFileFolder);

// The folder part of Path with its trailing "/"; empty for a bare name.
QString FolderOf(const QString& Path);

// The final path component.
QString NameOf(const QString& Path);

// Path made absolute against the current folder, with "." and ".." resolved (no file is read).
QString AbsolutePath(const QString& Path);

// The line a generated hash file holds (without its line end); the hash alone when the name
// holds a line break.
QString HashFileLine(const QString& Hash, const QString& DataFileName, bool IncludeFileName, bool Binary);

// The backup of a hash file: its extension's "." becomes ".~" (".~" appended without extension).
QString BackupFileName(const QString& FileName);

// The path with its final extension removed (setup.exe.md5 gives setup.exe).
QString WithoutExtension(const QString& Path);

// True when the file exists and its first bytes do not look like text.
bool IsBinaryFile(const QString& FileName);

// Rewrites the source's lines into the target, each followed by a single LF, their bytes kept as
// they are. The target (a regular file or a link to one: the file it leads to) is replaced only
// once the whole copy is on the disk, keeping its permissions. Raises EQelFileError naming the
// file and the reason when the source cannot be read or the target cannot be written.
void CopyTextFile(const QString& Source, const QString& Target);

// Writes a hash file holding Line: first, ended by CR LF, to a "QV" temporary file, then (keeping a
// copy of an existing target under its backup name) into Target as CopyTextFile does. Raises
// EQelFileError naming Target and the reason when any step fails; Target then keeps its old
// content and no temporary file stays behind.
void WriteHashFile(const QString& Target, const QString& Line);

// The Generate rules: writes DataFile's hash file Target holding Hash, with the data file's name
// when IncludeFileName (marked binary, " *", for a binary file unless IgnoreBinaryMode), as
// WriteHashFile writes it.
void WriteCompanion(const QString& Target, const QString& DataFile, const QString& Hash, bool IncludeFileName,
                    bool IgnoreBinaryMode);

} // namespace hashfile
