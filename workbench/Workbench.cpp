// The workbench: the commands of the main window (Compute, Generate, the clipboard, manifests,
// checksum lists) as logic that talks to the user through IWorkbenchUi.
#include "Workbench.h"

#include "FileNames.h"
#include "FiledHash.h"
#include "HashFiles.h"
#include "Manifest.h"
#include "QelFileFind.h"
#include "QelShellLinkFile.h"
#include "QelTextFile.h"

#include <QDir>

#include <algorithm>
#include <cctype>

using hashfile::FileExists;

namespace {

// Callers pass the extension with its dot, as ".lnk"; the comparison ignores case, so "A.LNK"
// matches too.
bool HasExtension(const QString& Path, const char* Extension)
{
    return FileNameExtension(Path).compare(QLatin1String(Extension), Qt::CaseInsensitive) == 0;
}

// A hash as copied from a web page or a mail: blanks and line breaks inside it are dropped, as
// by Generate and Compare alike.
QString ClipboardHash(const QString& Text)
{
    // "ab 12\r\n" becomes "ab12". Other white space, such as a non-breaking space, stays and fails
    // IsHex later.
    QString hash = Text;
    hash.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return hash;
}

bool IsHex(const QString& Text)
{
    // Code units of 128 and above never count as hex digits. An empty text passes, because all_of
    // holds on an empty range.
    return std::all_of(Text.begin(), Text.end(),
                       [](QChar c) { return std::isxdigit(c.unicode()) && c.unicode() < 128; });
}

} // namespace

// ResolveTarget reads shortcuts through fShortcutResolver, which starts as ReadShortcutTarget.
TWorkbench::TWorkbench(const IWorkbenchSettings& Settings, IWorkbenchUi& Ui, TResultModel& Results)
    : fSettings(Settings)
    , fUi(Ui)
    , fResults(Results)
    , fShortcutResolver(&ReadShortcutTarget)
{
}

QString TWorkbench::ReadShortcutTarget(const QString& ShortcutFile)
{
    return QelReadShellLink(ShortcutFile).Target;
}

QString TWorkbench::CannotOpenMessage(const QString& Path)
{
    // The '\r' is the line break these messages use, as does the join of ReadErrors in RunCompute.
    return QStringLiteral("Cannot open \"%1\".\rThe file has been deleted or moved.").arg(Path);
}

