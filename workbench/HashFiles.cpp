// Companion hash files: finding them, reading their hash and data-file name, writing them.
#include "HashFiles.h"
#include "AnsiText.h"
#include "FileNames.h"
#include "FileReading.h"
#include "QelTextFile.h"
#include "SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hashfile {

bool FileExists(const QString& Path)
{
    if (Path.isEmpty()) return false;
    const filenames::TStatus status = filenames::Stat(Path);
    return status.Found() && !status.IsFolder();
}

bool IsRegularFile(const QString& Path)
{
    return !Path.isEmpty() && filenames::Stat(Path).IsRegular();
}

QString LoadJoinedText(const QString& FileName)
{
    QString text;
    if (!IsRegularFile(FileName)) return text;
    TQelTextLineReader reader(FileName, QelBytesForCharacters(MaxTextLength));
    QString line;
    while (text.size() < MaxTextLength && reader.ReadLine(line))
        text += line;
    text.truncate(MaxTextLength);
    return text;
}

TCompanionFinder::TCompanionFinder(const QString& DataFile, std::shared_ptr<const TFolderNames> Names)
    : fDataFile(DataFile)
    , fFolderNames(Names ? std::move(Names) : std::make_shared<TFolderNames>(FolderOf(DataFile)))
{
}

QString TCompanionFinder::Find(const QString& Extension)
{
    if (QString found = ExistingSpelling(fDataFile, Extension); !found.isEmpty()) return found;
    return ExistingSpelling(WithoutExtension(fDataFile), Extension);
}

QString TCompanionFinder::ExistingSpelling(const QString& Base, const QString& Extension)
{
    if (FileExists(Base + Extension)) return Base + Extension;
    if (!fListed) {
        // Both spellings start with the data file's name less its extension.
        fListed = true;
        const QString stem = NameOf(WithoutExtension(fDataFile));
        fNames = fFolderNames->Select([&stem](const QString& Name) { return Name.startsWith(stem); });
    }
    const QString baseName = NameOf(Base);
    for (const QString& name : fNames)
        if (name.size() == baseName.size() + Extension.size() && name.startsWith(baseName) &&
            QStringView(name).mid(baseName.size()).compare(Extension, Qt::CaseInsensitive) == 0 &&
            FileExists(FolderOf(Base) + name))
            return FolderOf(Base) + name;
    return {};
}

namespace {

// Removes leading (and, when asked, trailing) space characters only: tabs stay.
QString TrimSpaces(const QString& Text, bool Trailing)
{
    qsizetype begin = 0, end = Text.size();
    while (begin < end && Text[begin] == QLatin1Char(' '))
        ++begin;
    while (Trailing && end > begin && Text[end - 1] == QLatin1Char(' '))
        --end;
    return Text.mid(begin, end - begin);
}

} // namespace

QString HashFromText(const QString& Text, qsizetype HashLength)
{
    // "HASH  NAME" as we write it: the name may hold "=" (a file "p(x) = y") and must not be
    // taken for the "TYPE (NAME) = HASH" form.
    if (HashLength > 0 && Text.size() > HashLength && Text[HashLength] == u' ') {
        const QStringView hash = QStringView(Text).left(HashLength);
        if (std::all_of(hash.begin(), hash.end(),
                        [](QChar c) { return c.unicode() < 0x80 && std::isxdigit(c.unicode()); }))
            return hash.toString();
    }
    if (const qsizetype eq = Text.indexOf(QLatin1Char('=')); eq >= 0) return TrimSpaces(Text.mid(eq + 1), true);
    if (const qsizetype space = Text.indexOf(QLatin1Char(' ')); space >= 0) return Text.left(space);
    return Text;
}

QString FileNameFromText(const QString& Text, const QString& HashFileFolder)
{
    const qsizetype space = Text.indexOf(QLatin1Char(' '));
    if (space < 0) return Text;
    const QString name = TrimSpaces(Text.mid(space + 1), false);
    return name.contains(QLatin1Char('/')) ? name : HashFileFolder + name;
}

TFolderNames::TFolderNames(QString Folder)
    : fFolder(std::move(Folder))
{
}

