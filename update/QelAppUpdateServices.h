// The update checker's ways of reaching the user (the program's prompts) and of ending the
// program for a setup file, so that the desktop program supplies its own and tests recorders.
#pragma once

#include "QelAppUpdateDownloadLogic.h"
#include "QelWidgetPrompts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class TQelAppUpdateNotifyBox;

// The two together; both must outlive the checker and its boxes.
struct TQelAppUpdateServices {
    // The boxes' messages and questions, the update web page opened and the boxes shown modally.
    IQelWidgetPrompts& Prompts;
    TQelUpdateLauncher& Launcher;
};

// The desktop's way of ending the program for a setup file: every window closed, the event
// loop left and the setup file opened with the desktop's default program.
class TQelDesktopUpdateLauncher final : public TQelUpdateLauncher {
public:
    void CloseMainWindow() override;
    void Terminate() override;
    void StartSetup(const QString& FileName) override;
};

// The prompts of a download: its messages and questions stand over the update box in front (the
// download box, else the "New Version Available" box), so that they never bring the main window
// over the boxes they are about. Afterwards message boxes sit over Owner again.
class TQelPromptsOverUpdateBoxes final : public IQelPrompts {
public:
    TQelPromptsOverUpdateBoxes(IQelWidgetPrompts& Inner, TQelAppUpdateNotifyBox& Notify, QWidget* Owner)
        : FInner(Inner)
        , FNotify(Notify)
        , FOwner(Owner)
    {
    }
    TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType DlgType, TQelMsgDlgButtons Buttons) override;
    void OpenDocument(const QString& UrlOrPath) override { FInner.OpenDocument(UrlOrPath); }

private:
    IQelWidgetPrompts& FInner;
    TQelAppUpdateNotifyBox& FNotify;
    QPointer<QWidget> FOwner;
};
