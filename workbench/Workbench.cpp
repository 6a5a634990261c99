#include "Workbench.h"
#include "HashFiles.h"
#include "Manifest.h"
#include "QelFileFind.h"
#include "QelShellLink.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <QDir>

using hashfile::FileExists;

namespace {

bool HasExtension(const QString& Path, const char* Extension)
{
    return FileNameExtension(Path).compare(QLatin1String(Extension), Qt::CaseInsensitive) == 0;
}

} // namespace

TWorkbench::TWorkbench(const IWorkbenchSettings& Settings, IWorkbenchUi& Ui, TResultModel& Results)
    : fSettings(Settings), fUi(Ui), fResults(Results), fShortcutResolver(&ReadShortcutTarget)
{
}

QString TWorkbench::ReadShortcutTarget(const QString& ShortcutFile)
{
    TQelShellLink link;
    link.SetFileName(ShortcutFile);
    link.Read();
    return link.Target();
}

QString TWorkbench::CannotOpenMessage(const QString& Path)
{
    // Qt cannot hold a name whose bytes are not valid in the locale's encoding: such a file
    // exists but cannot be reached, which "deleted or moved" would misstate.
    if (Path.contains(QChar::ReplacementCharacter))
        return QStringLiteral("Cannot open \"%1\".\rThe file name is not valid UTF-8; rename the file to open it.").arg(Path);
    return QStringLiteral("Cannot open \"%1\".\rThe file has been deleted or moved.").arg(Path);
}

void TWorkbench::SetFileName(const QString& FileName)
{
    fFileName = FileName;
    UpdateCommandStates();
}

void TWorkbench::UpdateCommandStates()
{
    const bool exists = FileExists(fFileName);
    fUi.SetCommandStates(exists, exists, fResults.Count() > 0);
}

bool TWorkbench::IsHashTypeSelected(THashType HashType)
{
    const std::optional<bool> checked = fSettings.HashTypeChecked(GetHashNameFromHashType(HashType));
    if (!checked) {
        fUi.ShowError(QStringLiteral("Unknown hash type."));
        return false;
    }
    return ForcedHashType == htUndefined ? *checked : HashType == ForcedHashType;
}

QString TWorkbench::HashCase(const QString& HashString) const
{
    return ::HashCase(HashString, fSettings.HashCaseIndex());
}

void TWorkbench::ComputeButtonClick()
{
    const QString path = fFileName;
    if (!FileExists(path)) {
        fResults.Clear();
        if (!path.isEmpty()) fUi.ShowError(CannotOpenMessage(path));
        return;
    }
    fUi.SetCommandStates(false, false, false);

    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    const qint64 threshold = static_cast<qint64>(fSettings.FileSizeWarningThreshold()) * 1000000;
    bool goAhead = true;
    if (size > threshold)
        goAhead = fUi.AskQuestion(
            QStringLiteral("The file size is pretty large. Do you still want to compute hash(es) for this file?"));

    if (goAhead) {
        fUi.SetWaitCursor(true);
        fResults.Clear();
        auto selected = [this](THashType t) { return IsHashTypeSelected(t); };
        fComputer.InitSelected(selected);
        const THashComputer::TOutcome outcome = fComputer.ReadAndFinish(
            path, selected, [this](THashType t, const QString& hex) { DisplayHash(t, hex); },
            [this, size](qint64 done) { return fUi.ShowProgress(done, size); });
        fUi.EndProgress();
        // A file deleted while it was read was still read whole, but its rows were not shown:
        // that is a failure too, not a silent empty list.
        if (outcome == THashComputer::TOutcome::ReadFailed ||
            (outcome == THashComputer::TOutcome::Finished && !FileExists(path)))
            fUi.ShowError(QStringLiteral("An error occurred while reading the file."));
        fUi.SetWaitCursor(false);
    }

    fResults.Sort(TResultModel::colHashType, true);
    UpdateCommandStates();
}

