// tessaly: the desktop program. The main window comes first, then the options dialog (which
// loads the settings), then the Select File dialog (which resolves the command line and may
// already compute), so a file given at start is computed before the event loop runs; the main
// window is shown just before that.
#include "AppImages.h"
#include "FileNames.h"
#include "MainWindow.h"
#include "QelWidgetPrompts.h"
#include "OptionsDialog.h"
#include "QelAppUpdateServices.h"
#include "RegistryStore.h"
#include "SelectFileDialog.h"
#include "StartArguments.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gSignalPipe[2] = {-1, -1};

void OnTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[0], &byte, 1);
}

// A logout or kill ends the event loop instead of the process, so the forms are destroyed as
// at a normal exit and the placement and last file are stored. A running update check or
// download ends first, quietly, so that its boxes cannot hold the program nor a setup start.
void QuitOnTerminationSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(gSignalPipe[1], &byte, 1);
        QelAppUpdate::EndForTermination();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // --help and --version answer before QApplication exists, so they work without a display.
    const TStartArguments start = ParseStartArguments(argc, argv);
    if (start.Kind != TStartArguments::Run) {
        const QByteArray text =
            (start.Kind == TStartArguments::Help ? StartHelpText() : StartVersionText()).toLocal8Bit();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    int qtArgc = start.QtArgc;
    argv[qtArgc] = nullptr;

    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setDesktopFileName(QStringLiteral("com.norvane.Tessaly"));
    QApplication::setWindowIcon(appimages::ApplicationIcon());

    // What Qt left of the arguments, each name kept as its bytes (Qt's own decoding loses those
    // of a name that is not UTF-8).
    QStringList arguments;
    for (int i = 1; i < qtArgc; ++i)
        arguments << filenames::Decode(argv[i]);
    arguments += start.Files;

    // The user's settings folder, opened once; TESSALY_REGISTRY_DIR puts it elsewhere.
    const QString storeDirectory = qEnvironmentVariable("TESSALY_REGISTRY_DIR");
    TRegistryStores stores(storeDirectory.isEmpty() ? TRegistryStores::DefaultDirectory() : storeDirectory);

    TQelWidgetPrompts prompts;
    TQelDesktopUpdateLauncher updateLauncher;
    auto* form1 = new TForm1(stores, prompts, updateLauncher);
    auto* form2 = new TForm2(*form1);
    // Shown before the command line is resolved, so a long compute's progress box and any
    // message stand over the window rather than alone.
    form1->show();
    auto* form3 = new TForm3(*form1, arguments);
    QuitOnTerminationSignals();
    const int result = QApplication::exec();

    delete form3;
    delete form2;
    delete form1;
    return result;
}
