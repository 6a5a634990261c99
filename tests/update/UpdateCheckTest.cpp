// Update checks and downloads end to end against loopback servers: the descriptor and its
// readme, the "nothing new" messages, and downloads with progress, verification, failures,
// cancellation and the close-then-start order. Message boxes, the shell and the launcher are
// recorders.
#include "QelAppUpdate.h"
#include "QelAppUpdateCheckBox.h"
#include "QelAppUpdateDownload.h"
#include "QelHttpCli.h"
#include "TestServers.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QMessageBox>
#include <QTest>
#include <QWindow>
#include "QelWidgetPrompts.h"
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

using namespace QelAppUpdate;

namespace {

// The update box of that kind while one exists: each is a window of its own, parented or not.
template <class TBox> TBox* Live()
{
    // Walks the top-level widgets and returns the first one of type TBox. qobject_cast gives null
    // for any other type, so when no such box exists the result is nullptr rather than a wrong
    // cast. Hidden boxes are found too, which is why callers also test isVisible.
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Box = qobject_cast<TBox*>(Window)) return Box;
    return nullptr;
}

// One object stands in for both the prompts and the launcher, so every message and every launcher
// call lands in the shared Steps list and their relative order can be checked. Tests reset it by
// assignment (Recorder = TRecorder()), which keeps the object's address, so services handed out
// earlier by Services() still refer to it.
struct TRecorder : TQelWidgetPrompts, TQelUpdateLauncher {
    QStringList Texts; // every message, in order
    QList<TQelMsgDlgType> Kinds;
    // Each yes/no question takes the first answer off the front. Once the list is empty, every
    // further question gets No.
    QList<TQelModalResult> Answers; // for questions, in order; No when used up
    QStringList Opened;
    // Holds "message", "close", "terminate" and "start" entries. ExpectStartedWith reads the last
    // four to prove that the closing message came before the close, and the close before the
    // start.
    QStringList Steps; // launcher calls in order, with messages among them
    QString StartedFile;
    QByteArray StartedContent;
    // Permission bits of the folder that held the started file. It stays 0 until StartSetup runs
    // and stat succeeds.
    mode_t StartedFolderMode = 0;
    // Index for index with Texts, so DownloadBoxUp[0] tells whether the first message appeared
    // while a download box was visible.
    QList<bool> DownloadBoxUp; // per message: the download box was on screen

    // Records the message and answers it without running any dialog. Questions (mbYesNo) take the
    // next queued answer; any other button set gets OK at once.
    TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType Type, TQelMsgDlgButtons Buttons) override
    {
        Texts << Msg;
        Kinds << Type;
        // Taken at the moment the message is asked, because the box may be gone by the time the
        // test looks.
        DownloadBoxUp << (Live<TQelAppUpdateDownloadBox>() && Live<TQelAppUpdateDownloadBox>()->isVisible());
        Steps << QStringLiteral("message");
        if (Buttons == TQelMsgDlgButtons::mbYesNo)
            return Answers.isEmpty() ? TQelModalResult::mrNo : Answers.takeFirst();
        return TQelModalResult::mrOK;
    }
    void OpenDocument(const QString& Url) override { Opened << Url; }
    void CloseMainWindow() override { Steps << QStringLiteral("close"); }
    void Terminate() override { Steps << QStringLiteral("terminate"); }
    // Captures the file's bytes and its folder's mode now. Tests delete the started file right
    // after the check, yet must still compare it with what the server sent.
    void StartSetup(const QString& FileName) override
    {
        Steps << QStringLiteral("start");
        StartedFile = FileName;
        QFile F(FileName);
        if (F.open(QIODevice::ReadOnly)) StartedContent = F.readAll();
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits. For a folder made with mode 0700 the stored value is exactly 0700, which
        // WhereOthersCanWriteAPrivateFolderHoldsTheDownload compares directly.
        struct stat Info;
        if (stat(QFile::encodeName(QFileInfo(FileName).path()).constData(), &Info) == 0)
            StartedFolderMode = Info.st_mode & 07777;
    }
    // Passes this recorder as both services. The struct refers to the recorder, so the recorder
    // must outlive whatever receives it.
    TQelAppUpdateServices Services() { return {*this, *this}; }
};

// Lower-case hex digest of Data under algorithm A. Tests upper-case it where they check that
// letter case in digests is ignored.
QString Hex(const QByteArray& Data, QCryptographicHash::Algorithm A)
{
    return QString::fromLatin1(QCryptographicHash::hash(Data, A).toHex());
}

// What the download box showed when its transfer ended.
struct TTransferSnapshot {
    // Ended stays false when no TransferEnded signal came. FailuresLeaveNothingBehind uses this to
    // tell failures before the transfer from failures during it. The bar fields start at -1 so
    // that a value never reported can't match a real one.
    bool Ended = false;
    bool Shown = false;
    QString Status, Transfer, File;
    int BarValue = -1, BarMaximum = -1;
};

// Each test gets a loopback server, the recorder and one update component. The certificates and a
// temporary folder used as TMPDIR are shared by the whole suite. Members are built in declaration
// order, so Recorder exists before Update takes its services.
class UpdateCheck : public ::testing::Test {
protected:
    // Runs once per suite. The temporary folder and certificates made here are shared by all tests
    // and deleted in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        Work = new QTemporaryDir;
        // A temporary folder of our own that others may write to, as /tmp is.
        TempFolder = Work->filePath("tmp");
        QDir().mkpath(TempFolder);
        // Mode 01777 makes the folder writable by everyone with the sticky bit set, the same
        // layout as /tmp. A download therefore can't trust this folder and needs a private one
        // inside it.
        chmod(QFile::encodeName(TempFolder).constData(), 01777);
        // Setting TMPDIR before any temporary path is asked for makes QDir::tempPath() return
        // TempFolder; SetUp asserts this.
        qputenv("TMPDIR", QFile::encodeName(TempFolder));
        Certificates = new TTestCertificates;
        QDir().mkpath(Work->filePath("certs"));
        // Any error text is kept rather than failing here, because suite setup can't fail a test.
        // Each SetUp asserts the text is empty.
        CertError = Certificates->Make(Work->filePath("certs"));
        // Fixes number formatting to US English, so sizes in the expected texts use commas, as in
        // "1,464 KB".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    static void TearDownTestSuite()
    {
        delete Certificates;
        delete Work;
    }

    void SetUp() override
    {
        // Stops every test early if the certificates could not be made or TMPDIR did not take
        // effect.
        ASSERT_TRUE(CertError.isEmpty()) << CertError.toStdString();
        ASSERT_EQ(QDir::tempPath(), TempFolder);
        TQelHttpCli::SetExtraTrustedCaFile(Certificates->CaFile);
        ApplicationName = QStringLiteral("Tessaly");
        DownloadFolder = qEnvironmentVariable("XDG_DATA_HOME") + QLatin1String("/Downloaded Installations");
        QDir().mkpath(DownloadFolder);
        // Mode 0700 keeps the download folder private, so downloads go straight into it rather
        // than into a folder made under TempFolder.
        chmod(QFile::encodeName(DownloadFolder).constData(), 0700);
        // 1.00.22 is the running version that every descriptor in these tests is compared with;
        // 1.00.23 counts as newer.
        Update.SetVersion(QStringLiteral("1.00.22"));
        Update.SetHashType(htSHA256);
        Update.SetFileSizeUnit(TQelAppUpdateFileSizeUnit::KiloBytes);
    }

    void TearDown() override
    {
        // Resets the global state a test may change (abandoned updates, the HTTP client's default
        // timeout) so the next test starts clean.
        SetUpdatesAbandoned(false);
        TQelHttpCli::SetDefaultTimeout(30);
        // The watcher's slot captures this fixture and Act's references, so it is destroyed before
        // anything else is checked.
        Watcher.reset();
        // Every top-level widget must be hidden by now and no update box may still exist. A box
        // left over would make the next test's Live<> find the wrong one.
        for (QWidget* W : QApplication::topLevelWidgets())
            EXPECT_FALSE(W->isVisible()) << "left open: " << W->windowTitle().toStdString();
        EXPECT_EQ(Live<TQelAppUpdateNotifyBox>(), nullptr);
        EXPECT_EQ(Live<TQelAppUpdateDownloadBox>(), nullptr);
        // Whatever a test downloaded or staged under the temporary folder must be gone, including
        // private subfolders made while the download folder was missing.
        EXPECT_EQ(Leftovers(TempFolder), QStringList()) << "temporary files left behind";
        QDir(DownloadFolder).removeRecursively();
    }

