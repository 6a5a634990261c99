#include "QelAppUpdateServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace {

class TQtDialogs final : public TQelUpdateDialogs
{
public:
    TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType DlgType, TQelMsgDlgButtons Buttons) override
    {
        QMessageBox Box;
        switch (DlgType) {
        case TQelMsgDlgType::mtError:
            Box.setIcon(QMessageBox::Critical);
            Box.setWindowTitle(QStringLiteral("Error"));
            break;
        case TQelMsgDlgType::mtInformation:
            Box.setIcon(QMessageBox::Information);
            Box.setWindowTitle(QStringLiteral("Information"));
            break;
        case TQelMsgDlgType::mtConfirmation:
            Box.setIcon(QMessageBox::Question);
            Box.setWindowTitle(QStringLiteral("Confirm"));
            break;
        }
        // A CR separates lines in the program's texts; the label wants LF.
        QString Shown = Msg;
        Shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        Box.setText(Shown);
        if (Buttons == TQelMsgDlgButtons::mbYesNo) {
            Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            return Box.exec() == QMessageBox::Yes ? TQelModalResult::mrYes : TQelModalResult::mrNo;
        }
        Box.setStandardButtons(QMessageBox::Ok);
        Box.exec();
        return TQelModalResult::mrOK;
    }
};

class TQtShell final : public TQelUpdateShell
{
public:
    void OpenDocument(const QString& UrlOrPath) override
    {
        const QUrl Url = QUrl::fromUserInput(UrlOrPath);
        if (Url.isValid())
            QDesktopServices::openUrl(Url);
    }
};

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

TQelUpdateDialogs& TQelAppUpdateServices::DialogsOrDefault() const
{
    static TQtDialogs Default;
    return Dialogs ? *Dialogs : Default;
}

TQelUpdateShell& TQelAppUpdateServices::ShellOrDefault() const
{
    static TQtShell Default;
    return Shell ? *Shell : Default;
}

TQelUpdateLauncher& TQelAppUpdateServices::LauncherOrDefault() const
{
    static TQtLauncher Default;
    return Launcher ? *Launcher : Default;
}
