// The signature line: its words and colours, the check on a thread, and pinning a signer.
#include "SignatureBanner.h"

#include "BackgroundWork.h"
#include "QelCommonUnit.h"
#include "QelPrompts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

// The banner's background for each tone; Bad, and any value outside the enum, fall through to the
// colour after the switch.
QColor ToneColour(TSignatureBanner::TTone Tone)
{
    switch (Tone) {
    case TSignatureBanner::TTone::Good:
        return QColor(0xd4, 0xed, 0xda);
    case TSignatureBanner::TTone::Warning:
        return QColor(0xff, 0xe8, 0xb0);
    case TSignatureBanner::TTone::Bad:
        break;
    }
    return QColor(0xf8, 0xc8, 0xc8);
}

// The picture beside the sentence, chosen the same way: Good and Warning have their own, and Bad
// or anything else takes the critical one after the switch.
QStyle::StandardPixmap TonePicture(TSignatureBanner::TTone Tone)
{
    switch (Tone) {
    case TSignatureBanner::TTone::Good:
        return QStyle::SP_DialogApplyButton;
    case TSignatureBanner::TTone::Warning:
        return QStyle::SP_MessageBoxWarning;
    case TSignatureBanner::TTone::Bad:
        break;
    }
    return QStyle::SP_MessageBoxCritical;
}

} // namespace

TSignatureBanner::TSignatureBanner(TSigningContext Context, QWidget* Parent)
    : QFrame(Parent)
    , fContext(std::move(Context))
{
    setObjectName(QStringLiteral("SignatureBanner"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("SignaturePicture"));
    Text = new QLabel(this);
    Text->setObjectName(QStringLiteral("SignatureText"));
    // Plain text, so a signer name or an error message holding markup characters is shown as
    // written rather than interpreted.
    Text->setTextFormat(Qt::PlainText);
    Text->setWordWrap(true);
    Text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TrustButton = new QPushButton(QStringLiteral("Trust this signer"), this);
    TrustButton->setObjectName(QStringLiteral("TrustSignerButton"));
    // Hidden until Show finds a good signature by an untrusted OpenPGP key.
    TrustButton->hide();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Picture);
    layout->addWidget(Text, 1);
    layout->addWidget(TrustButton);
    connect(TrustButton, &QPushButton::clicked, this, [this] { TrustButtonClick(); });
    fWork = new TBackgroundWork(this);
    hide();
}

bool TSignatureBanner::Checking() const
{
    return fWork->Busy();
}

void TSignatureBanner::Start(std::function<signing::TVerification(const signing::TSigningSetup&)> Check, bool ShowNone)
{
    fShowNone = ShowNone;
    Text->setText(QStringLiteral("Checking the signature..."));
    TrustButton->hide();
    // Read here, before the work starts, so the check sees the trust settings as they are now;
    // with no Setup function the check gets a default setup.
    const signing::TSigningSetup setup = fContext.Setup ? fContext.Setup() : signing::TSigningSetup{};
    fWork->Start([this, setup, Check = std::move(Check)]() -> std::function<void()> {
        signing::TVerification verification;
        // An exception from Check becomes a single Error report carrying its message, so the
        // result still reaches Show instead of the line staying on its "Checking" text.
        try {
            verification = Check(setup);
        } catch (const std::exception& error) {
            signing::TSignatureReport failure;
            failure.Status = signing::TSignatureStatus::Error;
            failure.Error = QString::fromLocal8Bit(error.what());
            verification.Signatures.push_back(failure);
        }
        // The verification is captured by value; this returned function is what shows the result
        // and emits Finished.
        return [this, verification] {
            Show(verification);
            emit Finished();
        };
    });
}

void TSignatureBanner::Clear()
{
    // Dropping the work first keeps a check still running from showing the line again; the emptied
    // verification leaves TrustButtonClick with no report to pin.
    fWork->Drop();
    fVerification = {};
    hide();
}

