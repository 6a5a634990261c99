// The main window's logic, free of widgets: the Compute command and its result rows, hash files,
// manifest verification and the resolution of what the user hands over.
#pragma once

#include "HashCatalogue.h"
#include "ChecksumList.h"
#include "HashComputer.h"
#include "HashFiles.h"
#include "ResultModel.h"
#include "WorkbenchSettings.h"
#include "WorkbenchUi.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

enum THashSource { hsApplication, hsClipboard };

// What one compute is asked for beyond the file box and the selection. It is handed to the compute
// and lives as long as that run only, so nothing of it outlasts the run, however the run ends.
struct TRunRequest {
    // The one type computed instead of the selection (htUndefined: the selection).
    THashType ForcedHashType = htUndefined;
    // The hash file the user named: it is the one compared for its type.
    QString NamedHashFile;
    // The checksum list the user opened the file from: its entry is filed before any other.
    QString NamedList;
    // A manifest supplies the filed hashes itself, so companions are not even read.
    bool FiledFromManifest = false;
};

class TWorkbench {
public:
    // Reads a shortcut file and answers its target path; raises with a message for the user when
    // the file cannot be read.
    using TShortcutResolver = std::function<QString(const QString& ShortcutFile)>;

    TWorkbench(const IWorkbenchSettings& Settings, IWorkbenchUi& Ui, TResultModel& Results);

    // The file box.
    QString FileName() const { return fFileName; }
    void SetFileName(const QString& FileName);

    // The one-type override of the compute under way; htUndefined between computes.
    THashType ForcedHashType() const { return fRun ? fRun->Request.ForcedHashType : htUndefined; }

    // Folder listings and checksum lists shared with the other files of a run that computes many
    // files and writes no hash file; without them each compute reads the file's folder afresh.
    void ShareLookups(std::shared_ptr<checksumlist::TSharedLookups> Shared) { fSharedLookups = std::move(Shared); }

    // Whether HashType is computed: ForcedHashType alone when given, else the compute under way's
    // forced type, else the selection.
    bool IsHashTypeSelected(THashType HashType, THashType ForcedHashType = htUndefined);
    QString HashCase(const QString& HashString) const;

    // The Compute command, and a compute with a request beyond it.
    void ComputeButtonClick() { Compute({}); }
    void Compute(const TRunRequest& Request);
    bool DisplayHash(THashType HashType, const QString& HashString);
    void UpdateHashState(int Row);

    // Hash files. The two readers answer empty for a missing file and raise EQelFileError for one
    // that exists but cannot be read. The writer answers false for an empty hash, true once the
    // hash file holds the line, and raises EQelFileError when it could not be written.
    QString ReadHashFromHashFile(const QString& FileName) const;
    QString ReadFileFromHashFile(const QString& FileName) const;
    bool WriteHashToHashFile(const QString& FileName, const QString& HashString);
    bool GenerateHashFile(THashType HashType, THashSource HashSource);
    void GenerateButtonClick();
    // Files each selected type's hash from HashSource, in enumeration order; a hash file that
    // cannot be written ends the run at that type (its message shown). False after such a failure.
    // ForcedHashType files that type alone.
    bool GenerateSelected(THashSource HashSource, THashType ForcedHashType = htUndefined);
    // The two popup commands on the first selected row (-1 when none is selected).
    void GenerateHashFiledFromHashComputed(int SelectedRow);
    void GenerateHashFiledFromClipboard(int SelectedRow);

    void ProcessVMwareManifestFile(const QString& FileName);
    // A checksum list handed over: its names in the Select File dialog, or the list window.
    void ProcessChecksumList(const QString& FileName);
    // Computes the file an entry of ListFile names, the list's hash filed before any other.
    void OpenListEntry(const QString& ListFile, const QString& Name);
    // The "Compare with Clipboard" popup command: the clipboard's hash against every computed hash
    // of its length; a match shows on its row as the filed hash. No file is written.
    void CompareWithClipboard();

    // What the program was started with (the arguments, joined) or, without any, the
    // remembered last file; and a drop of files on the window. Several names that are not one
    // name split by the shell, or a folder, go to the files window (ShowFiles).
    void ResolveCommandLine(const QStringList& Arguments);
    void ResolveDrop(const QStringList& Files);
    // One file named by the Open dialog or a drop: resolved as the command line resolves it (a
    // shortcut followed, a hash file computes its data file for its type, a manifest or checksum
    // list offers its files).
    void ResolveNamedFile(const QString& File);
    // The Compute command on the file box: a hash file, manifest or checksum list typed there is
    // resolved as when named any other way; any other file is computed itself.
    void ComputeTypedFile();

    void SetShortcutResolver(TShortcutResolver Resolver) { fShortcutResolver = std::move(Resolver); }

    // Compute is enabled when the file box names an existing file, Generate with it, Clear when
    // the list has rows.
    void UpdateCommandStates();

    TResultModel& Results() { return fResults; }

    static QString CannotOpenMessage(const QString& Path);
    // "Cannot read/write" + the quoted path + "." + CR + the system's reason.
    static QString CannotReadMessage(const QString& Path, const QString& Reason);
    static QString CannotWriteMessage(const QString& Path, const QString& Reason);
    static QString NoChecksumLinesMessage(const QString& ListFile);

    // The type of the hash file that the last resolution was handed (htUndefined without one).
    THashType ResolvedHashType() const { return fResolvedHashType; }
    // The target of a shell shortcut file, read with the shell-link reader.
    static QString ReadShortcutTarget(const QString& ShortcutFile);

private:
    // Turns a shortcut, a hash file or a name without a data file into the file to compute;
    // remembers the hash file given, if any.
    // Nothing when resolution ended with a message.
    std::optional<QString> ResolveTarget(QString Target, QString& HashFile);
    QString ChooseSibling(const QString& Target, const QString& HashFile);
    void HandOver(const QString& Target, const QString& HashFile);

    // A compute under way: its request and what it has read of the file's folder.
    struct TRun {
        const TRunRequest& Request;
        std::optional<hashfile::TCompanionFinder> Companions;
        // The checksum lists beside the file, read once per compute when a companion is missing.
        std::optional<checksumlist::TListLookup> Lists;
        // Companion hash files that exist but could not be read, one message each.
        QStringList ReadErrors;
    };
    void RunCompute(TRun& Run);
    bool Display(TRun& Run, THashType HashType, const QString& HashString);
    // Where the filed hash of HashType comes from during a compute of the file box's file.
    QString HashFileFor(TRun& Run, THashType HashType);

    enum class TGenerated { Written, NotWritten, WriteFailed };
    TGenerated Generate(THashType HashType, THashSource HashSource);

    const IWorkbenchSettings& fSettings;
    IWorkbenchUi& fUi;
    TResultModel& fResults;
    THashComputer fComputer;
    TShortcutResolver fShortcutResolver;
    QString fFileName;
    THashType fResolvedHashType = htUndefined;
    std::shared_ptr<checksumlist::TSharedLookups> fSharedLookups;
    // The compute under way, on Compute's stack; null between computes.
    TRun* fRun = nullptr;
};
