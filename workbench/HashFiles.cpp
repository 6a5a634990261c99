#include "HashFiles.h"
#include "QelTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace hashfile {

bool FileExists(const QString& Path)
{
    if (Path.isEmpty()) return false;
    const QFileInfo info(Path);
    return info.exists() && !info.isDir();
}

bool IsRegularFile(const QString& Path)
{
    return !Path.isEmpty() && QFileInfo(Path).isFile();
}

QString LoadJoinedText(const QString& FileName)
{
    QString text;
    if (!IsRegularFile(FileName)) return text;
    try {
        TQelTextLineReader reader(FileName);
        QString line;
        while (text.size() < MaxTextLength && reader.ReadLine(line)) text += line;
    } catch (const EQelFileError&) {
        return {};
    }
    text.truncate(MaxTextLength);
    return text;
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

QString HashFromText(const QString& Text)
{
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

QString FolderOf(const QString& Path)
{
    const qsizetype slash = Path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : Path.left(slash + 1);
}

QString NameOf(const QString& Path)
{
    return Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1);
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
        const QChar c(QelWindows1252ToUnicode(static_cast<unsigned char>(data[i])));
        const bool control = c.category() == QChar::Other_Control;
        if (control && !(c.isUpper() || c.isLower() || c.isDigit() || c.isSpace())) return true;
    }
    return false;
}

bool CopyTextFile(const QString& Source, const QString& Target)
{
    QSaveFile out(Target);
    if (!out.open(QIODevice::WriteOnly)) return false;
    try {
        TQelTextLineReader reader(Source);
        QString line;
        while (reader.ReadLine(line)) {
            const QByteArray bytes = line.toUtf8() + '\n';
            if (out.write(bytes) != bytes.size()) return false;
        }
    } catch (const EQelFileError&) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace hashfile
