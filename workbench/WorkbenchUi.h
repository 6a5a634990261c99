// How the workbench talks to the user: message boxes with their exact texts, the chooser list,
// the clipboard, the wait cursor and the enabled state of the three command buttons. The desktop
// program, the terminal and the tests each implement it.
#pragma once

#include <QString>
#include <QtGlobal>
#include <QStringList>

#include <optional>

class IWorkbenchUi {
public:
    virtual ~IWorkbenchUi() = default;

    virtual void ShowError(const QString& Text) = 0;
    virtual void ShowInformation(const QString& Text) = 0;
    // A question with Yes and No: true for Yes.
    virtual bool AskQuestion(const QString& Text) = 0;

    // The Select File dialog: offers Names (shown sorted), OK disabled until a choice; the chosen
    // name, or nothing when it was cancelled or closed without a selection.
    virtual std::optional<QString> ChooseFile(const QStringList& Names) = 0;

    // The clipboard's text; nothing when it holds no text.
    virtual std::optional<QString> ClipboardText() = 0;

    virtual void SetWaitCursor(bool Waiting) = 0;

    // A compute run's progress: Done of Total bytes (Total is -1 when the size is unknown).
    // Called on the workbench's thread once at the start and then about ten times a second;
    // false cancels the run. EndProgress follows every run, however it ended.
    virtual bool ShowProgress(qint64 Done, qint64 Total)
    {
        (void)Done;
        (void)Total;
        return true;
    }
    virtual void EndProgress() {}
    virtual void SetCommandStates(bool ComputeEnabled, bool GenerateEnabled, bool ClearEnabled) = 0;
};
