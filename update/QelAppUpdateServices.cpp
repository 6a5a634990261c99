#include "QelAppUpdateServices.h"

#include "QelAppUpdateDownload.h"
#include "QelAppUpdateNotify.h"
#include "QelWidgetPrompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace {

class TQtLauncher final : public TQelUpdateLauncher
{
public:
    void CloseMainWindow() override { QApplication::closeAllWindows(); }
    void Terminate() override { QCoreApplication::quit(); }
    void StartSetup(const QString& FileName) override
    {
        // Where the platform plugin offers no way to open documents (a headless session),
        // xdg-open is what the desktop would have used.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(FileName)))
            QProcess::startDetached(QStringLiteral("xdg-open"), {FileName});
    }
};

} // namespace

IQelPrompts& TQelAppUpdateServices::PromptsOrDefault() const
{
    return Prompts ? *Prompts : TQelWidgetPrompts::Default();
}

TQelUpdateLauncher& TQelAppUpdateServices::LauncherOrDefault() const
{
    static TQtLauncher Default;
    return Launcher ? *Launcher : Default;
}

TQelModalResult TQelPromptsOverUpdateBoxes::MessageDlg(const QString& Msg, TQelMsgDlgType DlgType,
                                                       TQelMsgDlgButtons Buttons)
{
    QWidget* Front = nullptr;
    if (QelAppUpdateDownloadBox && QelAppUpdateDownloadBox->isVisible())
        Front = QelAppUpdateDownloadBox;
    else if (QelAppUpdateNotifyBox && QelAppUpdateNotifyBox->isVisible())
        Front = QelAppUpdateNotifyBox;
    auto* Widgets = dynamic_cast<IQelWidgetPrompts*>(&FInner);
    if (!Widgets || !Front)
        return FInner.MessageDlg(Msg, DlgType, Buttons);
    Widgets->SetDialogParent(Front);
    struct TRestore
    {
        IQelWidgetPrompts* Prompts;
        QWidget* Owner;
        ~TRestore() { Prompts->SetDialogParent(Owner); }
    } Restore{Widgets, FOwner.data()};
    return FInner.MessageDlg(Msg, DlgType, Buttons);
}
