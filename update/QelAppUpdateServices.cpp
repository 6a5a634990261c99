// The update checker's services: the prompts and the launcher of a downloaded setup.
#include "QelAppUpdateServices.h"

#include "QelAppUpdateDownload.h"
#include "QelAppUpdateNotify.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

void TQelDesktopUpdateLauncher::CloseMainWindow()
{
    QApplication::closeAllWindows();
}

void TQelDesktopUpdateLauncher::Terminate()
{
    QCoreApplication::quit();
}

void TQelDesktopUpdateLauncher::StartSetup(const QString& FileName)
{
    // Where the platform plugin offers no way to open documents (a headless session),
    // xdg-open is what the desktop would have used.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(FileName)))
        QProcess::startDetached(QStringLiteral("xdg-open"), {FileName});
}

TQelModalResult TQelPromptsOverUpdateBoxes::MessageDlg(const QString& Msg, TQelMsgDlgType DlgType,
                                                       TQelMsgDlgButtons Buttons)
{
    QWidget* Front = nullptr;
    if (TQelAppUpdateDownloadBox* Download = FNotify.DownloadBox(); Download && Download->isVisible())
        Front = Download;
    else if (FNotify.isVisible())
        Front = &FNotify;
    if (!Front) return FInner.MessageDlg(Msg, DlgType, Buttons);
    FInner.SetDialogParent(Front);
    struct TRestore {
        IQelWidgetPrompts& Prompts;
        QWidget* Owner;
        ~TRestore() { Prompts.SetDialogParent(Owner); }
    } Restore{FInner, FOwner.data()};
    return FInner.MessageDlg(Msg, DlgType, Buttons);
}
