// The companion hash-file format: reading the hash and the data-file name out of one, the line
// that is written, the backup name, and the binary-file test that chooses the line's form.
#pragma once

#include <QString>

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
// otherwise UTF-8 when valid, else Windows-1252; lines end at CR LF, LF or CR. Empty when the
// file cannot be read.
QString LoadJoinedText(const QString& FileName);

// The hash in joined hash-file text (after "=" trimmed of spaces, else before the first space,
// else all of it), not yet put in the configured case.
QString HashFromText(const QString& Text);

// The data-file name in joined hash-file text, joined to HashFileFolder (with its trailing "/")
// unless it holds a folder separator itself.
QString FileNameFromText(const QString& Text, const QString& HashFileFolder);

// The folder part of Path with its trailing "/"; empty for a bare name.
QString FolderOf(const QString& Path);

// The final path component.
QString NameOf(const QString& Path);

// The line a generated hash file holds (without its line end); the hash alone when the name
// holds a line break.
QString HashFileLine(const QString& Hash, const QString& DataFileName, bool IncludeFileName, bool Binary);

// The backup of a hash file: its extension's "." becomes ".~" (".~" appended without extension).
QString BackupFileName(const QString& FileName);

// The path with its final extension removed (setup.exe.md5 gives setup.exe).
QString WithoutExtension(const QString& Path);

// True when the file exists and its first bytes do not look like text.
bool IsBinaryFile(const QString& FileName);

// Rewrites the source's lines into the target, each followed by a single LF. The target is
// replaced only once the whole copy is written. False when the source cannot be read or the
// target cannot be written.
bool CopyTextFile(const QString& Source, const QString& Target);

} // namespace hashfile