    // Everything below a folder, relative to it.
    static QStringList Leftovers(const QString& Folder)
    {
        QStringList Found;
        // Lists files, folders and hidden entries at every depth, so even an empty private folder
        // left behind counts as a leftover.
        QDirIterator It(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (It.hasNext())
            Found << QDir(Folder).relativeFilePath(It.next());
        return Found;
    }

    // Runs Act once the notification box is on screen, then closes it if Act did not.
    void WhenBoxShown(std::function<void(TQelAppUpdateNotifyBox*)> Act)
    {
        // A fresh timer replaces any earlier watcher, so only the latest Act can run.
        Watcher = std::make_unique<QTimer>();
        Watcher->setInterval(5);
        // Polls every 5 ms. It can fire only while an event loop turns, which Execute keeps doing
        // while it waits.
        QObject::connect(Watcher.get(), &QTimer::timeout, [this, Act] {
            TQelAppUpdateNotifyBox* Box = Live<TQelAppUpdateNotifyBox>();
            if (!Box || !Box->isVisible()) return;
            // Stopped before Act runs, because Act may click Download, which runs a whole download
            // before returning; a running timer would fire Act again inside it.
            Watcher->stop();
            BoxSeen = true;
            Act(Box);
            // Closing the box with OK lets Execute return. Act may already have closed it, for
            // example by downloading.
            if (Box->isVisible()) Box->OKButton->click();
        });
        Watcher->start();
    }

    void Describe(const QByteArray& Section)
    {
        // Every descriptor starts with an [Other] section claiming 9.99.99. A box that shows
        // 1.00.23 therefore proves that only the section named after the application was read.
        Server.Answer("/NorvaneUpdates.txt", Body("[Other]\r\nVersion=9.99.99\r\n" + Section));
        Update.SetUpdateFileURL(Server.Url("/NorvaneUpdates.txt"));
    }

    // A notification box ready to download Source, checked against Data's digest.
    std::unique_ptr<TQelAppUpdateNotifyBox> DownloadBox(const QString& Source, const QByteArray& Data)
    {
        // Built directly, without a check, so download tests need no descriptor. All three digests
        // are of Data, and HashType selects which one is compared.
        auto Box = std::make_unique<TQelAppUpdateNotifyBox>(Recorder.Services());
        Box->FileSizeUnit = TQelAppUpdateFileSizeUnit::KiloBytes;
        Box->HashType = htSHA256;
        Box->DownloadFileURL = Source;
        Box->MD5Hash = Hex(Data, QCryptographicHash::Md5);
        Box->SHA1Hash = Hex(Data, QCryptographicHash::Sha1);
        Box->SHA256Hash = Hex(Data, QCryptographicHash::Sha256);
        // Hooks each download box the notify box creates and fills Snapshot when its transfer
        // ends. The labels and bar are captured before the box may close.
        QObject::connect(Box.get(), &TQelAppUpdateNotifyBox::DownloadBoxCreated, [this](TQelAppUpdateDownloadBox* D) {
            QObject::connect(D, &TQelAppUpdateDownloadBox::TransferEnded, [this, D] {
                Snapshot.Ended = true;
                Snapshot.Shown = D->isVisible();
                Snapshot.Status = D->StatusLabel->text();
                Snapshot.Transfer = D->TransferLabel->text();
                Snapshot.File = D->FileLabel->text();
                Snapshot.BarValue = D->ProgressBar1->value();
                Snapshot.BarMaximum = D->ProgressBar1->maximum();
            });
        });
        return Box;
    }

    // Checks a successful download in four ways. The last four steps run message, close,
    // terminate, start. The last message is the closing notice. The started file holds exactly the
    // served bytes. Its folder grants group and others nothing (mask 077).
    void ExpectStartedWith(const QByteArray& Data)
    {
        EXPECT_EQ(Recorder.Steps.mid(Recorder.Steps.size() - 4),
                  (QStringList{"message", "close", "terminate", "start"}));
        EXPECT_EQ(Recorder.Texts.value(Recorder.Texts.size() - 1), "The application will close to start the update.");
        EXPECT_TRUE(Recorder.StartedContent == Data) << "started file differs from the served one";
        EXPECT_EQ(Recorder.StartedFolderMode & 077, 0u) << "started from a folder others can write";
    }

    // Static inline members are shared by every test and live from SetUpTestSuite to
    // TearDownTestSuite.
    static inline QTemporaryDir* Work = nullptr;
    static inline QString TempFolder;
    static inline TTestCertificates* Certificates = nullptr;
    static inline QString CertError;
    QString DownloadFolder;
    TRecorder Recorder;
    TTestHttpServer Server;
    // Declared after Recorder, so the services it receives refer to a recorder that already
    // exists.
    TQelAppUpdate Update{Recorder.Services()};
    std::unique_ptr<QTimer> Watcher;
    // Set by WhenBoxShown's slot once the box was seen and Act has run.
    bool BoxSeen = false;
    TTransferSnapshot Snapshot;
};

} // namespace

TEST_F(UpdateCheck, NewerVersionShowsTheBoxWithItsReadme)
{
    TTestHttpServer Tls(Certificates->ServerCert, Certificates->ServerKey);
    Tls.Answer("/readme.txt", Body("Tessaly 1.00.23\r\n\r\n- faster hashing\r\n"));
    Describe("[tessaly]\r\nVersion=1.00.23\r\n"
             "ReadmeFileURL64=" +
             Tls.Url("/readme.txt").toLatin1() +
             "\r\n"
             "DownloadFileURL64=https://updates.example.com/Setup64.exe\r\n"
             "DownloadFileURL=https://updates.example.com/Setup32.exe\r\n"
             "SHA256Hash=\"ABCD\"\r\n");
    Update.SetUpdatePageURL("https://updates.example.com/page");
    QString Memo, Title, Version, Download, Page, Hash;
    bool DownloadEnabled = false;
    bool StaysOpen = false;
    WhenBoxShown([&](TQelAppUpdateNotifyBox* Box) {
        // Opening the web page goes through the recorder but must leave the box open; StaysOpen
        // checks this right after.
        Box->OpenWebPageButton->click();
        StaysOpen = Box->isVisible();
        Memo = Box->ReadmeMemo->toPlainText();
        Title = Box->windowTitle();
        Version = Box->Version;
        Download = Box->DownloadFileURL;
        Page = Box->UpdatePageURL;
        Hash = Box->SHA256Hash;
        DownloadEnabled = Box->DownloadButton->isEnabled();
    });
    // true here because a newer version was found and its box was shown.
    EXPECT_TRUE(Update.Execute(false));
    EXPECT_TRUE(BoxSeen);
    // The memo shows plain line feeds, and the trailing line break is gone.
    EXPECT_EQ(Memo, "Tessaly 1.00.23\n\n- faster hashing");
    EXPECT_EQ(Title, "New Version Available");
    EXPECT_EQ(Version, "1.00.23");
    // The test expects the 64-bit keys to win over the plain ones for both the readme and the
    // download.
    EXPECT_EQ(Download, "https://updates.example.com/Setup64.exe");
    EXPECT_EQ(Page, "https://updates.example.com/page");
    // The quotes around the served hash are dropped.
    EXPECT_EQ(Hash, "ABCD");
    EXPECT_TRUE(DownloadEnabled);
    EXPECT_TRUE(StaysOpen);
    EXPECT_EQ(Recorder.Opened, QStringList{"https://updates.example.com/page"});
    EXPECT_TRUE(Recorder.Texts.isEmpty());
    const QByteArray Head = Server.RequestHeads.value(0);
    // The plain server's first request was the descriptor, asked for with HTTP/1.0.
    EXPECT_TRUE(Head.startsWith("GET /NorvaneUpdates.txt HTTP/1.0")) << Head.constData();
}

// Three cases. A source with SHA-256 enables the button. No digest kind (htNone) disables it even
// with a source. No source disables it even with MD5.
TEST_F(UpdateCheck, DownloadButtonNeedsASourceAndADigestKind)
{
    struct Row {
        bool WithUrl;
        THashType Kind;
        bool Enabled;
    };
    for (const Row& R : {Row{true, htSHA256, true}, Row{true, htNone, false}, Row{false, htMD5, false}}) {
        Describe("[Tessaly]\r\nVersion=1.00.23\r\n" +
                 QByteArray(R.WithUrl ? "DownloadFileURL=http://h.example/S.exe\r\n" : ""));
        Update.SetHashType(R.Kind);
        // Starts at the opposite of the expected value, so a box that never appeared fails the
        // check.
        bool Enabled = !R.Enabled;
        WhenBoxShown([&](TQelAppUpdateNotifyBox* Box) { Enabled = Box->DownloadButton->isEnabled(); });
        // true suppresses the "nothing new" messages, but a newer version still shows the box.
        EXPECT_TRUE(Update.Execute(true));
        EXPECT_EQ(Enabled, R.Enabled) << R.WithUrl << " " << R.Kind;
    }
}

TEST_F(UpdateCheck, UnreadableReadmeLeavesTheFailureLine)
{
    Describe("[Tessaly]\r\nVersion=1.00.23\r\nReadmeFileURL=" + Server.Url("/missing.txt").toLatin1() + "\r\n");
    QString Memo;
    WhenBoxShown([&](TQelAppUpdateNotifyBox* Box) { Memo = Box->ReadmeMemo->toPlainText(); });
    EXPECT_TRUE(Update.Execute(false));
    // A 404 on the readme still shows the box, and the memo holds the failure line in place of the
    // text.
    EXPECT_EQ(Memo, "Failed: 404 Not Found");
}