QStringList TFolderNames::Select(const std::function<bool(const QString&)>& Wanted) const
{
    if (!fEntries) {
        fEntries.emplace();
        std::vector<filenames::TFolderEntry> entries;
        filenames::ListFolder(fFolder, entries);
        for (filenames::TFolderEntry& entry : entries)
            if (entry.Type != DT_DIR) fEntries->push_back({std::move(entry.Name), entry.Type == DT_REG});
    }
    const QString prefix =
        fFolder.isEmpty() || fFolder.endsWith(QLatin1Char('/')) ? fFolder : fFolder + QLatin1Char('/');
    QStringList names;
    for (const TEntry& entry : *fEntries) {
        if (!Wanted(entry.Name)) continue;
        // The entry's type is not always in the listing, and a link may lead to a folder.
        if (!entry.Regular && filenames::Stat(prefix + entry.Name).IsFolder()) continue;
        names << entry.Name;
    }
    names.sort();
    return names;
}

QString FolderOf(const QString& Path)
{
    const qsizetype slash = Path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : Path.left(slash + 1);
}

QString NameOf(const QString& Path)
{
    return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString AbsolutePath(const QString& Path)
{
    return QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
}

QString HashFileLine(const QString& Hash, const QString& DataFileName, bool IncludeFileName, bool Binary)
{
    // A line break in the name would split the line, and the reader joins lines: the hash alone
    // still verifies, since the hash file is found by its own name.
    if (!IncludeFileName || DataFileName.contains(QLatin1Char('\n')) || DataFileName.contains(QLatin1Char('\r')))
        return Hash;
    return Hash + (Binary ? QStringLiteral(" *") : QStringLiteral("  ")) + DataFileName;
}

namespace {

qsizetype ExtensionStart(const QString& Path)
{
    const qsizetype dot = Path.lastIndexOf(QLatin1Char('.'));
    return dot > Path.lastIndexOf(QLatin1Char('/')) ? dot : -1;
}

} // namespace

QString BackupFileName(const QString& FileName)
{
    const qsizetype dot = ExtensionStart(FileName);
    return dot < 0 ? FileName + QStringLiteral(".~")
                   : FileName.left(dot) + QStringLiteral(".~") + FileName.mid(dot + 1);
}

QString WithoutExtension(const QString& Path)
{
    const qsizetype dot = ExtensionStart(Path);
    return dot < 0 ? Path : Path.left(dot);
}

bool IsBinaryFile(const QString& FileName)
{
    if (!FileExists(FileName) || !IsRegularFile(FileName)) return false;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    char data[256] = {}; // a NUL always follows what is read
    const qint64 got = file.read(data, std::min<qint64>(size, 255));
    const qsizetype n = got > 0 ? static_cast<qsizetype>(got) : 0;
    if (size > n) {
        // A longer file must show a line break early, with no NUL before it.
        const char* cut = static_cast<const char*>(memchr(data, '\r', static_cast<std::size_t>(n)));
        if (!cut) cut = static_cast<const char*>(memchr(data, '\n', static_cast<std::size_t>(n)));
        if (!cut) return true;
        if (memchr(data, '\0', static_cast<std::size_t>(cut - data))) return true;
    }
    qsizetype length = static_cast<qsizetype>(strnlen(data, sizeof data));
    if (length > 0 && data[length - 1] == 26) --length; // a trailing Ctrl-Z
    if (length > 0 && static_cast<unsigned char>(data[0]) == 255) return true;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c(Windows1252ToUnicode(static_cast<unsigned char>(data[i])));
        const bool control = c.category() == QChar::Other_Control;
        if (control && !(c.isUpper() || c.isLower() || c.isDigit() || c.isSpace())) return true;
    }
    return false;
}

