// The signature line offscreen: the list window's above its rows (green when good and trusted,
// amber with "Trust this signer" when the key is not trusted, red when BAD, only the signed part's
// entries listed), pinning a signer into the Trusted signers setting, and the main window's line
// for a file signed directly.
#include "FormsFixture.h"
#include "SigningKeys.h"

#include "ListCheckWindow.h"
#include "SelectFileDialog.h"
#include "SignatureBanner.h"
#include "TrustedSigners.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using signtest::TGpgHome;

using TKeys = signtest::TStandardKeys;

// Keys are made once per suite and shared by every test. Each test then points GNUPGHOME at the
// keys->Mine home and writes a SHA256SUMS list that holds only hello.txt's line. evil.iso is
// written too, but it reaches a list only in tests that tamper with that list.
class SignatureWindowTest : public FormsTest {
protected:
    static void SetUpTestSuite() { signtest::TSuiteKeys<TKeys>::Make(); }
    static void TearDownTestSuite() { signtest::TSuiteKeys<TKeys>::Drop(); }
    void SetUp() override
    {
        // A null keys pointer means the suite keys could not be made. The test is skipped before
        // GNUPGHOME is changed.
        if (!keys) GTEST_SKIP() << "gpg is not installed";
        // The programs read the keyring gpg reads: $GNUPGHOME.
        oldHome = qgetenv("GNUPGHOME");
        qputenv("GNUPGHOME", keys->Mine.Path().toLocal8Bit());
        Write(QStringLiteral("hello.txt"), "hello\n");
        Write(QStringLiteral("evil.iso"), "evil\n");
        list = Write(QStringLiteral("SHA256SUMS"), Sha256Line("hello\n", "hello.txt"));
    }
    void TearDown() override
    {
        if (oldHome.isNull())
            qunsetenv("GNUPGHOME");
        else
            qputenv("GNUPGHOME", oldHome);
    }

    // Builds one line in sha256sum text form: the lowercase hex digest, two spaces, the name, then
    // a newline. For example, "hello\n" and "hello.txt" give 64 hex characters followed by "
    // hello.txt\n".
    static QByteArray Sha256Line(const QByteArray& Content, const char* Name)
    {
        return QCryptographicHash::hash(Content, QCryptographicHash::Sha256).toHex() + "  " + Name + "\n";
    }

    // The list window over the list, through the main window as the program opens it, once its
    // signature and entries are done.
    TListCheckWindow* OpenListWindow(const QString& List)
    {
        // The last TListCheckWindow child of form1 is taken as the window this call just opened.
        // This is why reopening the same list in one test picks up the fresh window.
        form1->ShowListCheck(List, checksumlist::Read(List));
        auto* window = form1->findChildren<TListCheckWindow*>().last();
        // Waits up to 30 s for both the signature check and the per-entry checks to finish. EXPECT
        // is used rather than ASSERT, so the window is still returned after a timeout and the
        // caller's checks report what they find.
        EXPECT_TRUE(
            QTest::qWaitFor([window] { return !window->SignatureBanner->Checking() && !window->Running(); }, 30000));
        return window;
    }

    TKeys* keys = signtest::TSuiteKeys<TKeys>::Keys;
    QByteArray oldHome;
    QString list;
};

TEST_F(SignatureWindowTest, ListWindowShowsTheSignatureAboveItsRows)
{
    Start();
    // A detached binary signature is written beside the list as SHA256SUMS.gpg.
    ASSERT_TRUE(keys->Mine.Sign(keys->Good, list, list + ".gpg", TGpgHome::Binary));
    TListCheckWindow* window = OpenListWindow(list);
    ASSERT_TRUE(window->SignatureBanner);
    EXPECT_FALSE(window->SignatureBanner->isHidden());
    EXPECT_EQ(window->SignatureBanner->Tone(), TSignatureBanner::TTone::Good);
    EXPECT_EQ(window->SignatureBanner->Text->text(),
              QStringLiteral("Signed by Good Signer <good@example.org> (fingerprint %1)").arg(keys->Good));
    EXPECT_TRUE(window->SignatureBanner->TrustButton->isHidden());
    EXPECT_EQ(window->Model().rowCount(), 1);

    // Changed after signing: red, and still checked file by file.
    Write(QStringLiteral("SHA256SUMS"), Read(list) + Sha256Line("evil\n", "evil.iso"));
    // The list now also carries evil.iso's line. Because the detached signature covers the whole
    // file, it fails, yet both entries are still listed and checked.
    window = OpenListWindow(list);
    EXPECT_EQ(window->SignatureBanner->Tone(), TSignatureBanner::TTone::Bad);
    EXPECT_TRUE(window->SignatureBanner->Text->text().startsWith(QStringLiteral("BAD signature")));
    EXPECT_EQ(window->Model().rowCount(), 2);

    // No signature: amber, saying where it looked.
    QFile::remove(list + ".gpg");
    // With the .gpg removed and no other signature beside the list, the banner warns instead of
    // failing.
    window = OpenListWindow(list);
    EXPECT_EQ(window->SignatureBanner->Tone(), TSignatureBanner::TTone::Warning);
    EXPECT_TRUE(window->SignatureBanner->Text->text().contains(QStringLiteral("No signature found")));
}