// Execute returns false in every row; the rows differ only in which messages appear and whether
// the page opens. When no version can be read, the question about the page is asked if a page is
// set. An empty source gives the plain message instead.
TEST_F(UpdateCheck, NothingNewMessagesAndTheUpdatePage)
{
    const QString Page = QStringLiteral("https://updates.example.com/page");
    const QString Question =
        QStringLiteral("There are no advertised versions available.\rDo you want to open the update web page?");
    const QString NoNew = QStringLiteral("There are no new versions available.");
    Server.Answer("/same.txt", Body("[Tessaly]\r\nVersion=1.00.22\r\n"));
    // "older": the test expects 1.00.100 not to count as newer than 1.00.22.
    Server.Answer("/older.txt", Body("[Tessaly]\r\nVersion=1.00.100\r\n"));
    Server.Answer("/other.txt", Body("[Other]\r\nVersion=2.00.00\r\n"));
    // A section with a download link but no Version, checked with messages off: nothing is said
    // and nothing opens.
    Server.Answer("/nopage.txt", Body("[Tessaly]\r\nDownloadFileURL=http://h.example/S.exe\r\n"));
    QTemporaryDir Local;
    // A descriptor on disk, reached in the last row through a source that starts with a second
    // slash.
    QFile Unc(Local.filePath("NorvaneUpdates.txt"));
    ASSERT_TRUE(Unc.open(QIODevice::WriteOnly));
    Unc.write("[Tessaly]\r\nVersion=1.00.22\r\n");
    Unc.close();

    struct Row {
        QString Source;
        QString PageOfComponent;
        bool NoMessageDlg;
        TQelModalResult Answer;
        QStringList Texts;
        QStringList Opened;
    };
    const Row Rows[] = {
        {Server.Url("/same.txt"), Page, false, TQelModalResult::mrNo, {NoNew}, {}},
        {Server.Url("/older.txt"), Page, false, TQelModalResult::mrNo, {NoNew}, {}},
        {Server.Url("/same.txt"), Page, true, TQelModalResult::mrNo, {}, {}},
        {Server.Url("/other.txt"), Page, false, TQelModalResult::mrYes, {Question}, {Page}},
        {Server.Url("/other.txt"), Page, false, TQelModalResult::mrNo, {Question}, {}},
        {Server.Url("/other.txt"), QString(), false, TQelModalResult::mrYes, {NoNew}, {}},
        {Server.Url("/nopage.txt"), Page, true, TQelModalResult::mrYes, {}, {}},
        {Server.Url("/gone.txt"), Page, false, TQelModalResult::mrYes, {Question}, {Page}},
        {QString(), Page, false, TQelModalResult::mrYes, {NoNew}, {}},
        {"C:\\Updates\\NorvaneUpdates.txt",
         Page,
         false,
         TQelModalResult::mrNo,
         {"\"C:\\Updates\\NorvaneUpdates.txt\" is an invalid source.", Question},
         {}},
        {"/" + Unc.fileName(), Page, false, TQelModalResult::mrNo, {NoNew}, {}},
    };
    for (const Row& R : Rows) {
        // Reset by assignment, so Update's services keep pointing at the same recorder; Answers
        // holds one answer per row.
        Recorder = TRecorder();
        Recorder.Answers = {R.Answer};
        Update.SetUpdateFileURL(R.Source);
        Update.SetUpdatePageURL(R.PageOfComponent);
        EXPECT_FALSE(Update.Execute(R.NoMessageDlg)) << R.Source.toStdString();
        EXPECT_EQ(Recorder.Texts, R.Texts) << R.Source.toStdString();
        EXPECT_EQ(Recorder.Opened, R.Opened) << R.Source.toStdString();
    }
}

TEST_F(UpdateCheck, CheckGoesThroughTheConfiguredProxy)
{
    TTestProxy Proxy;
    TTestHttpServer Tls(Certificates->ServerCert, Certificates->ServerKey);
    Tls.Answer("/readme.txt", Body("proxied readme"));
    Describe("[Tessaly]\r\nVersion=1.00.23\r\nReadmeFileURL=" + Tls.Url("/readme.txt").toLatin1() + "\r\n");
    Update.SetProxyAddress("127.0.0.1");
    Update.SetProxyPort(QString::number(Proxy.Port()));
    QString Memo;
    WhenBoxShown([&](TQelAppUpdateNotifyBox* Box) { Memo = Box->ReadmeMemo->toPlainText(); });
    EXPECT_TRUE(Update.Execute(false));
    EXPECT_EQ(Memo, "proxied readme");
    // Exactly two requests went through the proxy. The plain-HTTP descriptor went as a GET with an
    // absolute URL, and the HTTPS readme went through a CONNECT tunnel.
    ASSERT_EQ(Proxy.RequestLines.size(), 2);
    EXPECT_EQ(Proxy.RequestLines[0],
              QStringLiteral("GET %1 HTTP/1.0").arg(Server.Url("/NorvaneUpdates.txt")).toLatin1());
    EXPECT_TRUE(Proxy.RequestLines[1].startsWith("CONNECT 127.0.0.1:"));
}

TEST_F(UpdateCheck, OneCheckAtATime)
{
    TTestAnswer Slow = Body("[Tessaly]\r\nVersion=1.00.23\r\n");
    // Pausing 200 ms after the first 5 bytes keeps the first check running when the timer fires at
    // 50 ms. The second Execute therefore starts while the first is still inside its loop.
    Slow.PauseAfter = 5;
    Slow.PauseMs = 200;
    Server.Answer("/NorvaneUpdates.txt", Slow);
    Update.SetUpdateFileURL(Server.Url("/NorvaneUpdates.txt"));
    int SecondResult = -1;
    QTimer::singleShot(50, [&] { SecondResult = Update.Execute(false); });
    WhenBoxShown([](TQelAppUpdateNotifyBox*) {});
    EXPECT_TRUE(Update.Execute(false));
    // The nested call returns false (0) at once. It asks nothing and sends nothing, so the server
    // sees one request.
    EXPECT_EQ(SecondResult, 0);
    EXPECT_EQ(Server.Hits("/NorvaneUpdates.txt"), 1);
    EXPECT_TRUE(Recorder.Texts.isEmpty());
}

TEST_F(UpdateCheck, CheckThenDownloadVerifiesAndStartsAfterClosing)
{
    const QByteArray Setup = Pattern(300000, 1);
    Server.Answer("/Setup.exe", Body(Setup));
    Server.Answer("/readme.txt", Body("news"));
    // SHA256Hash64 with an upper-case digest checks two things: the 64-bit key is used, and the
    // case of the hex digits is ignored.
    Describe("[Tessaly]\r\nVersion=1.00.23\r\nReadmeFileURL=" + Server.Url("/readme.txt").toLatin1() +
             "\r\nDownloadFileURL=" + Server.Url("/Setup.exe").toLatin1() +
             "\r\nSHA256Hash64=" + Hex(Setup, QCryptographicHash::Sha256).toUpper().toLatin1() + "\r\n");
    WhenBoxShown([](TQelAppUpdateNotifyBox* Box) { Box->DownloadButton->click(); });
    EXPECT_TRUE(Update.Execute(false));
    ExpectStartedWith(Setup);
    // The saved file takes the last part of the URL and goes into the private download folder.
    EXPECT_EQ(Recorder.StartedFile, DownloadFolder + "/Setup.exe");
}

TEST_F(UpdateCheck, DownloadsAreVerifiedBeforeAnythingStarts)
{
    const QByteArray Setup = Pattern(200000, 2);
    const QByteArray Other = Pattern(200000, 3);
    Server.Answer("/Setup.exe", Body(Setup));
    Server.Answer("/Swapped.exe", Body(Other)); // the server sends a different file
    struct Row {
        const char* Path;
        THashType Kind;
        bool UpperCase;
        bool DropDigest;
        bool Starts;
    };
    // Matching digests start the setup whatever their case. A different file served (Swapped)
    // fails under both MD5 and SHA-256. With all digests cleared, the SHA-1 row fails too, so an
    // empty expected digest is not accepted.
    const Row Rows[] = {
        {"/Setup.exe", htMD5, true, false, true},     {"/Setup.exe", htSHA1, false, false, true},
        {"/Setup.exe", htSHA256, true, false, true},  {"/Swapped.exe", htSHA256, false, false, false},
        {"/Swapped.exe", htMD5, false, false, false}, {"/Setup.exe", htSHA1, false, true, false},
    };
    for (const Row& R : Rows) {
        Recorder = TRecorder();
        auto Box = DownloadBox(Server.Url(R.Path), Setup);
        Box->HashType = R.Kind;
        // Sets all three digests alike: all empty, all upper case, or left lower case.
        for (QString* H : {&Box->MD5Hash, &Box->SHA1Hash, &Box->SHA256Hash})
            *H = R.DropDigest ? QString() : R.UpperCase ? H->toUpper() : *H;
        Box->DownloadButtonClick();
        if (R.Starts) {
            ExpectStartedWith(Setup);
            // Removed so the next row's file of the same name starts from an empty folder.
            QFile::remove(Recorder.StartedFile);
        } else {
            // A failed verification gives exactly one error message and leaves nothing in the
            // download folder.
            EXPECT_EQ(Recorder.Texts, QStringList{"The downloaded file is corrupted."}) << R.Path << R.Kind;
            EXPECT_EQ(Recorder.Kinds.value(0), TQelMsgDlgType::mtError);
            EXPECT_EQ(Leftovers(DownloadFolder), QStringList()) << R.Path << R.Kind;
        }
    }
}