bool TWorkbench::DisplayHash(THashType HashType, const QString& HashString)
{
    if (!FileExists(fFileName)) return false;
    const QString name = GetHashNameFromHashType(HashType);
    if (name.isEmpty()) return false;

    TResultRow row;
    row.Caption = name;
    row.Computed = HashCase(HashString);
    const QString extension = HashFileExtension(HashType);
    QString hashFile = fFileName + extension;
    if (!FileExists(hashFile)) hashFile = hashfile::WithoutExtension(fFileName) + extension;
    row.Filed = ReadHashFromHashFile(hashFile);
    ::UpdateHashState(row);
    fResults.Add(row);
    return true;
}

void TWorkbench::UpdateHashState(int Row)
{
    TResultRow row = fResults.Row(Row);
    ::UpdateHashState(row);
    fResults.SetRow(Row, row);
}

QString TWorkbench::ReadHashFromHashFile(const QString& FileName) const
{
    if (!FileExists(FileName)) return {};
    return HashCase(hashfile::HashFromText(hashfile::LoadJoinedText(FileName)));
}

QString TWorkbench::ReadFileFromHashFile(const QString& FileName) const
{
    if (!FileExists(FileName)) return {};
    return hashfile::FileNameFromText(hashfile::LoadJoinedText(FileName), hashfile::FolderOf(FileName));
}

bool TWorkbench::WriteHashToHashFile(const QString& FileName, const QString& HashString)
{
    if (HashString.isEmpty()) return false;

    // The line goes to a temporary file first; the target is touched only once that worked, so an
    // existing hash file is never replaced by empty content.
    QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/QVXXXXXX"));
    const bool includeName = fSettings.IncludeFileNameInHashFile();
    const bool binary = includeName && !fSettings.IgnoreBinaryModeInHashFile() && hashfile::IsBinaryFile(fFileName);
    const QString line = hashfile::HashFileLine(HashString, hashfile::NameOf(fFileName), includeName, binary);
    const QByteArray bytes = line.toUtf8() + "\r\n";
    if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush()) return FileExists(FileName);

    if (FileExists(FileName)) {
        const QString backup = hashfile::BackupFileName(FileName);
        if (FileExists(backup)) QFile::remove(backup);
        QFile::copy(FileName, backup);
    }
    hashfile::CopyTextFile(temporary.fileName(), FileName);
    return FileExists(FileName);
}

