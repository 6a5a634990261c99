// The Download command without widgets: which advertised digest is used, what a mismatch does,
// and a cancel or a termination signal at each step of a download from a loopback server or a
// share. The view, the prompts and the launcher are recorders.
#include "QelAppUpdateDownloadLogic.h"
#include "QelHttpCli.h"
#include "QtPrinters.h"
#include "TestServers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>

using namespace QelAppUpdate;

namespace {

// Returns the SHA-256 of Data as lowercase hex, the form used both for the advertised SHA-256
// digest and for comparing against FileDigest results.
QString Sha256(const QByteArray& Data)
{
    return QString::fromLatin1(QCryptographicHash::hash(Data, QCryptographicHash::Sha256).toHex());
}

// The view, the prompts and the launcher in one, noting everything in order.
struct TRecorder : IUpdateDownloadView, IQelPrompts, TQelUpdateLauncher {
    QStringList Events;             // view calls, messages and launcher calls, in order
    QStringList Texts;              // messages only
    QList<TQelModalResult> Answers; // questions, in order; Yes when used up
    // Set by StartSetup: the path handed over and the file's bytes read at that moment. A test can
    // check what would have been launched even after the file is removed. StartedContent stays
    // empty if the file cannot be opened.
    QString StartedFile;
    QByteArray StartedContent;
    std::function<void(const QString&)> OnEvent; // runs after each event is noted

    // Every view, prompt and launcher call passes through here, so Events keeps one ordering
    // across all three roles. OnEvent sees the event already appended, which lets a test interrupt
    // at an exact point in the run.
    void Note(const QString& Event)
    {
        Events << Event;
        if (OnEvent) OnEvent(Event);
    }
    void ShowFile(const QString& Name) override { Note("file " + Name); }
    void ShowStatus(const QString& Text) override { Note("status " + Text); }
    void ShowBox() override { Note("box"); }
    void ShowMaximum(qint64 Bytes) override { Note("maximum " + QString::number(Bytes)); }
    void ShowTransferStarted() override { Note("started"); }
    void ShowReceived(qint64 Bytes) override { Note("received " + QString::number(Bytes)); }
    void ShowTransferEnded() override { Note("ended"); }
    void ShowCancelDone() override { Note("cancel off"); }
    void CloseForUpdate() override { Note("close box"); }

    // Each message goes into both Texts and Events before it is answered. Only Yes/No questions
    // consume Answers; other button sets get OK. For example, Answers {mrNo} answers the first
    // cancel question No and any later one Yes.
    TQelModalResult MessageDlg(const QString& Msg, TQelMsgDlgType, TQelMsgDlgButtons Buttons) override
    {
        Texts << Msg;
        Note("message " + Msg);
        if (Buttons == TQelMsgDlgButtons::mbYesNo)
            return Answers.isEmpty() ? TQelModalResult::mrYes : Answers.takeFirst();
        return TQelModalResult::mrOK;
    }