TEST_F(UpdateCheck, ProgressOfADownloadWithAKnownLength)
{
    const QByteArray Setup = Pattern(1500000, 4);
    // The source /moved/5 reaches the body through the redirect chain set up here; both the file
    // label and the saved file are named 5.
    Server.RedirectChain("/moved", 5, Body(Setup));
    auto Box = DownloadBox(Server.Url("/moved/5"), Setup);
    Box->DownloadFileURL = Server.Url("/moved/5");
    Box->DownloadButtonClick();
    EXPECT_TRUE(Snapshot.Shown);
    EXPECT_EQ(Snapshot.Status, "Downloading file");
    EXPECT_EQ(Snapshot.File, "5");
    // Sizes are shown in whole kilobytes with the fraction dropped. 1,500,000 / 1024 = 1464.8,
    // shown as 1,464 KB, at 100% once all bytes are in.
    EXPECT_EQ(Snapshot.Transfer, "1,464 KB of 1,464 KB (100%)");
    EXPECT_EQ(Snapshot.BarMaximum, 1500000);
    EXPECT_EQ(Snapshot.BarValue, 1500000);
    ExpectStartedWith(Setup);
    EXPECT_EQ(Recorder.StartedFile, DownloadFolder + "/5");
    QFile::remove(Recorder.StartedFile);
}

TEST_F(UpdateCheck, WithoutALengthFourMiBAreAssumed)
{
    const QByteArray Setup = Pattern(10 * 1048576, 5);
    TTestAnswer Unsized = Body(Setup);
    Unsized.SendLength = false;
    Server.Answer("/Big.bin", Unsized);
    auto Box = DownloadBox(Server.Url("/Big.bin"), Setup);
    Box->DownloadButtonClick();
    // With no Content-Length the bar assumes 4 MiB: its maximum is 4,194,304 bytes and its value
    // is held there. The text still counts the true bytes: 10,485,760 / 1024 = 10,240 KB against
    // 4,096 KB, which is 250%.
    EXPECT_EQ(Snapshot.Transfer, "10,240 KB of 4,096 KB (250%)");
    EXPECT_EQ(Snapshot.BarMaximum, 4194304);
    EXPECT_EQ(Snapshot.BarValue, 4194304);
    ExpectStartedWith(Setup);
    QFile::remove(Recorder.StartedFile);
}

TEST_F(UpdateCheck, HttpsDownloadThroughTheProxy)
{
    TTestProxy Proxy;
    TTestHttpServer Tls(Certificates->ServerCert, Certificates->ServerKey);
    const QByteArray Setup = Pattern(100000, 6);
    Tls.Answer("/Setup.exe", Body(Setup));
    auto Box = DownloadBox(Tls.Url("/Setup.exe"), Setup);
    Box->SslHttpCli1->SetProxy("127.0.0.1");
    Box->SslHttpCli1->SetProxyPort(QString::number(Proxy.Port()));
    Box->DownloadButtonClick();
    // With a proxy set, the status names its host and port.
    EXPECT_EQ(Snapshot.Status, QStringLiteral("Downloading file using proxy server (127.0.0.1:%1)").arg(Proxy.Port()));
    EXPECT_EQ(Proxy.RequestLines.size(), 2); // HEAD and GET, each through a tunnel
    ExpectStartedWith(Setup);
    QFile::remove(Recorder.StartedFile);
}

TEST_F(UpdateCheck, UncDownloadFromALocalPath)
{
    QTemporaryDir Share;
    const QByteArray Setup = Pattern(100000, 7);
    QFile Source(Share.filePath("Setup.exe"));
    ASSERT_TRUE(Source.open(QIODevice::WriteOnly));
    Source.write(Setup);
    Source.close();
    // The leading slash turns the absolute local path into one starting with two slashes, which
    // the download reads as a file source rather than over HTTP.
    auto Box = DownloadBox("/" + Source.fileName(), Setup);
    Box->DownloadButtonClick();
    // 100,000 / 1024 = 97.7, shown as 97 KB.
    EXPECT_EQ(Snapshot.Transfer, "97 KB of 97 KB (100%)");
    EXPECT_EQ(Snapshot.BarValue, 100000);
    ExpectStartedWith(Setup);
    EXPECT_EQ(Recorder.StartedFile, DownloadFolder + "/Setup.exe");
    QFile::remove(Recorder.StartedFile);
}

TEST_F(UpdateCheck, WhereOthersCanWriteAPrivateFolderHoldsTheDownload)
{
    // Without the download folder, the file must go into a new folder of its own inside the shared
    // temporary folder, made with mode 0700.
    QDir(DownloadFolder).removeRecursively(); // leaves the shared temporary folder
    const QByteArray Setup = Pattern(50000, 8);
    Server.Answer("/Setup.exe", Body(Setup));
    auto Box = DownloadBox(Server.Url("/Setup.exe"), Setup);
    Box->DownloadButtonClick();
    ExpectStartedWith(Setup);
    const QFileInfo Started(Recorder.StartedFile);
    EXPECT_EQ(Started.fileName(), "Setup.exe");
    // The file's folder is a direct child of TempFolder.
    EXPECT_EQ(QFileInfo(Started.path()).path(), TempFolder);
    EXPECT_EQ(Recorder.StartedFolderMode, 0700u);
    QDir(Started.path()).removeRecursively();
}

TEST_F(UpdateCheck, FailuresLeaveNothingBehind)
{
    // Removing the download folder sends every download into private folders inside the shared
    // one, so the leftover check at the end covers those folders too.
    QDir(DownloadFolder).removeRecursively(); // private folders in the shared one must go too
    const QByteArray Setup = Pattern(50000, 9);
    TTestAnswer Silent;
    Silent.NeverAnswer = true;
    Server.Answer("/503.exe", Status(503, "Service Unavailable"), Body(Setup));
    Server.Answer("/Silent.exe", Silent, Body(Setup));
    Server.Answer("/Empty.exe", Body(QByteArray()));
    Server.RedirectChain("/six", 6, Body(Setup));
    TTestAnswer Short;
    // The raw answer promises 50,000 bytes but sends 20,000 and closes, so the transfer ends
    // short.
    Short.Raw = "HTTP/1.0 200 OK\r\nContent-Length: 50000\r\n\r\n" + Setup.left(20000); // closes early
    Server.Answer("/Short.exe", Short, Body(Setup));
    TTestHttpServer Untrusted(Certificates->SelfSignedCert, Certificates->SelfSignedKey);
    Untrusted.Answer("/Setup.exe", Body(Setup));
    const QString Invalid = QStringLiteral("\"C:\\Setup.exe\" is an invalid source.");
    const QString Failed = QStringLiteral("The update could not be downloaded.\r");
    // A two-slash path to a file that doesn't exist. The box shows "Downloading file", then
    // reports that the source could not be read.
    const QString Unreadable = "//" + TempFolder + "/no/such/Setup.exe";

    struct Row {
        QString Source;
        bool Shown;        // the download box appeared
        QString Status;    // its status when the transfer ended
        QStringList Texts; // messages shown; "*" matches the start of a text
    };
    // Every failure says why, once; one of the transfer says it while its box is still up.
    const Row Rows[] = {
        {Server.Url("/503.exe"),
         true,
         "Failed: 503 Service Unavailable",
         {Failed + "The server answered 503 Service Unavailable."}},
        {Server.Url("/Silent.exe"), true, "Failed: 0 Timeout", {Failed + "Timeout"}},
        {Server.Url("/Missing.exe"), false, "", {Failed + "The server answered 404 Not Found."}},
        {Server.Url("/Empty.exe"), false, "", {Failed + "The server reports an empty file."}},
        {Server.Url("/six/6"), false, "", {Failed + "Too many redirections"}},
        {Untrusted.Url("/Setup.exe"), false, "", {"*" + Failed + "SSL certificate problem"}},
        {"C:\\Setup.exe", false, "", {Invalid, Invalid, Invalid}},
        {Server.Url("/folder/"), false, "", {"*Cannot create file"}},
        {Unreadable, true, "Downloading file", {Failed + "\"" + Unreadable + "\" could not be read."}},
        {Server.Url("/Short.exe"), true, "*Failed: 0 ", {"*" + Failed}},
    };
    // Each row starts with a fresh recorder and snapshot. A stall limit of 1 s keeps the silent
    // server from holding the row for the default 30 s.
    for (const Row& R : Rows) {
        Recorder = TRecorder();
        Snapshot = TTransferSnapshot();
        auto Box = DownloadBox(R.Source, Setup);
        Box->Limits.StallSeconds = 1;
        Box->DownloadButtonClick();
        EXPECT_EQ(Snapshot.Ended, R.Shown) << R.Source.toStdString();
        // A leading '*' in the expected status matches only a prefix, for texts whose end varies.
        if (R.Status.startsWith('*'))
            EXPECT_TRUE(Snapshot.Status.startsWith(R.Status.mid(1))) << Snapshot.Status.toStdString();
        else
            EXPECT_EQ(Snapshot.Status, R.Status) << R.Source.toStdString();
        // Asserted before the loop, so the per-index comparisons never read past the recorded
        // messages.
        ASSERT_EQ(Recorder.Texts.size(), R.Texts.size())
            << R.Source.toStdString() << " " << Recorder.Texts.join('|').toStdString();
        for (int I = 0; I < R.Texts.size(); ++I) {
            if (R.Texts[I].startsWith('*'))
                EXPECT_TRUE(Recorder.Texts[I].startsWith(R.Texts[I].mid(1))) << Recorder.Texts[I].toStdString();
            else
                EXPECT_EQ(Recorder.Texts[I], R.Texts[I]);
        }
        // A failure of the size query, too, is told with the box up.
        if (R.Texts.value(0).contains(Failed)) {
            // Failures told with the "could not be downloaded" text must appear while the download
            // box is still on screen.
            EXPECT_TRUE(Recorder.DownloadBoxUp.value(0)) << R.Source.toStdString();
        }
        EXPECT_TRUE(Recorder.StartedFile.isEmpty());
        // Nothing may remain under TempFolder, which also holds the private folders downloads fall
        // back to.
        EXPECT_EQ(Leftovers(TempFolder), QStringList()) << R.Source.toStdString();
    }
}

