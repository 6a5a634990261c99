// tessaly: the desktop program. The main window comes first, then the options dialog (which
// loads the settings), then the Select File dialog (which resolves the command line and may
// already compute), so a file given at start is computed before the event loop runs.
#include "AppImages.h"
#include "MainWindow.h"
#include "OptionsDialog.h"
#include "SelectFileDialog.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setWindowIcon(appimages::ApplicationIcon());

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    auto* form1 = new TForm1;
    auto* form2 = new TForm2(*form1);
    auto* form3 = new TForm3(*form1, arguments);
    form1->show();
    const int result = QApplication::exec();

    delete form3;
    delete form2;
    delete form1;
    return result;
}
