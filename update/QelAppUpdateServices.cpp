#include "QelAppUpdateServices.h"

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