bool TWorkbench::GenerateHashFile(THashType HashType, THashSource HashSource)
{
    const QString name = GetHashNameFromHashType(HashType);
    if (name.isEmpty()) return false;
    const int rowIndex = fResults.FindListItem(name, 0);
    if (rowIndex < 0) return false;

    QString hash;
    if (HashSource == hsApplication) {
        hash = fResults.Row(rowIndex).Computed;
    } else if (HashSource == hsClipboard) {
        if (const std::optional<QString> clip = fUi.ClipboardText()) {
            QString text = *clip;
            text.remove(QLatin1Char(' ')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            hash = HashCase(text);
        }
    } else {
        return false;
    }

    const int length = GetHashLengthFromHashType(HashType);
    if (hash.size() != length) {
        fUi.ShowError(QStringLiteral("Incorrect hash length. %1 hash should be %2 chars long.").arg(name).arg(length));
        return false;
    }
    if (!WriteHashToHashFile(fFileName + HashFileExtension(HashType), hash)) return false;

    TResultRow row = fResults.Row(rowIndex);
    row.Filed = hash;
    ::UpdateHashState(row);
    fResults.SetRow(rowIndex, row);
    return true;
}

void TWorkbench::GenerateButtonClick()
{
    for (int t = htCRC16; t <= htTiger; ++t)
        if (IsHashTypeSelected(THashType(t))) GenerateHashFile(THashType(t), hsApplication);
}

void TWorkbench::GenerateHashFiledFromHashComputed(int SelectedRow)
{
    if (SelectedRow < 0 || SelectedRow >= fResults.Count()) return;
    GenerateHashFile(GetHashTypeFromHashName(fResults.Row(SelectedRow).Caption), hsApplication);
}

void TWorkbench::GenerateHashFiledFromClipboard(int SelectedRow)
{
    if (SelectedRow < 0 || SelectedRow >= fResults.Count()) return;
    GenerateHashFile(GetHashTypeFromHashName(fResults.Row(SelectedRow).Caption), hsClipboard);
}

void TWorkbench::ProcessVMwareManifestFile(const QString& FileName)
{
    if (!FileExists(FileName)) {
        fUi.ShowError(CannotOpenMessage(FileName));
        return;
    }
    const QStringList lines = manifest::LoadLines(FileName);

    const std::optional<QString> chosen = fUi.ChooseFile(manifest::ListedNames(lines));
    if (!chosen) return;
    const QString name = *chosen;
    SetFileName(hashfile::FolderOf(FileName) + name);

    for (const QString& line : lines)
        for (THashType type : manifest::ManifestTypes)
            if (manifest::MatchHash(line, type, name)) ForcedHashType = type;
    ComputeButtonClick();
    ForcedHashType = htUndefined;

    for (int i = 0; i < fResults.Count(); ++i) {
        TResultRow row = fResults.Row(i);
        row.Filed.clear();
        const THashType type = GetHashTypeFromHashName(row.Caption);
        if (type == htMD5 || type == htSHA1 || type == htSHA256) {
            for (const QString& line : lines) {
                if (const std::optional<QString> hash = manifest::MatchHash(line, type, name)) {
                    row.Filed = HashCase(*hash);
                    break;
                }
            }
        }
        ::UpdateHashState(row);
        fResults.SetRow(i, row);
    }
}

QString TWorkbench::ChooseSibling(const QString& Target)
{
    const QString folder = hashfile::FolderOf(Target);
    TQelFileFind finder;
    finder.SetRecursive(false);
    finder.SetMatchEnabled(false);
    finder.SetStartDir(folder.isEmpty() ? QStringLiteral(".") : folder);
    finder.SetFilePattern(hashfile::NameOf(Target) + QStringLiteral(".*"));
    try {
        finder.Execute();
    } catch (...) {
        // A failed search leaves what it found so far.
    }
    QStringList candidates;
    for (const QString& found : finder.FilesFound())
        if (!IsHashFileExt(found)) candidates << found;
    if (candidates.size() == 1) return candidates.first();

    QStringList names;
    for (const QString& found : candidates) names << hashfile::NameOf(found);
    const std::optional<QString> chosen = fUi.ChooseFile(names);
    return chosen ? folder + *chosen : QString();
}

std::optional<QString> TWorkbench::ResolveTarget(QString Target, QString& HashFile)
{
    HashFile.clear();
    if (HasExtension(Target, ".lnk")) {
        // A shortcut that cannot be read ends the resolution with the reader's own message.
        try {
            Target = fShortcutResolver(Target);
        } catch (const std::exception& error) {
            fUi.ShowError(QString::fromStdString(error.what()));
            return std::nullopt;
        }
    }
    if (IsHashFileExt(Target)) {
        HashFile = Target;
        const QString named = ReadFileFromHashFile(Target);
        Target = FileExists(named) ? named : hashfile::WithoutExtension(Target);
        if (!FileExists(Target)) Target = ChooseSibling(Target);
    }
    return Target;
}

void TWorkbench::HandOver(const QString& Target, const QString& HashFile)
{
    if (HasExtension(Target, ".mf")) {
        ProcessVMwareManifestFile(Target);
        return;
    }
    SetFileName(Target);
    ForcedHashType = GetHashTypeFromFileName(HashFile);
    ComputeButtonClick();
    ForcedHashType = htUndefined;
}

void TWorkbench::ResolveCommandLine(const QStringList& Arguments)
{
    if (Arguments.isEmpty()) {
        if (!fSettings.RememberLastOpenedFile()) return;
        const QString last = fSettings.LastOpenedFile();
        if (FileExists(last)) {
            SetFileName(last);
            ComputeButtonClick();
        }
        return;
    }
    // An unquoted path with blanks, split by the shell, is put back together.
    const QString joined = Arguments.join(QLatin1Char(' '));
    if (!FileExists(joined)) return;
    QString hashFile;
    if (const std::optional<QString> target = ResolveTarget(joined, hashFile)) HandOver(*target, hashFile);
}

void TWorkbench::ResolveDrop(const QStringList& Files)
{
    if (Files.size() != 1) return;
    QString hashFile;
    const std::optional<QString> target = ResolveTarget(Files.first(), hashFile);
    if (!target || !FileExists(*target)) return;
    HandOver(*target, hashFile);
}
