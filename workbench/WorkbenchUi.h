// How the workbench talks to the user: message boxes with their exact texts, the chooser list,
// the clipboard, the wait cursor and the enabled state of the three command buttons. The desktop
// program, the terminal and the tests each implement it.
#pragma once

#include "ChecksumList.h"
#include "ResultModel.h"

#include "QelPrompts.h"

#include <QString>
#include <QtGlobal>
#include <QStringList>

#include <optional>

// Why a command ended without computing, verifying or writing anything although no message said
// so: the user cancelled a choice or a run, or answered No. A window has shown the user what
// happened; a terminal has to say it.
enum class TNothingDone {
    NoManifestChoice, // no file of the manifest was chosen (the subject is the manifest)
    NoDataFileChoice, // several data files fit the hash file and none was chosen (the hash file)
    DataFileNotFound, // no data file fits the hash file (the hash file)
    SizeDeclined,     // the question about a large file was answered No (the data file)
    Cancelled,        // the compute run was cancelled (the data file)
};

// What the user chose in the Select File dialog of a checksum list.
struct TListChoice {
    enum TKind { Nothing, Entry, CheckAll } Kind = Nothing;
    QString Name; // the entry's name, for Entry
};

class IWorkbenchUi : public IQelPrompts {
public:
    // Messages, questions, the Select File dialog (ChooseFile: Names shown sorted, OK disabled
    // until a choice; nothing when it was cancelled or closed without a selection), the clipboard
    // and a compute run's progress (called on the workbench's thread once at the start and then
    // about ten times a second) come from the program's prompts; the rest is the window's own.

    // Whether a checksum list handed over offers its entries (ChooseListEntry) instead of being
    // computed as any other file.
    virtual bool OffersListEntries() const { return false; }
    // The Select File dialog for a checksum list's Names, with "Check All" beside OK.
    virtual TListChoice ChooseListEntry(const QStringList& Names)
    {
        (void)Names;
        return {};
    }
    // Checks every entry of List, read from ListFile, where the user can follow it (the list window).
    virtual void ShowListCheck(const QString& ListFile, const TChecksumList& List)
    {
        (void)ListFile;
        (void)List;
    }

    // Hashes several files and folders where the user can follow them (the files window).
    virtual void ShowFiles(const QStringList& Names) { (void)Names; }

    virtual void SetWaitCursor(bool Waiting) = 0;

    virtual void NothingDone(TNothingDone Why, const QString& Subject)
    {
        (void)Why;
        (void)Subject;
    }
    virtual void SetCommandStates(bool ComputeEnabled, bool GenerateEnabled, bool ClearEnabled) = 0;
    // Puts the rows of a compute run in their order. A list that shows its sort in its header
    // sorts them itself, so they are sorted once and the header says by what.
    virtual void SortResults(TResultModel& Results, int Column, bool Ascending) { Results.Sort(Column, Ascending); }
};