TEST_F(UpdateCheck, CancelStopsTheTransferAndRemovesTheFile)
{
    const QByteArray Setup = Pattern(400000, 10);
    struct Row {
        TQelModalResult Answer;
        int PauseMs;
        bool Starts;
    };
    // Yes cancels; No lets the transfer go on. The server pauses after 64 KiB so that Cancel is
    // clicked mid-transfer. The No row uses a finite 300 ms pause so its transfer can finish and
    // start the setup.
    for (const Row R : {Row{TQelModalResult::mrYes, -1, false}, Row{TQelModalResult::mrNo, 300, true}}) {
        Recorder = TRecorder();
        Recorder.Answers = {R.Answer};
        TTestAnswer Stalling = Body(Setup);
        Stalling.PauseAfter = 65536;
        Stalling.PauseMs = R.PauseMs;
        Server.Answer("/Setup.exe", Stalling);
        auto Box = DownloadBox(Server.Url("/Setup.exe"), Setup);
        QTimer Clicker;
        Clicker.setInterval(5);
        QObject::connect(&Clicker, &QTimer::timeout, [&] {
            TQelAppUpdateDownloadBox* D = Live<TQelAppUpdateDownloadBox>();
            // Waits until some bytes have arrived and Cancel is enabled, then clicks once.
            if (D && D->Position() > 0 && D->CancelButton->isEnabled()) {
                Clicker.stop();
                D->CancelButton->click();
            }
        });
        Clicker.start();
        Box->DownloadButtonClick();
        // Both rows begin with the cancel question. After Yes, a second message says the update
        // was not completed, and the partial file is removed.
        EXPECT_EQ(Recorder.Texts.value(0), "Do you want to cancel the download?");
        if (R.Starts) {
            ExpectStartedWith(Setup);
            QFile::remove(Recorder.StartedFile);
        } else {
            EXPECT_EQ(Recorder.Texts,
                      (QStringList{"Do you want to cancel the download?", "The update was not completed."}));
            EXPECT_TRUE(Recorder.StartedFile.isEmpty());
            EXPECT_EQ(Leftovers(DownloadFolder), QStringList());
        }
    }
}

// First checks the defaults in TUpdateLimits, then reads the limits each HTTP client had during
// one short download.
TEST_F(UpdateCheck, TimeLimitsByDefault)
{
    // The values themselves, without waiting for them.
    const TUpdateLimits Defaults;
    EXPECT_EQ(Defaults.RequestSeconds, 30);
    EXPECT_EQ(Defaults.StallSeconds, 30);
    EXPECT_EQ(Defaults.MinDownloadSpeed, 1024);
    EXPECT_EQ(Update.Limits().RequestSeconds, 30);

    // Small requests carry the limit in all; the download only the speed floor.
    const QByteArray Setup = Pattern(20000, 11);
    Server.Answer("/Setup.exe", Body(Setup));
    auto Box = DownloadBox(Server.Url("/Setup.exe"), Setup);
    EXPECT_EQ(Box->Limits.RequestSeconds, 30);
    int HeadLimit = -1, GetLimit = -1, GetFloor = -1, GetWindow = -1;
    // Connected after DownloadBox's own hook, so both slots run for the same download box.
    QObject::connect(Box.get(), &TQelAppUpdateNotifyBox::DownloadBoxCreated, [&](TQelAppUpdateDownloadBox* D) {
        QObject::connect(D, &TQelAppUpdateDownloadBox::TransferEnded, [&, D] {
            // Read when the transfer ends, the client still carries the GET's settings: no overall
            // time cap (0), the 1024 B/s speed floor and a 30 s window.
            GetLimit = D->HttpCli1->MaxDuration();
            GetFloor = D->HttpCli1->MinSpeed();
            GetWindow = D->HttpCli1->Timeout();
        });
        // The size query runs while the download box is up.
        QTimer::singleShot(0, D, [&, D] { HeadLimit = D->HttpCli1->MaxDuration(); });
    });
    Box->DownloadButtonClick();
    ExpectStartedWith(Setup);
    QFile::remove(Recorder.StartedFile);
    EXPECT_EQ(HeadLimit, 30);
    // 0 means the download has no overall limit; only the speed floor can end a slow one.
    EXPECT_EQ(GetLimit, 0);
    EXPECT_EQ(GetFloor, 1024);
    EXPECT_EQ(GetWindow, 30);
}

TEST_F(UpdateCheck, TricklingServerEndsTheCheckAtItsLimit)
{
    // One byte every 20 ms: the descriptor or readme would take 40 s.
    const QByteArray Padding = "; " + QByteArray(2000, '.') + "\r\n";
    TTestAnswer Trickle = Body("[Tessaly]\r\nVersion=1.00.23\r\n" + Padding);
    Trickle.TrickleMs = 20;
    Server.Answer("/trickled.txt", Trickle);
    Server.Answer("/quick.txt", Body("[Tessaly]\r\nVersion=1.00.23\r\nReadmeFileURL=" +
                                     Server.Url("/trickled.txt").toLatin1() + "\r\n"));
    Update.SetUpdatePageURL("https://updates.example.com/page");
    TUpdateLimits Limits;
    // A 2 s request limit replaces the 30 s default so each row ends quickly.
    Limits.RequestSeconds = 2;
    Update.SetLimits(Limits);

    struct Row {
        const char* Descriptor;
        bool Newer; // the box is shown
        QStringList Texts;
    };
    const Row Rows[] = {
        {"/trickled.txt",
         false,
         {"There are no advertised versions available.\rDo you want to open the update web page?"}},
        {"/quick.txt", true, {}}, // the readme trickles; the box shows the failure line
    };
    for (const Row& R : Rows) {
        Recorder = TRecorder();
        Update.SetUpdateFileURL(Server.Url(R.Descriptor));
        bool CheckBoxSeen = false;
        QTimer Looker;
        Looker.setInterval(20);
        QObject::connect(&Looker, &QTimer::timeout, [&] {
            if (Live<TQelAppUpdateCheckBox>() && Live<TQelAppUpdateCheckBox>()->isVisible()) CheckBoxSeen = true;
        });
        Looker.start();
        QString Memo;
        if (R.Newer) WhenBoxShown([&](TQelAppUpdateNotifyBox* Box) { Memo = Box->ReadmeMemo->toPlainText(); });
        // CutOff counts answers on that path that the client left before their end. It must rise
        // by one per row.
        const int CutBefore = Server.CutOff("/trickled.txt");
        QElapsedTimer Clock;
        Clock.start();
        EXPECT_EQ(Update.Execute(false), R.Newer) << R.Descriptor;
        // At least 1,800 ms must pass: the 2 s request limit, less 200 ms of slack for timer
        // granularity.
        EXPECT_GE(Clock.elapsed(), 1800) << R.Descriptor;
        // The limit ended it: the client left the trickled answer before its end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Server.CutOff("/trickled.txt") == CutBefore + 1; })) << R.Descriptor;
        EXPECT_TRUE(CheckBoxSeen) << "nothing showed that a check was running";
        EXPECT_EQ(Recorder.Texts, R.Texts) << R.Descriptor;
        if (R.Newer) {
            EXPECT_EQ(Memo, "Failed: 0 Timeout");
        }
        // Reset so that a box callback left from this row can't fire in the next.
        Watcher.reset();
    }
}

