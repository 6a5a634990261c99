// A verified update ends the program for real: the forms run in the application's own event
// loop, Check for Updates and Download are pressed, and the program must close every window,
// leave its event loop and open the setup file once. Only the final opening is a recorder:
// a stand-in xdg-open first on PATH.
#include "FormsFixture.h"

#include "QelAppUpdate.h"
#include "QelAppUpdateNotify.h"
#include "TestServers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// Puts a folder first on PATH for the life of the object.
class TPathFirst {
public:
    explicit TPathFirst(const QString& Folder)
        : fSaved(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(Folder) + ':' + fSaved);
    }
    ~TPathFirst() { qputenv("PATH", fSaved); }

private:
    QByteArray fSaved;
};

TEST_F(FormsTest, VerifiedUpdateClosesEverythingEndsTheProgramAndOpensTheSetupOnce)
{
    // The stand-in notes each call and keeps a copy of what it was asked to open.
    const QString record = Path("opened.txt");
    const QString copy = Path("opened-copy.bin");
    const QString standIn =
        Write(QStringLiteral("bin/xdg-open"), "#!/bin/sh\n"
                                              "printf '%s\\n' \"$*\" >> '" +
                                                  record.toLocal8Bit() +
                                                  "'\n"
                                                  "f=\"$1\"; case \"$f\" in file://*) f=\"${f#file://}\";; esac\n"
                                                  "cp -- \"$f\" '" +
                                                  copy.toLocal8Bit() + "'\n");
    QFile::setPermissions(standIn, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const TPathFirst path(Path("bin"));

    QByteArray setup(200000, '\0');
    for (int i = 0; i < setup.size(); ++i)
        setup[i] = char(i * 7 + i / 251);
    Start(); // the update component names the descriptor's section after the program
    TTestHttpServer server;
    server.Answer("/Setup.bin", Body(setup));
    server.Answer("/NorvaneUpdates.txt",
                  Body("[" + QelAppUpdate::ApplicationName.toUtf8() +
                       "]\r\nVersion=99.00.00\r\nDownloadFileURL=" + server.Url("/Setup.bin").toLatin1() +
                       "\r\nSHA256Hash=" + QCryptographicHash::hash(setup, QCryptographicHash::Sha256).toHex() +
                       "\r\n"));

    form1->QelAppUpdate1->SetUpdateFileURL(server.Url("/NorvaneUpdates.txt"));
    form1->show();

    // The "New Version Available" box runs as the program runs it; Download is pressed once it is up.
    Then([this](QDialog& dialog) { return prompts.TQelWidgetPrompts::RunModal(dialog); });
    bool downloadPressed = false;
    QTimer presser;
    presser.setInterval(10);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        TQelAppUpdateNotifyBox* box = form1->QelAppUpdate1->NotifyBox();
        if (downloadPressed || !box || !box->isVisible() || !box->DownloadButton->isEnabled()) return;
        downloadPressed = true;
        box->DownloadButton->click();
    });
    presser.start();
    bool gaveUp = false;
    QTimer::singleShot(0, form1.get(), [this] { form1->CheckForUpdatesSpeedButton->click(); });
    QTimer::singleShot(20000, [&] {
        gaveUp = true;
        QCoreApplication::exit(1);
    });

    QElapsedTimer clock;
    clock.start();
    const int result = QApplication::exec();
    presser.stop();

    EXPECT_TRUE(downloadPressed);
    EXPECT_FALSE(gaveUp) << "the program did not end";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Messages, QStringList{"Information: The application will close to start the update."});
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << "still open: " << widget->windowTitle().toStdString();
    EXPECT_EQ(form1->QelAppUpdate1->NotifyBox(), nullptr);

    // The stand-in runs detached; wait for it, then a little more for a second call.
    for (int waited = 0; waited < 10000 && !QFileInfo::exists(copy); waited += 20)
        QTest::qWait(20);
    QTest::qWait(300);
    ASSERT_TRUE(QFileInfo::exists(record)) << "the setup file was never opened";
    const QStringList opened = QString::fromLocal8Bit(Read(record)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(opened.size(), 1) << opened.join('|').toStdString();
    const QString openedFile = opened[0].startsWith("file:") ? QUrl(opened[0]).toLocalFile() : opened[0];
    EXPECT_TRUE(Read(copy) == setup) << "opened file differs from the served one";
    QFile::remove(openedFile);
    QDir().rmdir(QFileInfo(openedFile).path());
}

} // namespace