namespace {

using safewrite::FailToWrite;

[[noreturn]] void FailToRead(const QString& Source, int Error)
{
    const QString reason = filenames::ErrorText(Error);
    throw EQelFileError(QStringLiteral("Cannot read \"%1\": %2").arg(Source, reason), Source, reason);
}

// Copies what Fd holds from its current offset into Out, each line ended by a single LF: a line
// ends at CR LF, LF or CR, the last one also at the end. The bytes stay as they are, so a name
// that is not UTF-8 is written as the disk spells it.
void CopyLines(int Fd, const QString& Source, safewrite::TReplacement& Out)
{
    char buffer[16 * 1024];
    QByteArray lines;
    bool afterCr = false, lineOpen = false;
    for (;;) {
        const ssize_t got = ::read(Fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FailToRead(Source, errno);
        if (got == 0) break;
        lines.clear();
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            lineOpen = c != '\n' && c != '\r';
            lines += lineOpen ? c : '\n';
        }
        Out.Write(lines);
    }
    if (lineOpen) Out.Write("\n");
}

// Copies Target to its backup name. The copy is made under a name of its own and renamed into
// place, so runs that back up the same file at once never trip over each other's copy.
void KeepBackup(const QString& Target)
{
    const QString backup = BackupFileName(Target);
    const auto fail = [&](const QString& Reason) {
        FailToWrite(Target, QStringLiteral("The backup copy \"%1\" could not be made: %2").arg(backup, Reason));
    };
    const filereading::TFileDescriptor source(filenames::Open(Target, O_RDONLY));
    struct stat info {};
    if (source.Get() < 0 || ::fstat(source.Get(), &info) != 0) fail(filenames::ErrorText(errno));
    try {
        safewrite::TReplacement copy(backup, info.st_mode & 07777);
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t got = ::read(source.Get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) fail(filenames::ErrorText(errno));
            if (got == 0) break;
            copy.Write(QByteArrayView(buffer, got));
        }
        copy.Commit();
    } catch (const EQelFileError& error) {
        if (error.FileName() != backup) throw;
        fail(error.Reason());
    }
}

// A temporary file in the temporary folder, removed from the folder at once: it lives as long as
// its descriptor, so nothing stays behind however the write ends.
class TAnonymousTemporary {
public:
    explicit TAnonymousTemporary(const QString& Target)
    {
        // Qt answers an empty temporary folder when TMPDIR names none; the file would then be
        // made in the root folder.
        const QString folder = QDir::tempPath();
        if (folder.isEmpty())
            FailToWrite(Target, QStringLiteral("Cannot create a temporary file in \"%1\": No such folder")
                                    .arg(qEnvironmentVariable("TMPDIR")));
        QByteArray pattern = filenames::Encode(folder) + "/QVXXXXXX";
        fFd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fFd < 0)
            FailToWrite(Target, QStringLiteral("Cannot create a temporary file in \"%1\": %2")
                                    .arg(folder, filenames::ErrorText(errno)));
        ::unlink(pattern.constData());
        fName = filenames::Decode(pattern);
    }
    ~TAnonymousTemporary() { ::close(fFd); }
    TAnonymousTemporary(const TAnonymousTemporary&) = delete;
    TAnonymousTemporary& operator=(const TAnonymousTemporary&) = delete;

    int Fd() const { return fFd; }
    const QString& Name() const { return fName; }

private:
    int fFd = -1;
    QString fName;
};

} // namespace

void CopyTextFile(const QString& Source, const QString& Target)
{
    const filereading::TFileDescriptor source(filenames::Open(Source, O_RDONLY));
    if (source.Get() < 0) FailToRead(Source, errno);
    safewrite::TReplacement out(Target);
    CopyLines(source.Get(), Source, out);
    out.Commit();
}

void WriteHashFile(const QString& Target, const QString& Line)
{
    const TAnonymousTemporary temporary(Target);
    const QByteArray bytes = filenames::Encode(Line) + "\r\n";
    if (const int error =
            safewrite::WriteAll(temporary.Fd(), bytes.constData(), static_cast<std::size_t>(bytes.size())))
        FailToWrite(Target, QStringLiteral("Cannot write the temporary file \"%1\": %2")
                                .arg(temporary.Name(), filenames::ErrorText(error)));

    // The target is opened before the backup is made, so a target that cannot be replaced leaves
    // the older backup as it was.
    safewrite::TReplacement out(Target);
    if (FileExists(Target)) KeepBackup(Target);
    if (::lseek(temporary.Fd(), 0, SEEK_SET) != 0) FailToRead(temporary.Name(), errno);
    CopyLines(temporary.Fd(), temporary.Name(), out);
    out.Commit();
}

void WriteCompanion(const QString& Target, const QString& DataFile, const QString& Hash, bool IncludeFileName,
                    bool IgnoreBinaryMode)
{
    const bool binary = IncludeFileName && !IgnoreBinaryMode && IsBinaryFile(DataFile);
    WriteHashFile(Target, HashFileLine(Hash, NameOf(DataFile), IncludeFileName, binary));
}

} // namespace hashfile
