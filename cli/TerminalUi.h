// The workbench's user interface on a terminal: messages on stderr, questions and choices asked
// on the terminal when there is one, answers given on the command line otherwise.
#pragma once

#include "WorkbenchUi.h"

class TTerminalUi : public IWorkbenchUi {
public:
    void ShowError(const QString& Text) override;
    void ShowInformation(const QString& Text) override;
    // Asked on the terminal; without one, Yes, since the command line already asked for the work.
    bool AskQuestion(const QString& Text) override;
    // The preset choice when one was given (matched exactly, else ignoring case); otherwise a
    // numbered prompt on a terminal, or nothing.
    std::optional<QString> ChooseFile(const QStringList& Names) override;
    std::optional<QString> ClipboardText() override { return Clipboard; }
    void SetWaitCursor(bool) override {}
    void SetCommandStates(bool, bool, bool) override {}

    std::optional<QString> PresetChoice;
    std::optional<QString> Clipboard;
    bool ErrorShown = false;
    // Names offered by the last chooser, sorted.
    QStringList LastOffered;
};

// Writes text to a stream in the local encoding, a CR inside it as a line break.
void PrintText(std::FILE* Stream, const QString& Text);
