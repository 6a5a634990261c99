// The workbench's user interface on a terminal: messages on stderr, questions and choices asked
// on the terminal when there is one, answers given on the command line otherwise.
#pragma once

#include "ListCheck.h"
#include "ProgressText.h"
#include "WorkbenchUi.h"

#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <utility>
#include <unistd.h>

class TTerminalUi : public IWorkbenchUi {
public:
    // Messages on stderr (an error remembered in ErrorShown); a question asked on the terminal,
    // and without one answered Yes, since the command line already asked for the work.
    TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType DlgType, TQelMsgDlgButtons Buttons) override;
    // The preset choice when one was given (matched exactly, else ignoring case); otherwise a
    // numbered prompt on a terminal, or nothing.
    std::optional<QString> ChooseFile(const QStringList& Names) override;
    std::optional<QString> ClipboardText() override { return Clipboard; }
    void SetWaitCursor(bool) override {}
    void SetCommandStates(bool, bool, bool) override {}
    // One line on ProgressStream, rewritten in place, once a run has lasted a moment; only on a
    // terminal, so redirected output stays clean.
    // False once Ctrl+C was pressed (see CancelOnInterrupt).
    bool ShowProgress(qint64 Done, qint64 Total) override;
    void EndProgress() override;
    // The same line for a list check: files and bytes done.
    bool ShowListProgress(const checksumlist::TListProgress& Progress);
    void NothingDone(TNothingDone Why, const QString& Subject) override { Unverified = {Why, Subject}; }

    // From now on the first SIGINT cancels the compute run instead of ending the program, so the
    // progress line is erased and the run reports what happened; a second one ends it at once.
    static void CancelOnInterrupt();

    std::FILE* ProgressStream = stderr;
    bool ProgressOnTerminal = isatty(STDERR_FILENO) != 0;
    qint64 ProgressAfterMs = progress::ShowAfterMs;

    std::optional<QString> PresetChoice;
    std::optional<QString> Clipboard;
    bool ErrorShown = false;
    // Why the last command did nothing, when it said nothing.
    std::optional<std::pair<TNothingDone, QString>> Unverified;
    // Names offered by the last chooser, sorted.
    QStringList LastOffered;

private:
    bool ShowProgressLine(const std::function<QString(qint64 ElapsedMs)>& Text);

    QElapsedTimer fProgressClock;
    bool fProgressShown = false;
};

// Writes text to a stream in the local encoding, a CR inside it as a line break.
void PrintText(std::FILE* Stream, const QString& Text);

// One message on standard error, ended by a line break; a name's control characters and bytes that
// are not UTF-8 are shown escaped, so a hostile name cannot act on the terminal.
void SayOnStderr(const QString& Line);