    void CloseMainWindow() override { Note("close"); }
    void Terminate() override { Note("terminate"); }
    // The file is read at launch time, and Note comes last, so an OnEvent hook on "start" already
    // sees StartedContent filled in.
    void StartSetup(const QString& FileName) override
    {
        StartedFile = FileName;
        QFile F(FileName);
        if (F.open(QIODevice::ReadOnly)) StartedContent = F.readAll();
        Note("start");
    }
};

// Each test gets a download folder, the loopback server, an HTTP and an HTTPS client, and one
// recorder standing in for view, prompts and launcher. Command is kept after Run so a test can
// call RequestCancel or Cancellable on the live command.
class UpdateDownloadRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The command must save here: FilesLeft inspects this folder, and the Verified test
        // expects StartedFile to be DownloadFolder + "/Setup.exe".
        DownloadFolder = qEnvironmentVariable("XDG_DATA_HOME") + QLatin1String("/Downloaded Installations");
        QDir().mkpath(DownloadFolder);
        // Applies owner-only access (0700) whether mkpath just created the folder or it already
        // existed.
        chmod(QFile::encodeName(DownloadFolder).constData(), 0700);
    }
    void TearDown() override
    {
        // The abandoned state outlives a run, as the termination test shows, so it is cleared here
        // before a later test can inherit it. The folder is then removed along with anything a
        // failed test left in it.
        SetUpdatesAbandoned(false);
        QDir(DownloadFolder).removeRecursively();
    }

    // All three digests are computed from Advertised. Passing the served bytes makes every digest
    // match; passing other bytes makes every one mismatch. Kind picks which digest the command
    // checks. The stall limit is 5 seconds, and each call replaces the previous Command.
    TDownloadOutcome Run(const QString& Source, const QByteArray& Advertised, THashType Kind = htSHA256)
    {
        TUpdateDownload::TInput Input;
        Input.Source = Source;
        Input.Kind = Kind;
        Input.Digests = {QString::fromLatin1(QCryptographicHash::hash(Advertised, QCryptographicHash::Md5).toHex()),
                         QString::fromLatin1(QCryptographicHash::hash(Advertised, QCryptographicHash::Sha1).toHex()),
                         Sha256(Advertised)};
        Input.Limits.StallSeconds = 5;
        Input.Http = &Http;
        Input.Https = &Https;
        Command = std::make_unique<TUpdateDownload>(Input, Recorder, Recorder, Recorder);
        return Command->Run();
    }

    // Counts logged request heads that start with the method followed by a space, telling whether
    // a HEAD size query or a GET transfer was sent. The count covers everything the server has
    // logged for this fixture.
    int Requests(const QByteArray& Method) const
    {
        int Count = 0;
        for (const QByteArray& Head : Server.RequestHeads)
            Count += Head.startsWith(Method + ' ') ? 1 : 0;
        return Count;
    }

    // Lists every entry in the download folder except . and .. ; tests expect it empty after every
    // outcome that does not launch the setup.
    QStringList FilesLeft() const { return QDir(DownloadFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    QString DownloadFolder;
    TTestHttpServer Server;
    TQelHttpCli Http{false};
    TQelHttpCli Https{true};
    TRecorder Recorder;
    std::unique_ptr<TUpdateDownload> Command;
};

} // namespace

// A present digest is chosen together with its algorithm. An empty one gives NotAdvertised with an
// empty Advertised string. htNone gives NoKind.
TEST(UpdateDigestChoice, EveryVerdict)
{
    const TAdvertisedDigests All = {"m", "s1", "s256"};
    const TAdvertisedDigests OnlyMd5 = {"m", "", ""};
    struct Row {
        THashType Kind;
        TAdvertisedDigests Digests;
        TDigestVerdict Verdict;
        QCryptographicHash::Algorithm Algorithm;
        QString Advertised;
    };
    const Row Rows[] = {
        {htMD5, All, TDigestVerdict::Chosen, QCryptographicHash::Md5, "m"},
        {htSHA1, All, TDigestVerdict::Chosen, QCryptographicHash::Sha1, "s1"},
        {htSHA256, All, TDigestVerdict::Chosen, QCryptographicHash::Sha256, "s256"},
        {htSHA256, OnlyMd5, TDigestVerdict::NotAdvertised, QCryptographicHash::Sha256, ""},
        {htSHA1, OnlyMd5, TDigestVerdict::NotAdvertised, QCryptographicHash::Sha1, ""},
        {htNone, All, TDigestVerdict::NoKind, QCryptographicHash::Sha256, ""},
    };
    for (const Row& R : Rows) {
        const TDigestChoice Choice = ChooseDigest(R.Kind, R.Digests);
        EXPECT_EQ(Choice.Verdict, R.Verdict) << R.Kind;
        // With htNone no algorithm is compared, so the Sha256 in that row takes no part in the
        // check.
        if (R.Verdict != TDigestVerdict::NoKind) {
            EXPECT_EQ(Choice.Algorithm, R.Algorithm) << R.Kind;
        }
        EXPECT_EQ(Choice.Advertised, R.Advertised) << R.Kind;
    }
}

// Hex digests match regardless of letter case. An empty file digest never matches. Nothing matches
// a choice made from an empty digest list or with no kind.
TEST(UpdateDigestChoice, MatchIgnoresLetterCaseAndNeedsAChoice)
{
    const TDigestChoice Chosen = ChooseDigest(htSHA256, {"", "", "AbCd01"});
    EXPECT_TRUE(MatchesDigest("abcd01", Chosen));
    EXPECT_TRUE(MatchesDigest("ABCD01", Chosen));
    EXPECT_FALSE(MatchesDigest("abcd02", Chosen));
    EXPECT_FALSE(MatchesDigest("", Chosen)); // an unreadable file
    EXPECT_FALSE(MatchesDigest("", ChooseDigest(htSHA256, {})));
    EXPECT_FALSE(MatchesDigest("", ChooseDigest(htNone, {})));
}