TEST_F(SignatureWindowTest, OnlyTheSignedPartOfAClearSignedListIsListed)
{
    Start();
    const QString clear = Path(QStringLiteral("CHECKSUM"));
    // The clear-signed copy is written to CHECKSUM, and the evil.iso line is then appended after
    // the signature block. The signature stays good, but only the entry inside the signed part is
    // listed.
    ASSERT_TRUE(keys->Mine.Sign(keys->Good, list, clear, TGpgHome::ClearSigned));
    Write(QStringLiteral("CHECKSUM"), Read(clear) + Sha256Line("evil\n", "evil.iso"));
    TListCheckWindow* window = OpenListWindow(clear);
    EXPECT_EQ(window->SignatureBanner->Tone(), TSignatureBanner::TTone::Good);
    EXPECT_TRUE(window->SignatureBanner->Text->text().contains(QStringLiteral("outside the signed part")));
    ASSERT_EQ(window->Model().rowCount(), 1);
    EXPECT_EQ(window->Model().Entry(0).Name, QStringLiteral("hello.txt"));
}

TEST_F(SignatureWindowTest, TrustThisSignerPinsTheKeyAfterAskingWithItsFingerprint)
{
    Start();
    // The Stranger key signs from the Theirs home, so the Mine keyring reads it as untrusted. That
    // gives the amber banner with a Trust button.
    ASSERT_TRUE(keys->Theirs.Sign(keys->Stranger, list, list + ".asc", TGpgHome::Armoured));
    TListCheckWindow* window = OpenListWindow(list);
    TSignatureBanner& banner = *window->SignatureBanner;
    EXPECT_EQ(banner.Tone(), TSignatureBanner::TTone::Warning);
    EXPECT_TRUE(banner.Text->text().contains(keys->Stranger));
    ASSERT_FALSE(banner.TrustButton->isHidden());

    // Declining the question must leave the Trusted signers setting empty. The single message is
    // that question, and it names the fingerprint.
    AnswerYes = false;
    banner.TrustButton->click();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(keys->Stranger)) << Messages.first().toStdString();
    EXPECT_TRUE(trustedsigners::Load(Store()).isEmpty());

    AnswerYes = true;
    banner.TrustButton->click();
    // Accepting stores exactly that fingerprint and turns the open banner green at once, without a
    // new check.
    EXPECT_EQ(trustedsigners::Load(Store()), QStringList{keys->Stranger});
    EXPECT_EQ(banner.Tone(), TSignatureBanner::TTone::Good);
    EXPECT_TRUE(banner.TrustButton->isHidden());

    // The next check reads the setting.
    window = OpenListWindow(list);
    // A fresh window reads the stored setting, so the same untrusted key now checks as Good.
    EXPECT_EQ(window->SignatureBanner->Tone(), TSignatureBanner::TTone::Good);
}

TEST_F(SignatureWindowTest, MainWindowShowsAFilesOwnSignature)
{
    const QString image = Write(QStringLiteral("image.iso"), QByteArray(50000, 'i'));
    // The .sig is written before Start, so the main window finds it when the file is computed.
    ASSERT_TRUE(keys->Mine.Sign(keys->Good, image, image + ".sig", TGpgHome::Binary));
    Start();
    form1->FileButtonedEdit->setText(image);
    form1->ComputeButton->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form1->SignatureBanner->isHidden(); }, 30000));
    EXPECT_EQ(form1->SignatureBanner->Tone(), TSignatureBanner::TTone::Good);
    EXPECT_TRUE(form1->SignatureBanner->Text->text().contains(keys->Good));

    // A file without a signature shows no line.
    const QString plain = Write(QStringLiteral("plain.bin"), "plain");
    form1->FileButtonedEdit->setText(plain);
    form1->ComputeButton->click();
    // Waits on Checking() rather than visibility, because a hidden banner is the expected end
    // state here.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form1->SignatureBanner->Checking(); }, 30000));
    EXPECT_TRUE(form1->SignatureBanner->isHidden());
}

TEST_F(SignatureWindowTest, AHashFiledFromASignedListSaysSoInItsTooltip)
{
    Start();
    ASSERT_TRUE(keys->Mine.Sign(keys->Good, list, list + ".gpg", TGpgHome::Binary));
    // Dropping the list opens the file chooser (TForm3); this answer picks hello.txt. FiledNote is
    // filled later, once the list's signature check ends.
    Then([](QDialog& dialog) {
        auto& chooser = dynamic_cast<TForm3&>(dialog);
        chooser.ListBox1->setCurrentItem(chooser.ListBox1->findItems(QStringLiteral("hello.txt"), Qt::MatchExactly)[0]);
        return int(QDialog::Accepted);
    });
    form1->Workbench().ResolveDrop({list});
    ASSERT_EQ(form1->Results().Count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form1->Results().Row(0).FiledNote.isEmpty(); }, 30000));
    const TResultModel& rows = form1->Results();
    // The Filed column's tooltip joins the filed hash, the list path and the signer line shown on
    // the banner.
    EXPECT_EQ(rows.data(rows.index(0, TResultModel::colFiled), Qt::ToolTipRole).toString(),
              rows.Row(0).Filed + QStringLiteral("\nfrom ") + list +
                  QStringLiteral(", signed by Good Signer <good@example.org> (fingerprint %1)").arg(keys->Good));
}

} // namespace