TEST_F(UpdateCheck, CancelEndsARunningCheckWithoutAWord)
{
    // 5,000 trickled bytes keep the check box up long enough for the canceller to find it.
    TTestAnswer Trickle = Body("[Tessaly]\r\nVersion=1.00.23\r\n" + QByteArray(5000, ';'));
    Trickle.TrickleMs = 20;
    Server.Answer("/NorvaneUpdates.txt", Trickle);
    Update.SetUpdateFileURL(Server.Url("/NorvaneUpdates.txt"));
    Update.SetUpdatePageURL("https://updates.example.com/page");
    QTimer Canceller;
    Canceller.setInterval(20);
    QString Title;
    QObject::connect(&Canceller, &QTimer::timeout, [&] {
        if (Live<TQelAppUpdateCheckBox>() && Live<TQelAppUpdateCheckBox>()->isVisible()) {
            Canceller.stop();
            Title = Live<TQelAppUpdateCheckBox>()->windowTitle();
            Live<TQelAppUpdateCheckBox>()->CancelButton->click();
        }
    });
    Canceller.start();
    EXPECT_FALSE(Update.Execute(false));
    // Cancel must drop the connection before the body ends, so the server counts one answer cut
    // off.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Server.CutOff("/NorvaneUpdates.txt") == 1; })) << "read to its end";
    EXPECT_EQ(Title, "Checking for Updates");
    // A cancelled check shows no message, not even the "no new versions" one, and returns false.
    EXPECT_EQ(Recorder.Texts, QStringList());
    EXPECT_EQ(Live<TQelAppUpdateCheckBox>(), nullptr);
}

TEST_F(UpdateCheck, DownloadSlowerThanTheFloorFails)
{
    const QByteArray Setup = Pattern(100000, 12);
    TTestAnswer Trickle = Body(Setup);
    // With a stall window of 1 s, the roughly 100 B/s rate stays below the 1024 B/s floor, so the
    // transfer fails.
    Trickle.TrickleMs = 10; // about 100 bytes per second
    Server.Answer("/Setup.exe", Trickle, Body(Setup));
    auto Box = DownloadBox(Server.Url("/Setup.exe"), Setup);
    Box->Limits.StallSeconds = 1;
    Box->DownloadButtonClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Server.CutOff("/Setup.exe") == 1; })) << "read to its end";
    EXPECT_EQ(Recorder.Texts,
              QStringList{"The update could not be downloaded.\rTransfer too slow (less than 1024 bytes/s for 1 s)"});
    EXPECT_TRUE(Recorder.StartedFile.isEmpty());
    EXPECT_EQ(Leftovers(DownloadFolder), QStringList());
}

TEST_F(UpdateCheck, LongFailureLineWrapsInTheReadmeBox)
{
    // The reason phrase is over 340 characters and includes a 300-character run without spaces, so
    // wrapping must break inside a word.
    const QByteArray Reason = "Not Found " + QByteArray(40, 'x') + " " + QByteArray(300, 'y');
    Server.Answer("/readme.txt", Status(404, Reason));
    Describe("[Tessaly]\r\nVersion=1.00.23\r\nReadmeFileURL=" + Server.Url("/readme.txt").toLatin1() + "\r\n");
    QString Memo;
    int HorizontalRange = -1;
    int HorizontalValue = -1;
    WhenBoxShown([&](TQelAppUpdateNotifyBox* Box) {
        // Without this, the horizontal scroll bar would not yet reflect the long line.
        QCoreApplication::processEvents(); // lets the memo lay its text out
        Memo = Box->ReadmeMemo->toPlainText();
        HorizontalRange = Box->ReadmeMemo->horizontalScrollBar()->maximum();
        HorizontalValue = Box->ReadmeMemo->horizontalScrollBar()->value();
    });
    EXPECT_TRUE(Update.Execute(false));
    EXPECT_EQ(Memo, "Failed: 404 " + QString::fromLatin1(Reason));
    // A range of 0 means the line was wrapped to the memo's width rather than scrolled.
    EXPECT_EQ(HorizontalRange, 0) << "the line scrolls sideways";
    EXPECT_EQ(HorizontalValue, 0);
}