namespace {

QString WithReason(const char* Verb, const QString& Path, const QString& Reason)
{
    // An empty reason becomes "Unknown error", and a final period is added once: "Disk full" gives
    // "Cannot write "x".\rDisk full.".
    QString reason = Reason.isEmpty() ? QStringLiteral("Unknown error") : Reason;
    if (!reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
    return QStringLiteral("Cannot %1 \"%2\".\r%3").arg(QLatin1String(Verb), Path, reason);
}

} // namespace

QString TWorkbench::CannotReadMessage(const QString& Path, const QString& Reason)
{
    return WithReason("read", Path, Reason);
}

QString TWorkbench::CannotWriteMessage(const QString& Path, const QString& Reason)
{
    return WithReason("write", Path, Reason);
}

void TWorkbench::SetFileName(const QString& FileName)
{
    fFileName = FileName;
    // Every change of file refreshes the command states at once.
    UpdateCommandStates();
}

void TWorkbench::UpdateCommandStates()
{
    const bool exists = FileExists(fFileName);
    // The first two states follow whether the file exists; the third follows whether the list
    // holds any result.
    fUi.SetCommandStates(exists, exists, fResults.Count() > 0);
}

bool TWorkbench::IsHashTypeSelected(THashType HashType, THashType Forced)
{
    const std::optional<bool> checked = fSettings.HashTypeChecked(GetHashNameFromHashType(HashType));
    // A name the settings do not know is reported and counts as unselected, even when a type is
    // forced.
    if (!checked) {
        fUi.ShowError(QStringLiteral("Unknown hash type."));
        return false;
    }
    if (Forced == htUndefined) Forced = ForcedHashType();
    // With no forced type from the caller, ForcedHashType() is asked. When both are undefined, the
    // stored check decides; otherwise only the forced type counts, so a run forced to SHA1
    // computes SHA1 alone whatever is checked.
    return Forced == htUndefined ? *checked : HashType == Forced;
}

QString TWorkbench::HashCase(const QString& HashString) const
{
    return ::HashCase(HashString, fSettings.HashCase());
}

void TWorkbench::Compute(const TRunRequest& Request)
{
    TRun run{Request, {}, {}, {}};
    // The run is known only while it lasts, whatever ends it.
    struct TCurrent {
        // Outer holds fRun as it was, so a nested Compute gives the outer run back rather than
        // null when it ends.
        TRun*& Current;
        TRun* const Outer;
        ~TCurrent() { Current = Outer; }
    } current{fRun, fRun};
    fRun = &run;
    RunCompute(run);
}

void TWorkbench::RunCompute(TRun& Run)
{
    // The name is read once, and the run's companions and lists are built for this path.
    const QString path = fFileName;
    if (!FileExists(path)) {
        fResults.Clear();
        // An empty name clears the list silently; a name that no longer exists clears it and is
        // reported.
        if (!path.isEmpty()) fUi.ShowError(CannotOpenMessage(path));
        return;
    }
    // Every command stays off for the run; UpdateCommandStates at the end turns them on again.
    fUi.SetCommandStates(false, false, false);

    // A device or FIFO has no size to count towards.
    const filenames::TStatus status = filenames::Stat(path);
    // The -1 of a non-regular file never exceeds the threshold, which is 0 or more, so no question
    // is asked; ShowProgress then gets -1 as its total.
    const qint64 size = status.IsRegular() ? qint64(status.Info.st_size) : -1;
    // The setting counts millions of bytes: 100 gives 100,000,000. The cast comes before the
    // product so a large setting cannot overflow int.
    const qint64 threshold = static_cast<qint64>(fSettings.FileSizeWarningThreshold()) * 1000000;
    bool goAhead = true;
    // Strictly larger: with a threshold of 0, every non-empty regular file asks first.
    if (size > threshold)
        goAhead = fUi.AskQuestion(
            QStringLiteral("The file size is pretty large. Do you still want to compute hash(es) for this file?"));

    if (goAhead) {
        fUi.SetWaitCursor(true);
        fResults.Clear();
        // One listing of the folder serves both lookups.
        const auto shared = fSharedLookups ? fSharedLookups : std::make_shared<checksumlist::TSharedLookups>();
        Run.Companions.emplace(path, shared->FolderNames(hashfile::FolderOf(path)));
        Run.Lists.emplace(path, Run.Request.NamedList, shared);
        // Forced is left undefined here, so the run's forced type comes through ForcedHashType()
        // while fRun points at this run.
        auto selected = [this](THashType t) { return IsHashTypeSelected(t); };
        fComputer.InitSelected(selected);
        // Display adds one row for each hash as it finishes; the progress callback measures bytes
        // done against size.
        const THashComputer::TOutcome outcome = fComputer.ReadAndFinish(
            path, selected, [this, &Run](THashType t, const QString& hex) { Display(Run, t, hex); },
            [this, size](qint64 done) { return fUi.ShowProgress(done, size); });
        // The progress ends on every outcome, before any message is shown.
        fUi.EndProgress();
        // A file deleted while it was read was still read whole, but its rows were not shown:
        // that is a failure too, not a silent empty list.
        if (outcome == THashComputer::TOutcome::ReadFailed ||
            (outcome == THashComputer::TOutcome::Finished && !FileExists(path)))
            fUi.ShowError(QStringLiteral("An error occurred while reading the file."));
        else if (outcome == THashComputer::TOutcome::Cancelled)
            fUi.NothingDone(TNothingDone::Cancelled, path);
        // A hash file that is there but unreadable is not "no hash file": its row says N/A, and
        // this says why.
        if (!Run.ReadErrors.isEmpty()) fUi.ShowError(Run.ReadErrors.join(QLatin1Char('\r')));
        fUi.SetWaitCursor(false);
    } else {
        // Declining keeps the previous rows, since the list is cleared only when computing goes
        // ahead.
        fUi.NothingDone(TNothingDone::SizeDeclined, path);
    }

    // Reached on both branches, so the rows end up sorted by type name ascending either way.
    fUi.SortResults(fResults, TResultModel::colHashType, true);
    UpdateCommandStates();
}

bool TWorkbench::DisplayHash(THashType HashType, const QString& HashString)
{
    // Outside a run, a throwaway run with an empty request serves. Its companions and lists are
    // read for this one call and then dropped.
    if (fRun) return Display(*fRun, HashType, HashString);
    const TRunRequest none;
    TRun run{none, {}, {}, {}};
    return Display(run, HashType, HashString);
}

bool TWorkbench::Display(TRun& Run, THashType HashType, const QString& HashString)
{
    // No row is added for a file that is gone or for a type with no name; false tells the caller
    // so.
    if (!FileExists(fFileName)) return false;
    const QString name = GetHashNameFromHashType(HashType);
    if (name.isEmpty()) return false;

    TResultRow row;
    row.Caption = name;
    // UpdateHashState compares case-sensitively, so Computed takes the settings' case here. The
    // filed hash gets the same case through the HashCase argument of Find below.
    row.Computed = HashCase(HashString);
    // A manifest supplies the filed hashes itself, so companions are not even read then.
    TFiledHash filed;
    if (!Run.Request.FiledFromManifest) {
        // Made here when Display runs outside RunCompute, and then without shared lookups.
        if (!Run.Lists) Run.Lists.emplace(fFileName, Run.Request.NamedList);
        // Reading the lists beside the file can take a while: the run's Cancel stops it.
        Run.Lists->SetGoOn([this] { return fUi.ShowProgress(0, -1); });
        // The run's ReadErrors goes along, and RunCompute shows what has gathered there once the
        // whole file is done.
        filed = filedhash::Find(HashType, HashFileFor(Run, HashType), *Run.Lists, Run.Request.NamedList,
                                fSettings.HashCase(), Run.ReadErrors);
    }
    // With a manifest, filed stays as default-constructed; ProcessVMwareManifestFile fills Filed
    // after the run.
    filedhash::Apply(filed, row);
    fResults.Add(row);
    return true;
}

QString TWorkbench::HashFileFor(TRun& Run, THashType HashType)
{
    const QString& named = Run.Request.NamedHashFile;
    // A hash file named when opening serves only the type its own name gives; every other type
    // looks for a companion.
    if (!named.isEmpty() && GetHashTypeFromFileName(named) == HashType) return named;
    if (!Run.Companions) Run.Companions.emplace(fFileName);
    return Run.Companions->Find(HashFileExtension(HashType));
}

void TWorkbench::UpdateHashState(int Row)
{
    // The row is a copy: its verdict is recomputed from its Computed and Filed, and the whole row
    // goes back through SetRow.
    TResultRow row = fResults.Row(Row);
    ::UpdateHashState(row);
    fResults.SetRow(Row, row);
}

QString TWorkbench::ReadHashFromHashFile(const QString& FileName) const
{
    // Read in the settings' case, so it compares with Computed.
    return filedhash::ReadHashFile(FileName, fSettings.HashCase());
}

QString TWorkbench::ReadFileFromHashFile(const QString& FileName) const
{
    // A missing hash file names no file, so ResolveTarget falls back to the hash file's name
    // without its extension.
    if (!FileExists(FileName)) return {};
    return hashfile::FileNameFromText(hashfile::LoadJoinedText(FileName), hashfile::FolderOf(FileName));
}

bool TWorkbench::WriteHashToHashFile(const QString& FileName, const QString& HashString)
{
    // An empty hash writes nothing and counts as not written rather than as a failed write.
    if (HashString.isEmpty()) return false;
    hashfile::WriteCompanion(FileName, fFileName, HashString, fSettings.IncludeFileNameInHashFile(),
                             fSettings.IgnoreBinaryModeInHashFile());
    return true;
}

bool TWorkbench::GenerateHashFile(THashType HashType, THashSource HashSource)
{
    // Both NotWritten and WriteFailed give false here.
    return Generate(HashType, HashSource) == TGenerated::Written;
}

TWorkbench::TGenerated TWorkbench::Generate(THashType HashType, THashSource HashSource)
{
    const QString name = GetHashNameFromHashType(HashType);
    if (name.isEmpty()) return TGenerated::NotWritten;
    const int rowIndex = fResults.FindListItem(name, 0);
    // A type with no row is skipped silently, so Generate needs a Compute that listed that type.
    if (rowIndex < 0) return TGenerated::NotWritten;

    QString hash;
    if (HashSource == hsApplication) {
        hash = fResults.Row(rowIndex).Computed;
    } else if (HashSource == hsClipboard) {
        // With no clipboard text the hash stays empty, and the length check below then refuses it
        // with a message.
        if (const std::optional<QString> clip = fUi.ClipboardText()) {
            hash = HashCase(ClipboardHash(*clip));
        }
    } else {
        return TGenerated::NotWritten;
    }

    const int length = GetHashLengthFromHashType(HashType);
    // A wrong length, including an empty hash, is refused with a message naming the expected
    // length.
    if (hash.size() != length) {
        fUi.ShowError(QStringLiteral("Incorrect hash length. %1 hash should be %2 chars long.").arg(name).arg(length));
        return TGenerated::NotWritten;
    }
    // Only a hash file that now holds the hash may show it as filed.
    const QString target = fFileName + HashFileExtension(HashType);
    try {
        if (!WriteHashToHashFile(target, hash)) return TGenerated::NotWritten;
    } catch (const EQelFileError& error) {
        fUi.ShowError(CannotWriteMessage(target, error.Reason()));
        // A separate outcome from NotWritten, so GenerateSelected can stop at the first write that
        // fails.
        return TGenerated::WriteFailed;
    }

    // The row is read again after the write; FiledFrom records the new file, and the verdict is
    // recomputed.
    TResultRow row = fResults.Row(rowIndex);
    row.Filed = hash;
    row.FiledFrom = target;
    ::UpdateHashState(row);
    fResults.SetRow(rowIndex, row);
    return TGenerated::Written;
}

void TWorkbench::GenerateButtonClick()
{
    GenerateSelected(hsApplication);
}

bool TWorkbench::GenerateSelected(THashSource HashSource, THashType ForcedHashType)
{
    // A NotWritten type, such as one with no row or a wrong length, does not stop the loop. Only a
    // failed write ends it with false, and files already written stay.
    for (const THashTypeInfo& info : HashCatalogue())
        if (IsHashTypeSelected(info.Type, ForcedHashType) && Generate(info.Type, HashSource) == TGenerated::WriteFailed)
            return false;
    return true;
}

void TWorkbench::GenerateHashFiledFromHashComputed(int SelectedRow)
{
    // An index out of range, such as -1 for no selection, is ignored.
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
    // Tested first, so a missing manifest gets the "deleted or moved" message rather than a read
    // error.
    if (!FileExists(FileName)) {
        fUi.ShowError(CannotOpenMessage(FileName));
        return;
    }
    QStringList lines;
    try {
        lines = manifest::LoadLines(FileName);
    } catch (const EQelFileError& error) {
        fUi.ShowError(CannotReadMessage(FileName, error.Reason()));
        return;
    }

    const std::optional<QString> chosen = fUi.ChooseFile(manifest::ListedNames(lines));
    if (!chosen) {
        fUi.NothingDone(TNothingDone::NoManifestChoice, FileName);
        return;
    }
    const QString name = *chosen;
    SetFileName(hashfile::FolderOf(FileName) + name);

    TRunRequest request;
    request.FiledFromManifest = true;
    // Every line is tried with every manifest type, and the last match wins. The run is then
    // forced to that one type for the chosen file.
    for (const QString& line : lines)
        for (THashType type : manifest::ManifestTypes)
            if (manifest::MatchHash(line, type, name)) request.ForcedHashType = type;
    // FiledFromManifest keeps Display from reading companion hash files or lists.
    Compute(request);

    for (int i = 0; i < fResults.Count(); ++i) {
        TResultRow row = fResults.Row(i);
        // Filed is cleared on each row. Only MD5, SHA1 and SHA256 get it back, from the first
        // matching line, so any other row ends N/A.
        row.Filed.clear();
        const THashType type = GetHashTypeFromHashName(row.Caption);
        if (type == htMD5 || type == htSHA1 || type == htSHA256) {
            for (const QString& line : lines) {
                if (const std::optional<QString> hash = manifest::MatchHash(line, type, name)) {
                    // Cased like Computed, so the exact comparison in UpdateHashState works.
                    row.Filed = HashCase(*hash);
                    break;
                }
            }
        }
        ::UpdateHashState(row);
        fResults.SetRow(i, row);
    }
}

void TWorkbench::ProcessChecksumList(const QString& FileName)
{
    if (!FileExists(FileName)) {
        fUi.ShowError(CannotOpenMessage(FileName));
        return;
    }
    TChecksumList list;
    try {
        list = checksumlist::Read(FileName);
    } catch (const EQelFileError& error) {
        fUi.ShowError(CannotReadMessage(FileName, error.Reason()));
        return;
    }
    // A readable list with no entries is reported and offers no choice.
    if (list.Entries.empty()) {
        fUi.ShowError(NoChecksumLinesMessage(FileName));
        return;
    }
    QStringList names;
    // Each name is offered once, in first-seen order, even when the list holds it under several
    // types.
    for (const TListEntry& entry : list.Entries)
        if (!names.contains(entry.Name)) names << entry.Name;
    const TListChoice choice = fUi.ChooseListEntry(names);
    switch (choice.Kind) {
    case TListChoice::Nothing:
        fUi.NothingDone(TNothingDone::NoManifestChoice, FileName);
        break;
    case TListChoice::CheckAll:
        fUi.ShowListCheck(FileName, list);
        break;
    case TListChoice::Entry:
        OpenListEntry(FileName, choice.Name);
        break;
    }
}

QString TWorkbench::NoChecksumLinesMessage(const QString& ListFile)
{
    return QStringLiteral("No properly formatted checksum lines were found in \"%1\".").arg(ListFile);
}

void TWorkbench::OpenListEntry(const QString& ListFile, const QString& Name)
{
    SetFileName(checksumlist::ResolveName(ListFile, Name));
    // The entry's type alone when the list names the file with one type, as a manifest does.
    THashType only = htUndefined;
    try {
        for (const TListEntry& entry : checksumlist::Read(ListFile).Entries) {
            if (entry.Name != Name) continue;
            // only stays a type while every entry for Name has that type. A second, different type
            // makes it undefined and ends the loop: entries MD5 then SHA1 for "a.iso" compute
            // every checked type, while two MD5 lines compute MD5 alone. A name with no entry
            // leaves it undefined.
            only = only == htUndefined || only == entry.Type ? entry.Type : htUndefined;
            if (only == htUndefined) break;
        }
    } catch (const EQelFileError&) {
        // The compute run says nothing filed then; the list was readable when it was offered.
    }
    TRunRequest request;
    request.ForcedHashType = only;
    // NamedList makes the run's lists read this list for filed hashes.
    request.NamedList = ListFile;
    Compute(request);
}

void TWorkbench::CompareWithClipboard()
{
    const std::optional<QString> clip = fUi.ClipboardText();
    // Without clipboard text the hash is empty. It passes IsHex, but no computed hash has length
    // 0, so the "no hash of the length" message follows.
    const QString hash = clip ? ClipboardHash(*clip) : QString();
    if (!hash.isEmpty() && !IsHex(hash)) {
        fUi.ShowInformation(QStringLiteral("The clipboard holds no hash: a hash is written in the digits 0-9 and the "
                                           "letters A-F."));
        return;
    }
    QStringList compared;
    int matched = -1;
    for (int i = 0; i < fResults.Count(); ++i) {
        const TResultRow& row = fResults.Row(i);
        // Only rows of the same length are compared: a 40-character clipboard hash is compared
        // only with 40-character computed hashes.
        if (row.Computed.isEmpty() || row.Computed.size() != hash.size()) continue;
        compared << row.Caption;
        // The first match ignoring case wins; later rows of that length still go into compared,
        // but that list is shown only when nothing matched.
        if (matched < 0 && row.Computed.compare(hash, Qt::CaseInsensitive) == 0) matched = i;
    }
    if (matched >= 0) {
        TResultRow row = fResults.Row(matched);
        // Cased like Computed, so the case-sensitive check in UpdateHashState agrees with the
        // match above and gives Match.
        row.Filed = HashCase(hash);
        row.FiledFrom = QStringLiteral("the clipboard");
        ::UpdateHashState(row);
        fResults.SetRow(matched, row);
        return;
    }
    if (compared.isEmpty())
        fUi.ShowInformation(QStringLiteral("The clipboard holds no hash of the length of a computed hash."));
    else
        fUi.ShowInformation(
            QStringLiteral("The hash on the clipboard matches none of the computed hashes (compared with %1).")
                .arg(compared.join(QStringLiteral(", "))));
}

QString TWorkbench::ChooseSibling(const QString& Target, const QString& HashFile)
{
    // The search runs in the target's folder, or in "." when the target has none.
    const QString folder = hashfile::FolderOf(Target);
    TQelFileFind finder;
    finder.SetRecursive(false);
    finder.SetMatchEnabled(false);
    finder.SetStartDir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Finds the names that start with the target's name and a dot. Hash files are dropped next, so
    // the hash file itself is never offered.
    finder.SetFilePattern(hashfile::NameOf(Target) + QStringLiteral(".*"));
    try {
        finder.Execute();
    } catch (const EQelFileFind&) {
        // A failed search leaves what it found so far.
    }
    QStringList candidates;
    for (const QString& found : finder.FilesFound())
        if (!IsHashFileExt(found)) candidates << found;
    // A single candidate is taken without asking. None, or several, go to ChooseFile, with an
    // empty list when there are none.
    if (candidates.size() == 1) return candidates.first();

    QStringList names;
    for (const QString& found : candidates)
        names << hashfile::NameOf(found);
    const std::optional<QString> chosen = fUi.ChooseFile(names);
    if (!chosen)
        fUi.NothingDone(candidates.isEmpty() ? TNothingDone::DataFileNotFound : TNothingDone::NoDataFileChoice,
                        HashFile);
    // An empty result is still a value of ResolveTarget. ResolveNamedFile stops on it, but from
    // the command line it reaches Compute, which clears the list with no message.
    return chosen ? folder + *chosen : QString();
}

std::optional<QString> TWorkbench::ResolveTarget(QString Target, QString& HashFile)
{
    HashFile.clear();
    // Reset on every call, so a type from an earlier hash file does not linger.
    fResolvedHashType = htUndefined;
    if (HasExtension(Target, ".lnk")) {
        // A shortcut that cannot be read ends the resolution with the reader's own message.
        try {
            // Any std::exception from the resolver is shown with its own text.
            Target = fShortcutResolver(Target);
        } catch (const std::exception& error) {
            fUi.ShowError(QString::fromStdString(error.what()));
            return std::nullopt;
        }
    }
    // A shortcut's target goes through this test too, so a link to a hash file resolves like the
    // hash file.
    if (IsHashFileExt(Target)) {
        HashFile = Target;
        fResolvedHashType = GetHashTypeFromFileName(HashFile);
        QString named;
        try {
            named = ReadFileFromHashFile(Target);
        } catch (const EQelFileError& error) {
            fUi.ShowError(CannotReadMessage(Target, error.Reason()));
            return std::nullopt;
        }
        // The order is: the file the hash file names, if it exists; then the hash file's name
        // without its extension; then the user's pick among its siblings.
        Target = FileExists(named) ? named : hashfile::WithoutExtension(Target);
        if (!FileExists(Target)) Target = ChooseSibling(Target, HashFile);
    }
    return Target;
}

void TWorkbench::HandOver(const QString& Target, const QString& HashFile)
{
    // Tested on the resolved target, so a manifest opened through a shortcut is handled as a
    // manifest.
    if (HasExtension(Target, ".mf")) {
        ProcessVMwareManifestFile(Target);
        return;
    }
    // Only when no hash file led here and the UI offers list entries. A name that is also a hash
    // file extension stays a companion hash file.
    if (HashFile.isEmpty() && fUi.OffersListEntries() && checksumlist::IsListName(Target) && !IsHashFileExt(Target)) {
        ProcessChecksumList(Target);
        return;
    }
    SetFileName(Target);
    TRunRequest request;
    // A hash file opened directly forces the run to the type its name gives.
    request.ForcedHashType = GetHashTypeFromFileName(HashFile);
    request.NamedHashFile = HashFile;
    Compute(request);
}

void TWorkbench::ResolveCommandLine(const QStringList& Arguments)
{
    if (Arguments.isEmpty()) {
        // With no arguments, the last file is reopened only when the setting is on and the file
        // still exists; otherwise nothing is shown.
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
    if (!FileExists(joined)) {
        // Several arguments, or a folder, are shown as a file list; a single path that is missing
        // is dropped silently.
        if (Arguments.size() > 1 || filenames::Stat(joined).IsFolder()) fUi.ShowFiles(Arguments);
        return;
    }
    QString hashFile;
    if (const std::optional<QString> target = ResolveTarget(joined, hashFile)) HandOver(*target, hashFile);
}

void TWorkbench::ResolveDrop(const QStringList& Files)
{
    // One path that is not a folder is resolved; a folder or several files go to the file list,
    // and an empty drop does nothing.
    if (Files.size() == 1 && !filenames::Stat(Files.first()).IsFolder())
        ResolveNamedFile(Files.first());
    else if (!Files.isEmpty())
        fUi.ShowFiles(Files);
}

void TWorkbench::ResolveNamedFile(const QString& File)
{
    QString hashFile;
    const std::optional<QString> target = ResolveTarget(File, hashFile);
    // Stops when resolution failed, or when the chosen sibling is empty or missing.
    if (!target || !FileExists(*target)) return;
    HandOver(*target, hashFile);
}

void TWorkbench::ComputeTypedFile()
{
    const QString typed = fFileName;
    // A typed name is resolved only when it exists and is a hash file, a manifest or an offered
    // list. Anything else goes to a plain compute, which reports a missing file.
    const bool resolvable = FileExists(typed) && (IsHashFileExt(typed) || HasExtension(typed, ".mf") ||
                                                  (fUi.OffersListEntries() && checksumlist::IsListName(typed)));
    if (resolvable)
        ResolveNamedFile(typed);
    else
        ComputeButtonClick();
}
