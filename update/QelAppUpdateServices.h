// The update checker's ways of reaching the user (the program's prompts) and of ending the
// program for a setup file, so that the desktop program supplies its own and tests recorders.
#pragma once

#include "QelPrompts.h"

#include <QString>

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

// The two together; a null member stands for the desktop's default.
struct TQelAppUpdateServices
{
    // The boxes' messages and questions, and the update web page opened.
    IQelPrompts* Prompts = nullptr;
    TQelUpdateLauncher* Launcher = nullptr;

    IQelPrompts& PromptsOrDefault() const;
    TQelUpdateLauncher& LauncherOrDefault() const;
};
