#include "HashFiles.h"
#include "AnsiText.h"
#include "FileNames.h"
#include "QelTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cctype>
#include <dirent.h>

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
    while (text.size() < MaxTextLength && reader.ReadLine(line)) text += line;
    text.truncate(MaxTextLength);
    return text;
}

TCompanionFinder::TCompanionFinder(const QString& DataFile, std::shared_ptr<const TFolderNames> Names)
    : fDataFile(DataFile), fFolderNames(Names ? std::move(Names) : std::make_shared<TFolderNames>(FolderOf(DataFile)))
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
    while (begin < end && Text[begin] == QLatin1Char(' ')) ++begin;
    while (Trailing && end > begin && Text[end - 1] == QLatin1Char(' ')) --end;
    return Text.mid(begin, end - begin);
}

} // namespace

QString HashFromText(const QString& Text, qsizetype HashLength)
{
    // "HASH  NAME" as we write it: the name may hold "=" (a file "p(x) = y") and must not be
    // taken for the "TYPE (NAME) = HASH" form.
    if (HashLength > 0 && Text.size() > HashLength && Text[HashLength] == u' ') {
        const QStringView hash = QStringView(Text).left(HashLength);
        if (std::all_of(hash.begin(), hash.end(), [](QChar c) { return c.unicode() < 0x80 && std::isxdigit(c.unicode()); }))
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

TFolderNames::TFolderNames(QString Folder) : fFolder(std::move(Folder)) {}

QStringList TFolderNames::Select(const std::function<bool(const QString&)>& Wanted) const
{
    if (!fEntries) {
        fEntries.emplace();
        std::vector<filenames::TFolderEntry> entries;
        filenames::ListFolder(fFolder, entries);
        for (filenames::TFolderEntry& entry : entries)
            if (entry.Type != DT_DIR) fEntries->push_back({std::move(entry.Name), entry.Type == DT_REG});
    }
    const QString prefix = fFolder.isEmpty() || fFolder.endsWith(QLatin1Char('/')) ? fFolder : fFolder + QLatin1Char('/');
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
    return dot < 0 ? FileName + QStringLiteral(".~") : FileName.left(dot) + QStringLiteral(".~") + FileName.mid(dot + 1);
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

[[noreturn]] void FailToWrite(const QString& Target, const QString& Reason)
{
    throw EQelFileError(QStringLiteral("Cannot write \"%1\": %2").arg(Target, Reason), Target, Reason);
}

void CopyTextLines(const QString& Source, QSaveFile& Out, const QString& Target)
{
    TQelTextLineReader reader(Source);
    QString line;
    while (reader.ReadLine(line)) {
        const QByteArray bytes = line.toUtf8() + '\n';
        if (Out.write(bytes) != bytes.size()) FailToWrite(Target, Out.errorString());
    }
}

void OpenForReplacing(QSaveFile& Out, const QString& Target)
{
    // A FIFO, device or socket is not a hash file to be replaced by one.
    if (FileExists(Target) && !IsRegularFile(Target)) FailToWrite(Target, QStringLiteral("Not a regular file"));
    if (!Out.open(QIODevice::WriteOnly)) FailToWrite(Target, Out.errorString());
}

void Commit(QSaveFile& Out, const QString& Target)
{
    if (!Out.commit()) FailToWrite(Target, Out.errorString());
}

void KeepBackup(const QString& Target)
{
    const QString backup = BackupFileName(Target);
    if (FileExists(backup)) QFile::remove(backup);
    QFile copy(Target);
    if (!copy.copy(backup))
        FailToWrite(Target, QStringLiteral("The backup copy \"%1\" could not be made: %2").arg(backup, copy.errorString()));
}

} // namespace

void CopyTextFile(const QString& Source, const QString& Target)
{
    QSaveFile out(Target);
    OpenForReplacing(out, Target);
    CopyTextLines(Source, out, Target);
    Commit(out, Target);
}

void WriteHashFile(const QString& Target, const QString& Line)
{
    // Qt answers an empty temporary folder when TMPDIR names none; the file would then be made
    // in the root folder.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty())
        FailToWrite(Target, QStringLiteral("Cannot create a temporary file in \"%1\": No such folder")
                                .arg(qEnvironmentVariable("TMPDIR")));
    QTemporaryFile temporary(folder + QStringLiteral("/QVXXXXXX"));
    if (!temporary.open())
        FailToWrite(Target, QStringLiteral("Cannot create a temporary file in \"%1\": %2")
                                .arg(folder, temporary.errorString()));
    const QByteArray bytes = Line.toUtf8() + "\r\n";
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        FailToWrite(Target, QStringLiteral("Cannot write the temporary file \"%1\": %2")
                                .arg(temporary.fileName(), temporary.errorString()));

    // The target is opened before the backup is made, so a target that cannot be replaced leaves
    // the older backup as it was.
    QSaveFile out(Target);
    OpenForReplacing(out, Target);
    if (FileExists(Target)) KeepBackup(Target);
    CopyTextLines(temporary.fileName(), out, Target);
    Commit(out, Target);
}

} // namespace hashfile
