// The update checker's ways of reaching the user (the program's prompts) and of ending the
// program for a setup file, so that the desktop program supplies its own and tests recorders.
#pragma once

#include "QelAppUpdateDownloadLogic.h"
#include "QelPrompts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

// The two together; a null member stands for the desktop's default.
struct TQelAppUpdateServices
{
    // The boxes' messages and questions, and the update web page opened.
    IQelPrompts* Prompts = nullptr;
    TQelUpdateLauncher* Launcher = nullptr;

    IQelPrompts& PromptsOrDefault() const;
    TQelUpdateLauncher& LauncherOrDefault() const;
};

// The prompts of a download: its messages and questions stand over the update box in front (the
// download box, else the "New Version Available" box), so that they never bring the main window
// over the boxes they are about. Afterwards message boxes sit over Owner again.
class TQelPromptsOverUpdateBoxes final : public IQelPrompts
{
public:
    TQelPromptsOverUpdateBoxes(IQelPrompts& Inner, QWidget* Owner)
        : FInner(Inner)
        , FOwner(Owner)
    {
    }
    TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType DlgType, TQelMsgDlgButtons Buttons) override;
    void OpenDocument(const QString& UrlOrPath) override { FInner.OpenDocument(UrlOrPath); }

private:
    IQelPrompts& FInner;
    QPointer<QWidget> FOwner;
};