// A callback returning false leaves the digest unchanged, while one returning true yields an empty
// string. A missing path and a directory also give an empty string.
TEST(UpdateDigestChoice, FileDigestOfAFileAndOfNone)
{
    QTemporaryDir Dir;
    const QByteArray Data = Pattern(3 * 1048576 + 5, 1); // several blocks
    QFile F(Dir.filePath("setup.bin"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Data);
    F.close();
    EXPECT_EQ(FileDigest(F.fileName(), QCryptographicHash::Sha256), Sha256(Data));
    EXPECT_EQ(FileDigest(F.fileName(), QCryptographicHash::Sha256, [] { return false; }), Sha256(Data));
    EXPECT_EQ(FileDigest(F.fileName(), QCryptographicHash::Sha256, [] { return true; }), QString());
    EXPECT_EQ(FileDigest(Dir.filePath("missing"), QCryptographicHash::Md5), QString());
    EXPECT_EQ(FileDigest(Dir.path(), QCryptographicHash::Md5), QString());
}

// On success the view sees file, status, box, maximum and transfer events, then a single
// announcement. Close box, close, terminate and only then start follow, so the setup launches
// after the application has been told to end, with the served bytes at DownloadFolder/Setup.exe.
TEST_F(UpdateDownloadRun, VerifiedDownloadClosesQuitsThenStartsTheSetup)
{
    const QByteArray Setup = Pattern(200000, 2);
    Server.Answer("/Setup.exe", Body(Setup));
    EXPECT_EQ(Run(Server.Url("/Setup.exe"), Setup), TDownloadOutcome::Verified);
    EXPECT_EQ(Recorder.Events,
              (QStringList{"file Setup.exe", "status Getting file information", "box", "maximum 200000",
                           "status Downloading file", "started", "received 200000", "ended", "cancel off",
                           "message The application will close to start the update.", "close box", "close", "terminate",
                           "start"}));
    EXPECT_EQ(Recorder.StartedFile, DownloadFolder + "/Setup.exe");
    EXPECT_TRUE(Recorder.StartedContent == Setup);
}

// Every row serves the same Setup bytes but advertises digests of other bytes, or gives no kind.
// Each must end Corrupted with exactly one message, neither close nor start, and an empty download
// folder. The server's answer stays registered across rows.
TEST_F(UpdateDownloadRun, AMismatchOrAMissingDigestIsNeverLaunched)
{
    const QByteArray Setup = Pattern(100000, 3);
    const QByteArray Other = Pattern(100000, 4);
    Server.Answer("/Setup.exe", Body(Setup));
    struct Row {
        const char* Name;
        QByteArray Advertised; // what the descriptor's digests were made of
        THashType Kind;
        bool EmptyDigests;
    };
    const Row Rows[] = {
        {"another file's SHA-256", Other, htSHA256, false},
        {"another file's MD5", Other, htMD5, false},
        {"another file's SHA-1", Other, htSHA1, false},
        {"no digest kind", Setup, htNone, false},
    };
    for (const Row& R : Rows) {
        // A fresh recorder per row clears Events, Texts and Answers, so each row's expectations
        // see only its own run.
        Recorder = TRecorder();
        EXPECT_EQ(Run(Server.Url("/Setup.exe"), R.Advertised, R.Kind), TDownloadOutcome::Corrupted) << R.Name;
        EXPECT_EQ(Recorder.Texts, QStringList{"The downloaded file is corrupted."}) << R.Name;
        EXPECT_FALSE(Recorder.Events.contains("start")) << R.Name;
        EXPECT_FALSE(Recorder.Events.contains("close")) << R.Name;
        EXPECT_EQ(FilesLeft(), QStringList()) << R.Name;
    }
}

namespace {

// Where a download is interrupted.
enum class TStep { SizeQuery, Transfer, Verification, ShareCopy, Announcement };

const char* StepName(TStep Step)
{
    switch (Step) {
    case TStep::SizeQuery:
        return "size query";
    case TStep::Transfer:
        return "transfer";
    case TStep::Verification:
        return "verification";
    case TStep::ShareCopy:
        return "share copy";
    case TStep::Announcement:
        return "announcement";
    }
    return "";
}

} // namespace

// Serves Setup so that the download stops at Step, and returns the source to download; Interrupt
// runs while the download is in that step.
class UpdateDownloadInterrupted : public UpdateDownloadRun {
protected:
    // The Setup here is 3 * 1048576 bytes, so hashing and copying take several blocks and each
    // step lasts long enough to be interrupted.
    TDownloadOutcome RunInterrupted(TStep Step, const std::function<void()>& Interrupt)
    {
        const QByteArray Setup = Pattern(3 * 1048576, 5);
        std::unique_ptr<TWhen> When;
        QString Source = Server.Url("/Setup.exe");
        switch (Step) {
        case TStep::SizeQuery: {
            TTestAnswer Silent;
            Silent.NeverAnswer = true;
            Server.Answer("/Setup.exe", Body(Setup), Silent);
            // The count covers the whole server log, so this fires correctly only while SizeQuery
            // is the first step run on this fixture. Both loops order it first.
            When = std::make_unique<TWhen>([this] { return Requests("HEAD") == 1; }, Interrupt);
            break;
        }
        case TStep::Transfer: {
            TTestAnswer Held = Body(Setup);
            Held.PauseAfter = 65536; // and the rest never
            Server.Answer("/Setup.exe", Held, Body(Setup));
            // RcvdCount is read from Http, so this trigger relies on the source being a plain HTTP
            // URL.
            When = std::make_unique<TWhen>([this] { return Http.RcvdCount() > 0; }, Interrupt);
            break;
        }
        case TStep::Verification:
            Server.Answer("/Setup.exe", Body(Setup));
            // The digest of several blocks runs the events between them.
            Recorder.OnEvent = [Interrupt](const QString& Event) {
                // The zero-delay timer defers Interrupt until the event loop runs during the
                // block-wise digest after "ended", rather than running it inside the view call.
                if (Event == "ended") QTimer::singleShot(0, Interrupt);
            };
            break;
        case TStep::ShareCopy: {
            // Share.filePath is absolute, so the extra slash gives two leading slashes, the share
            // form also used in the failure test.
            Source = "/" + Share.filePath("Setup.exe");
            QFile F(Share.filePath("Setup.exe"));
            EXPECT_TRUE(F.open(QIODevice::WriteOnly));
            F.write(Setup);
            F.close();
            Recorder.OnEvent = [Interrupt, Fired = false](const QString& Event) mutable {
                // Fires only once, on the first nonzero progress report, so the interruption
                // arrives after the copy has really begun.
                if (!Fired && Event.startsWith("received ") && Event != "received 0") {
                    Fired = true;
                    QTimer::singleShot(0, Interrupt);
                }
            };
            break;
        }
        case TStep::Announcement:
            Server.Answer("/Setup.exe", Body(Setup));
            Recorder.OnEvent = [Interrupt](const QString& Event) {
                // Runs synchronously inside the announcement message, before it returns, so the
                // interruption comes after the point where the setup is announced.
                if (Event.startsWith("message The application will close")) Interrupt();
            };
            break;
        }
        return Run(Source, Setup);
    }

    QTemporaryDir Share;
};

// The cancel question is answered Yes, the recorder's default. Every step ends Cancelled with the
// question and one not-completed message, no setup, Cancellable false, and no file left.
TEST_F(UpdateDownloadInterrupted, CancelAtEachStepEndsItWithoutTheSetup)
{
    for (TStep Step : {TStep::SizeQuery, TStep::Transfer, TStep::Verification, TStep::ShareCopy}) {
        Recorder = TRecorder();
        const int GetsBefore = Requests("GET");
        const TDownloadOutcome Outcome = RunInterrupted(Step, [this] { Command->RequestCancel(); });
        EXPECT_EQ(Outcome, TDownloadOutcome::Cancelled) << StepName(Step);
        EXPECT_EQ(Recorder.Texts, (QStringList{"Do you want to cancel the download?", "The update was not completed."}))
            << StepName(Step);
        EXPECT_FALSE(Recorder.Events.contains("start")) << StepName(Step);
        EXPECT_FALSE(Command->Cancellable()) << StepName(Step);
        EXPECT_EQ(FilesLeft(), QStringList()) << StepName(Step);
        // No GET may follow a cancelled size query; GetsBefore makes the count relative to this
        // step because the server log spans all steps.
        if (Step == TStep::SizeQuery) {
            EXPECT_EQ(Requests("GET"), GetsBefore) << "a cancelled size query went on to the download";
        }
    }
}

// Answering No to the cancel question lets the download continue through verification to a
// launched setup.
TEST_F(UpdateDownloadInterrupted, CancelAnsweredNoGoesOn)
{
    Recorder.Answers = {TQelModalResult::mrNo};
    EXPECT_EQ(RunInterrupted(TStep::Verification, [this] { Command->RequestCancel(); }), TDownloadOutcome::Verified);
    EXPECT_EQ(Recorder.Texts,
              (QStringList{"Do you want to cancel the download?", "The application will close to start the update."}));
    EXPECT_TRUE(Recorder.Events.endsWith("start"));
    // A Verified run leaves the launched setup file in the folder.
    QFile::remove(Recorder.StartedFile);
}

// A cancel requested inside the announcement raises no question, and the setup still starts.
TEST_F(UpdateDownloadInterrupted, NoCancelOnceTheSetupIsAnnounced)
{
    EXPECT_EQ(RunInterrupted(TStep::Announcement, [this] { Command->RequestCancel(); }), TDownloadOutcome::Verified);
    EXPECT_EQ(Recorder.Texts, QStringList{"The application will close to start the update."});
    EXPECT_TRUE(Recorder.Events.endsWith("start"));
    QFile::remove(Recorder.StartedFile);
}

// Termination at any step ends Abandoned with no question and no failure message, no terminate and
// no start, and an empty folder. Only at Announcement does the already-shown announcement appear
// in Texts.
TEST_F(UpdateDownloadInterrupted, TerminationAtEachStepEndsItSilentlyWithoutTheSetup)
{
    for (TStep Step : {TStep::SizeQuery, TStep::Transfer, TStep::Verification, TStep::ShareCopy, TStep::Announcement}) {
        Recorder = TRecorder();
        // The abandoned state persists between runs, so it is cleared before each step's run.
        SetUpdatesAbandoned(false);
        const TDownloadOutcome Outcome = RunInterrupted(Step, [] { EndForTermination(); });
        EXPECT_EQ(Outcome, TDownloadOutcome::Abandoned) << StepName(Step);
        const QStringList Said = Step == TStep::Announcement
                                     ? QStringList{"The application will close to start the update."}
                                     : QStringList{};
        EXPECT_EQ(Recorder.Texts, Said) << StepName(Step);
        EXPECT_FALSE(Recorder.Events.contains("start")) << StepName(Step);
        EXPECT_FALSE(Recorder.Events.contains("terminate")) << StepName(Step);
        EXPECT_EQ(FilesLeft(), QStringList()) << StepName(Step);
    }
    // Once the program is ending, no request starts.
    const int Before = Server.RequestHeads.size();
    // The state is left set here, so a fresh Run returns Abandoned and not a single request
    // reaches the server. TearDown clears it afterwards.
    EXPECT_EQ(Run(Server.Url("/Setup.exe"), QByteArray()), TDownloadOutcome::Abandoned);
    EXPECT_EQ(Server.RequestHeads.size(), Before);
}

// A failed download reports its reason in one message, and an invalid source is reported three
// times. No setup starts and no file remains in either case.
TEST_F(UpdateDownloadRun, FailuresSayWhyOnceAndLeaveNothing)
{
    Server.Answer("/Gone.exe", Status(410, "Gone"));
    Server.Answer("/Empty.exe", Body(QByteArray()));
    struct Row {
        QString Source;
        TDownloadOutcome Outcome;
        QStringList Texts;
    };
    // Failed ends in a carriage return, so each failure text is this prefix followed directly by
    // the reason.
    const QString Failed = QStringLiteral("The update could not be downloaded.\r");
    const QString Invalid = QStringLiteral("\"C:\\Setup.exe\" is an invalid source.");
    const Row Rows[] = {
        {Server.Url("/Gone.exe"), TDownloadOutcome::Failed, {Failed + "The server answered 410 Gone."}},
        {Server.Url("/Empty.exe"), TDownloadOutcome::Failed, {Failed + "The server reports an empty file."}},
        {"//" + DownloadFolder + "/no/such.exe",
         TDownloadOutcome::Failed,
         {Failed + "\"//" + DownloadFolder + "/no/such.exe\" could not be read."}},
        {"C:\\Setup.exe", TDownloadOutcome::InvalidSource, {Invalid, Invalid, Invalid}},
    };
    for (const Row& R : Rows) {
        Recorder = TRecorder();
        EXPECT_EQ(Run(R.Source, QByteArray()), R.Outcome) << R.Source.toStdString();
        EXPECT_EQ(Recorder.Texts, R.Texts) << R.Source.toStdString();
        EXPECT_FALSE(Recorder.Events.contains("start"));
        EXPECT_EQ(FilesLeft(), QStringList()) << R.Source.toStdString();
    }
}