QString TSignatureBanner::Sentence(const signing::TVerification& Verification, bool ForList, TTone& Tone)
{
    using signing::TSignatureStatus;
    const QString subject = ForList ? QStringLiteral("list") : QStringLiteral("file");
    const signing::TSignatureReport* report = Verification.Decisive();
    // No decisive report: a warning that names each place looked for, joined by commas.
    if (!report) {
        Tone = TTone::Warning;
        return QStringLiteral("No signature found: nothing shows that this %1 comes from its maker (looked for %2).")
            .arg(subject, Verification.LookedFor.join(QStringLiteral(", ")));
    }
    const QString signer = report->Signer.isEmpty() ? QStringLiteral("an unnamed key") : report->Signer;
    switch (report->Status) {
    case TSignatureStatus::Good:
        // A good signature gets the Good tone only when its key is trusted; otherwise it is a
        // warning asking the user to compare fingerprints.
        if (report->Trusted) {
            Tone = TTone::Good;
            return QStringLiteral("Signed by %1 (fingerprint %2)").arg(signer, report->Fingerprint);
        }
        Tone = TTone::Warning;
        return QStringLiteral("Signed by %1, but that key is not trusted here. Compare its fingerprint %2 with the "
                              "one its maker publishes; if they are the same, trust this signer.")
            .arg(signer, report->Fingerprint);
    case TSignatureStatus::Bad:
        Tone = TTone::Bad;
        return QStringLiteral("BAD signature: this %1 was changed after %2 signed it. Do not trust it.")
            .arg(subject, signer);
    case TSignatureStatus::UnknownKey:
        Tone = TTone::Warning;
        // The advice depends on the format: an OpenPGP key is imported into the gpg keyring, and
        // any other key is kept in the trusted keys folder.
        return report->Format == signing::TSignatureFormat::OpenPgp
                   ? QStringLiteral("Signed with a key that is not in your keyring: fetch the key with fingerprint %1 "
                                    "from its maker's site and import it (gpg --import KEYFILE).")
                         .arg(report->Fingerprint)
                   : QStringLiteral("Signed with key %1, which you have not given: keep its public key in %2.")
                         .arg(report->Fingerprint, signing::TrustedKeysFolder());
    case TSignatureStatus::Expired:
        Tone = TTone::Warning;
        return QStringLiteral("Signed by %1 with an expired key (fingerprint %2).").arg(signer, report->Fingerprint);
    case TSignatureStatus::Revoked:
        Tone = TTone::Bad;
        return QStringLiteral("Signed by %1 with a revoked key (fingerprint %2): do not trust it.")
            .arg(signer, report->Fingerprint);
    // None, Error and any unlisted status end after the switch, as a warning carrying the report's
    // error text.
    case TSignatureStatus::None:
    case TSignatureStatus::Error:
        break;
    }
    Tone = TTone::Warning;
    return QStringLiteral("The signature could not be checked: %1").arg(report->Error);
}

void TSignatureBanner::Show(const signing::TVerification& Verification)
{
    fVerification = Verification;
    // Without a decisive report and with ShowNone off, the line is hidden; the verification is
    // still kept above, and the tone keeps its last value.
    if (!Verification.Decisive() && !fShowNone) {
        hide();
        return;
    }
    // fShowNone doubles as ForList: a caller that wants "no signature" shown gets the list
    // wording.
    const QString sentence = Sentence(Verification, fShowNone, fTone);
    Text->setText(sentence);
    // Each warning goes on a line of its own, with its first letter capitalised and a full stop
    // added: "key expires soon" becomes "Key expires soon."
    for (const QString& warning : Verification.Warnings)
        Text->setText(Text->text() + QStringLiteral("\n") + warning.left(1).toUpper() + warning.mid(1) +
                      QLatin1Char('.'));
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    Picture->setPixmap(style()->standardIcon(TonePicture(fTone)).pixmap(size, size));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToneColour(fTone));
    // The text is fixed to black because the background comes from the tone, not from the user's
    // theme.
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    const signing::TSignatureReport* report = Verification.Decisive();
    // The button needs a good, untrusted, OpenPGP signature, a Pin function and a Prompts object,
    // since TrustButtonClick asks first and then pins.
    TrustButton->setVisible(report && report->Status == signing::TSignatureStatus::Good && !report->Trusted &&
                            report->Format == signing::TSignatureFormat::OpenPgp && fContext.Pin && fContext.Prompts);
    show();
}

void TSignatureBanner::TrustButtonClick()
{
    const signing::TSignatureReport* report = fVerification.Decisive();
    // Pinning works by fingerprint, so a report without one offers nothing to pin.
    if (!report || report->Fingerprint.isEmpty()) return;
    const QString question =
        QStringLiteral("Trust every good signature by this key?\n\n%1\nFingerprint: %2\n\nTrust it only when this "
                       "fingerprint is exactly the one its maker publishes.")
            .arg(report->Signer, report->Fingerprint);
    // No Prompts object, or a No from the user, leaves the settings untouched.
    if (!fContext.Prompts || !fContext.Prompts->AskQuestion(question)) return;
    fContext.Pin(report->Fingerprint);
    // A good signature by a pinned key is trusted: no need to ask gpg again.
    signing::TVerification pinned = fVerification;
    // Every good signature with this fingerprint is marked trusted in a copy, which is then shown
    // as a fresh result.
    for (signing::TSignatureReport& signature : pinned.Signatures)
        if (signature.Fingerprint == report->Fingerprint && signature.Status == signing::TSignatureStatus::Good)
            signature.Trusted = true;
    Show(pinned);
}
