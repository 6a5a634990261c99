// The update checker's ways of reaching the user and the system, behind small interfaces so
// that the desktop program supplies Qt's and tests supply recorders.
#pragma once

#include <QString>

enum class TQelMsgDlgType { mtError, mtInformation, mtConfirmation };
enum class TQelMsgDlgButtons { mbOK, mbYesNo };
enum class TQelModalResult { mrOK, mrYes, mrNo };

// Modal message boxes. Texts arrive exactly as the program words them; a CR inside one
// separates lines.
class TQelUpdateDialogs
{
public:
    virtual ~TQelUpdateDialogs() = default;
    virtual TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType DlgType, TQelMsgDlgButtons Buttons) = 0;
};

// The shell's "open" verb in a normal window (web pages).
class TQelUpdateShell
{
public:
    virtual ~TQelUpdateShell() = default;
    virtual void OpenDocument(const QString& UrlOrPath) = 0;
};

// Ends the program and starts a verified setup file, in that order: the download calls
// CloseMainWindow, runs the pending messages, calls Terminate and then StartSetup.
class TQelUpdateLauncher
{
public:
    virtual ~TQelUpdateLauncher() = default;
    virtual void CloseMainWindow() = 0;
    virtual void Terminate() = 0;
    virtual void StartSetup(const QString& FileName) = 0;
};

// The three together; a null member stands for the Qt default of that service.
struct TQelAppUpdateServices
{
    TQelUpdateDialogs* Dialogs = nullptr;
    TQelUpdateShell* Shell = nullptr;
    TQelUpdateLauncher* Launcher = nullptr;

    TQelUpdateDialogs& DialogsOrDefault() const;
    TQelUpdateShell& ShellOrDefault() const;
    TQelUpdateLauncher& LauncherOrDefault() const;
};