namespace {

// Runs the shipped signing script; its standard output, trimmed.
QString SignScript(const QStringList& Arguments)
{
    QProcess Script;
    // The script's folder comes from the TESSALY_SOURCE_DIR macro joined to the literal path.
    Script.start(QStringLiteral(TESSALY_SOURCE_DIR "/scripts/sign-descriptor.sh"), Arguments);
    // Waits up to 30 s. A timeout or a non-zero exit fails the test, but whatever output arrived
    // is still returned.
    const bool Done = Script.waitForFinished(30000);
    EXPECT_TRUE(Done && Script.exitCode() == 0)
        << Arguments.join(' ').toStdString() << ": " << Script.readAllStandardError().constData();
    return QString::fromLatin1(Script.readAllStandardOutput()).trimmed();
}

QByteArray ReadAll(const QString& FileName)
{
    QFile F(FileName);
    // Gives an empty array when the file can't be opened.
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

} // namespace

TEST_F(UpdateCheck, SignedDescriptorIsNeededOnlyWithAPublicKey)
{
    QTemporaryDir Keys;
    // new-key prints the public key it made; two keys let some rows sign with the wrong one.
    const QString MakerKey = SignScript({"new-key", Keys.filePath("maker.pem")});
    const QString OtherKey = SignScript({"new-key", Keys.filePath("other.pem")});
    // A 32-byte key in base64 is 44 characters: 32 bytes make 11 groups of 3 (the last padded),
    // each written as 4 characters.
    ASSERT_EQ(MakerKey.size(), 44);

    const QByteArray Setup = Pattern(30000, 13);
    Server.Answer("/Setup.exe", Body(Setup));
    const QByteArray Descriptor =
        "[Tessaly]\r\nVersion=1.00.23\r\nDownloadFileURL=" + Server.Url("/Setup.exe").toLatin1() +
        "\r\nSHA256Hash=" + Hex(Setup, QCryptographicHash::Sha256).toLatin1() + "\r\n";
    // Writes Content to one shared file, signs it with the named key file, and returns the
    // signature the script wrote beside it (.sig).
    auto SignatureOf = [&](const QByteArray& Content, const char* Key) {
        const QString File = Keys.filePath("descriptor.txt");
        QFile F(File);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(Content);
        F.close();
        SignScript({"sign", Keys.filePath(Key), File});
        return ReadAll(File + ".sig");
    };
    const QByteArray Good = SignatureOf(Descriptor, "maker.pem");
    // Signed by the right key but over a descriptor with another version, so it doesn't match the
    // one served.
    const QByteArray OfAnotherFile = SignatureOf(QByteArray(Descriptor).replace("1.00.23", "1.00.24"), "maker.pem");
    const QByteArray ByAnotherKey = SignatureOf(Descriptor, "other.pem");
    QByteArray Damaged = Good;
    // Swaps the 11th character between 'A' and 'B', so it differs from the original whatever it
    // was.
    Damaged[10] = Damaged[10] == 'A' ? 'B' : 'A';
    Server.Answer("/NorvaneUpdates.txt", Body(Descriptor));
    Update.SetUpdateFileURL(Server.Url("/NorvaneUpdates.txt"));

    const QString Refused = QStringLiteral("The update information is not signed by the maker and is not used.\r");
    const QString NoMatch = Refused + "Its signature does not match it.";
    struct Row {
        const char* Name;
        QString Key;
        QByteArray Signature; // null: none served
        bool Downloads;
        QStringList Texts;
    };
    // With a key, only the good signature (a trailing line break allowed) lets the download go on.
    // Without a key, any signature, or none, is ignored. A malformed key fails like a wrong
    // signature.
    const Row Rows[] = {
        {"signed", MakerKey, Good, true, {}},
        {"signed, served with a line break", MakerKey, Good.trimmed() + "\r\n", true, {}},
        {"no key, no signature", QString(), QByteArray(), true, {}},
        {"no key, wrong signature", QString(), ByAnotherKey, true, {}},
        {"missing signature",
         MakerKey,
         QByteArray(),
         false,
         {Refused + "Its signature (" + Server.Url("/NorvaneUpdates.txt.sig") +
          ") was not found: the server answered 404 Not Found."}},
        {"signature of another file", MakerKey, OfAnotherFile, false, {NoMatch}},
        {"signed with another key", MakerKey, ByAnotherKey, false, {NoMatch}},
        {"damaged signature", MakerKey, Damaged, false, {NoMatch}},
        {"not base64", MakerKey, "signed, honestly", false, {NoMatch}},
        {"empty signature", MakerKey, "", false, {NoMatch}},
        {"malformed key", OtherKey.left(40), Good, false, {NoMatch}},
    };
    for (const Row& R : Rows) {
        Recorder = TRecorder();
        // A null signature makes the .sig path answer 404; an empty but non-null one is served as
        // an empty body.
        Server.Answer("/NorvaneUpdates.txt.sig", R.Signature.isNull() ? Status(404, "Not Found") : Body(R.Signature));
        // Hit counts are taken before the check, so each row compares only its own requests.
        const int SignatureHits = Server.Hits("/NorvaneUpdates.txt.sig");
        const int SetupHits = Server.Hits("/Setup.exe");
        Update.SetPublicKey(R.Key);
        WhenBoxShown([](TQelAppUpdateNotifyBox* Box) { Box->DownloadButton->click(); });
        EXPECT_EQ(Update.Execute(false), R.Downloads) << R.Name;
        EXPECT_EQ(Recorder.StartedFile.isEmpty(), !R.Downloads) << R.Name;
        if (R.Downloads) {
            ExpectStartedWith(Setup);
            QFile::remove(Recorder.StartedFile);
            // Drops the closing notice that ExpectStartedWith already checked, leaving only the
            // refusal messages, here none, for the comparison below.
            Recorder.Texts.removeLast();
        } else {
            EXPECT_EQ(Server.Hits("/Setup.exe"), SetupHits) << R.Name << ": a refused descriptor led to a request";
        }
        EXPECT_EQ(Recorder.Texts, R.Texts) << R.Name;
        // Without a key the signature is not even asked for.
        EXPECT_EQ(Server.Hits("/NorvaneUpdates.txt.sig") - SignatureHits, R.Key.isEmpty() ? 0 : 1) << R.Name;
        Watcher.reset();
    }
}

// The real limits: a trickling descriptor must end the check within 35 s. Takes half a
// minute, so it runs only when asked (--gtest_also_run_disabled_tests).
TEST_F(UpdateCheck, DISABLED_TricklingDescriptorEndsWithin35SecondsByDefault)
{
    // 10,000 bytes at 20 ms each would take about 200 s, so only the default limits can end the
    // check within 35 s.
    TTestAnswer Trickle = Body("[Tessaly]\r\nVersion=1.00.23\r\n" + QByteArray(10000, ';'));
    Trickle.TrickleMs = 20;
    Server.Answer("/NorvaneUpdates.txt", Trickle);
    Update.SetUpdateFileURL(Server.Url("/NorvaneUpdates.txt"));
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_FALSE(Update.Execute(false));
    const qint64 Ms = Clock.elapsed();
    std::cout << "trickling descriptor ended the check after " << Ms << " ms\n";
    EXPECT_LE(Ms, 35000);
    // No update page is set here, so the failed descriptor brings "no new versions" rather than
    // the question about the page.
    EXPECT_EQ(Recorder.Texts, QStringList{"There are no new versions available."});
}

namespace {

int Requests(const TTestHttpServer& Server, const QByteArray& Method)
{
    int Count = 0;
    for (const QByteArray& Head : Server.RequestHeads)
        Count += Head.startsWith(Method + ' ') ? 1 : 0;
    return Count;
}

} // namespace

TEST_F(UpdateCheck, SizeQueryShowsTheBoxAtOnceAndCancelWorksThere)
{
    const QByteArray Setup = Pattern(50000, 20);
    TTestAnswer Silent;
    Silent.NeverAnswer = true;
    Server.Answer("/Setup.exe", Body(Setup), Silent);
    Recorder.Answers = {TQelModalResult::mrYes};
    auto Box = DownloadBox(Server.Url("/Setup.exe"), Setup);
    QString Status;
    bool Visible = false;
    // Cancels once exactly one size query (HEAD) has arrived and a download box exists, recording
    // the status and visibility first.
    TWhen Canceller([&] { return Requests(Server, "HEAD") == 1 && Live<TQelAppUpdateDownloadBox>(); },
                    [&] {
                        Status = Live<TQelAppUpdateDownloadBox>()->StatusLabel->text();
                        Visible = Live<TQelAppUpdateDownloadBox>()->isVisible();
                        Live<TQelAppUpdateDownloadBox>()->CancelButton->click();
                    });
    Box->DownloadButtonClick();
    EXPECT_TRUE(Visible);
    EXPECT_EQ(Status, "Getting file information");
    // Yes to the cancel question ends the download with a second message. DownloadBoxUp[0] shows
    // the question came while the box was up.
    EXPECT_EQ(Recorder.Texts, (QStringList{"Do you want to cancel the download?", "The update was not completed."}));
    EXPECT_EQ(Recorder.DownloadBoxUp.value(0), true);
    // No GET may follow once Cancel was accepted during the size query.
    EXPECT_EQ(Requests(Server, "GET"), 0) << "the download went on after Cancel";
    EXPECT_TRUE(Recorder.StartedFile.isEmpty());
    EXPECT_EQ(Leftovers(DownloadFolder), QStringList());
}

TEST_F(UpdateCheck, LongAnswersAreCutOffAsTheyArrive)
{
    // Far more than the loopback's buffers hold, so that a client reading it all would be seen.
    const QByteArray Huge = QByteArray(64 * 1048576, ';');
    Update.SetUpdatePageURL("https://updates.example.com/page");
    const QString Question =
        QStringLiteral("There are no advertised versions available.\rDo you want to open the update web page?");
    const QString Refused = QStringLiteral("The update information is not signed by the maker and is not used.\r");
    // A well-formed 44-character key makes the descriptor need a signature.
    const QString AnyKey = QString::fromLatin1(QByteArray(32, 'k').toBase64());

    // The descriptor: unsigned it is as good as missing; signed the refusal says why.
    Server.Answer("/huge.txt", Body("[Tessaly]\r\nVersion=1.00.23\r\n" + Huge));
    Server.Answer("/huge.txt.sig", Body("irrelevant"));
    Update.SetUpdateFileURL(Server.Url("/huge.txt"));
    // Without a key, the oversized descriptor counts as missing and brings the question about the
    // page. With a key, the refusal names the 1 MiB limit.
    for (const QString& Key : {QString(), AnyKey}) {
        Recorder = TRecorder();
        const int CutBefore = Server.CutOff("/huge.txt");
        Update.SetPublicKey(Key);
        EXPECT_FALSE(Update.Execute(false));
        EXPECT_EQ(Recorder.Texts,
                  QStringList{Key.isEmpty()
                                  ? Question
                                  : Refused + "It is larger than 1 MiB, more than a signed descriptor may be."});
        // The client must stop reading early. One that read all 64 MiB would finish the answer and
        // would not cut it off.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Server.CutOff("/huge.txt") > CutBefore; })) << "read to its end";
    }
    // The signature is never asked for, because the descriptor is refused first for its size.
    EXPECT_EQ(Server.Hits("/huge.txt.sig"), 0);
    Update.SetPublicKey(QString());

    // The readme is shown up to where it was cut off.
    const QByteArray Readme = "Tessaly 1.00.23\r\n" + Huge;
    Server.Answer("/readme.txt", Body(Readme));
    Describe("[Tessaly]\r\nVersion=1.00.23\r\nReadmeFileURL=" + Server.Url("/readme.txt").toLatin1() + "\r\n");
    QString Memo;
    WhenBoxShown([&](TQelAppUpdateNotifyBox* Box) { Memo = Box->ReadmeMemo->toPlainText(); });
    EXPECT_TRUE(Update.Execute(false));
    EXPECT_TRUE(Memo.startsWith("Tessaly 1.00.23\n;;;"));
    // The memo holds MaxFetchSize characters less one, because the single CR in the first line
    // break is dropped.
    EXPECT_EQ(Memo.size(), TQelAppUpdateNotifyBox::MaxFetchSize - 1); // the CR is gone
    EXPECT_TRUE(QTest::qWaitFor([&] { return Server.CutOff("/readme.txt") > 0; })) << "read to its end";
}

TEST_F(UpdateCheck, ARefusedSignatureNamesItsCause)
{
    const QString Sig = Server.Url("/NorvaneUpdates.txt.sig");
    // Any well-formed key makes the signature required; these rows only check how each failed
    // fetch is described.
    Update.SetPublicKey(QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    TUpdateLimits Limits;
    Limits.RequestSeconds = 1;
    Limits.StallSeconds = 1;
    Update.SetLimits(Limits);
    TTestAnswer Silent;
    Silent.NeverAnswer = true;
    TTestAnswer Loop;
    Loop.Status = 302;
    Loop.Reason = "Found";
    // The signature redirects to itself, so the client follows it until its redirect limit.
    Loop.Headers.append(qMakePair(QByteArray("Location"), QByteArray("/NorvaneUpdates.txt.sig")));
    struct Row {
        const char* Name;
        TTestAnswer Signature;
        QString Problem;
    };
    // Each way the signature fetch can fail gives its own reason after the common refusal line.
    // Limits of 1 s keep the silent row short.
    const Row Rows[] = {
        {"not found", Status(404, "Not Found"),
         "Its signature (" + Sig + ") was not found: the server answered 404 Not Found."},
        {"refused", Status(403, "Forbidden"),
         "Its signature (" + Sig + ") could not be fetched: the server answered 403 Forbidden."},
        {"time limit", Silent, "Its signature (" + Sig + ") did not arrive within the time limit of 1 seconds."},
        {"redirect loop", Loop,
         "Its signature (" + Sig + ") could not be fetched: the server redirected the request too many times."},
        {"too large", Body(QByteArray(2 * 1048576, 'A')), "Its signature (" + Sig + ") is larger than 1 MiB."},
    };
    Describe("[Tessaly]\r\nVersion=1.00.23\r\n");
    for (const Row& R : Rows) {
        Recorder = TRecorder();
        Server.Answer("/NorvaneUpdates.txt.sig", R.Signature);
        EXPECT_FALSE(Update.Execute(false)) << R.Name;
        EXPECT_EQ(Recorder.Texts,
                  QStringList{"The update information is not signed by the maker and is not used.\r" + R.Problem})
            << R.Name;
    }
}

namespace {

// The desktop's prompts, answering every box at once and noting which window it stood over.
class TOverPrompts : public TQelWidgetPrompts {
public:
    // Filled only for message boxes.
    QStringList Over; // per message: its text and the title of its parent window
    // Answers message boxes at once and records their text with their parent's title, or "-" when
    // there is none. Any other dialog runs through the base class.
    int RunModal(QDialog& Dialog) override
    {
        auto* Box = qobject_cast<QMessageBox*>(&Dialog);
        if (!Box) return TQelWidgetPrompts::RunModal(Dialog); // the update boxes run as they would
        const QWidget* Parent = Dialog.parentWidget();
        Over << (Box ? Box->text() : QString()) + " | " + (Parent ? Parent->windowTitle() : QStringLiteral("-"));
        // Picks Yes when the box offers it, otherwise Ok, so cancel questions are answered Yes.
        return Box && Box->standardButtons().testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    }
};

} // namespace

TEST_F(UpdateCheck, UpdateBoxesStayAboveTheMainWindow)
{
    QWidget Main;
    Main.setWindowTitle("Main");
    Main.show();
    TOverPrompts Prompts;
    // Message boxes stand over the main window by default; while the update boxes are open the
    // recorded parents are theirs instead.
    Prompts.SetDialogParent(&Main);
    // The component is parented to Main and uses TOverPrompts for messages and the recorder as
    // launcher, so launcher steps still land in Recorder.
    TQelAppUpdate Owned({Prompts, Recorder}, &Main);
    ApplicationName = QStringLiteral("Tessaly"); // the component named it after the test
    Owned.SetVersion("1.00.22");
    Owned.SetHashType(htSHA256);
    const QByteArray Setup = Pattern(400000, 21);
    TTestAnswer Held = Body(Setup);
    Held.PauseAfter = 65536;
    Server.Answer("/Setup.exe", Held, Body(Setup));
    Describe("[Tessaly]\r\nVersion=1.00.23\r\nDownloadFileURL=" + Server.Url("/Setup.exe").toLatin1() +
             "\r\nSHA256Hash=" + Hex(Setup, QCryptographicHash::Sha256).toLatin1() + "\r\n");
    // Describe set the URL on the fixture's Update; this copies it to Owned.
    Owned.SetUpdateFileURL(Update.UpdateFileURL());
    bool NotifyOverMain = false, DownloadOverNotify = false;
    WhenBoxShown([&](TQelAppUpdateNotifyBox* Box) {
        // The notify box must be a child of Main, and its native window must be transient for
        // Main's, which keeps it above the main window.
        NotifyOverMain = Box->parentWidget() == &Main && Box->windowHandle() &&
                         Box->windowHandle()->transientParent() == Main.windowHandle();
        Box->DownloadButton->click();
    });
    // Once bytes have arrived, records whether the download box's parent is the notify box, then
    // cancels.
    TWhen Canceller([] { return Live<TQelAppUpdateDownloadBox>() && Live<TQelAppUpdateDownloadBox>()->Position() > 0; },
                    [&] {
                        DownloadOverNotify =
                            Live<TQelAppUpdateDownloadBox>()->parentWidget() == Live<TQelAppUpdateNotifyBox>();
                        Live<TQelAppUpdateDownloadBox>()->CancelButton->click();
                    });
    EXPECT_TRUE(Owned.Execute(false));
    EXPECT_TRUE(NotifyOverMain);
    EXPECT_TRUE(DownloadOverNotify);
    // Both messages stood over the download box, titled "Download New Version", not over the main
    // window.
    EXPECT_EQ(Prompts.Over, (QStringList{"Do you want to cancel the download? | Download New Version",
                                         "The update was not completed. | Download New Version"}));
    // Afterwards the program's boxes stand over the main window again.
    Prompts.ShowInformation("later");
    // After the boxes closed, the default parent is Main again.
    EXPECT_EQ(Prompts.Over.value(2), "later | Main");
    Main.hide();
}

// Each row runs Execute inside QApplication::exec and calls EndForTermination once its step is
// under way. The loop must end with 0 and Execute must return. Nothing may be shown, started or
// left behind.
TEST_F(UpdateCheck, TerminationDuringACheckOrADownloadEndsTheProgram)
{
    const QByteArray Setup = Pattern(400000, 22);
    TTestAnswer Silent;
    Silent.NeverAnswer = true;
    TTestAnswer Held = Body(Setup);
    Held.PauseAfter = 65536;
    Server.Answer("/silent.txt", Silent);
    Server.Answer("/Quiet.exe", Body(Setup), Silent);
    Server.Answer("/Held.exe", Held, Body(Setup));
    auto DescriptorFor = [&](const char* Path) {
        return "[Tessaly]\r\nVersion=1.00.23\r\nDownloadFileURL=" + Server.Url(Path).toLatin1() +
               "\r\nSHA256Hash=" + Hex(Setup, QCryptographicHash::Sha256).toLatin1() + "\r\n";
    };
    Server.Answer("/quiet.txt", Body(DescriptorFor("/Quiet.exe")));
    Server.Answer("/held.txt", Body(DescriptorFor("/Held.exe")));
    struct Row {
        const char* Name;
        const char* Descriptor;
        std::function<bool()> Running; // the step is under way
    };
    const Row Rows[] = {
        {"check", "/silent.txt", [&] { return Server.Hits("/silent.txt") > 0; }},
        {"size query", "/quiet.txt", [&] { return Requests(Server, "HEAD") > 0; }},
        {"download", "/held.txt",
         [&] { return Live<TQelAppUpdateDownloadBox>() && Live<TQelAppUpdateDownloadBox>()->Position() > 0; }},
    };
    for (const Row& R : Rows) {
        Recorder = TRecorder();
        // Cleared so the size-query row's HEAD count sees only this row's requests.
        Server.RequestHeads.clear();
        // Each row starts with the abandoned flag reset, since the row before ended by
        // termination.
        SetUpdatesAbandoned(false);
        QWidget Main;
        Main.show();
        TQelAppUpdate Owned(Recorder.Services(), &Main);
        ApplicationName = QStringLiteral("Tessaly");
        Owned.SetVersion("1.00.22");
        Owned.SetHashType(htSHA256);
        Owned.SetUpdateFileURL(Server.Url(R.Descriptor));
        bool Returned = false;
        bool GaveUp = false;
        WhenBoxShown([](TQelAppUpdateNotifyBox* Box) { Box->DownloadButton->click(); });
        // Calls EndForTermination once this row's Running check reports its step under way.
        TWhen Terminator(R.Running, [] { EndForTermination(); });
        // Posted with zero delay, so Execute starts inside the exec call below; Returned shows it
        // came back.
        QTimer::singleShot(0, [&] {
            Owned.Execute(false);
            Returned = true;
        });
        // Not a time limit on the program: only what keeps a failure from hanging the run.
        QTimer Guard;
        Guard.setSingleShot(true);
        QObject::connect(&Guard, &QTimer::timeout, [&] {
            GaveUp = true;
            QCoreApplication::exit(1);
        });
        // A 60 s guard. If it fires, the loop exits with 1, which both GaveUp and Result report.
        Guard.start(60000);
        const int Result = QApplication::exec();
        EXPECT_FALSE(GaveUp) << R.Name << ": the program did not end";
        // 0 means the loop ended through termination, not through the guard's exit(1).
        EXPECT_EQ(Result, 0) << R.Name;
        EXPECT_TRUE(Returned) << R.Name;
        EXPECT_EQ(Recorder.Texts, QStringList()) << R.Name;
        EXPECT_TRUE(Recorder.StartedFile.isEmpty()) << R.Name;
        EXPECT_FALSE(Recorder.Steps.contains("start")) << R.Name;
        EXPECT_EQ(Leftovers(DownloadFolder), QStringList()) << R.Name;
        Watcher.reset();
    }
}
