// The signature line of the list window and the main window: a picture, a colour and a sentence
// for a list's or a file's signature, and "Trust this signer" for a good signature by a key that
// is not trusted. The check runs on a thread of its own: the window never waits for gpg.
#pragma once

#include "Signature.h"
#include "SignatureCheck.h"

#include <QFrame>

#include <functional>

class IQelPrompts;
class TBackgroundWork;
class QLabel;
class QPushButton;

// What a window hands its signature line.
struct TSigningContext {
    IQelPrompts* Prompts = nullptr; // asks before a signer is pinned
    // The setup of a check, read when the check starts (a signer pinned since then counts).
    std::function<signing::TSigningSetup()> Setup;
    // Pins a fingerprint in the Trusted signers setting.
    std::function<void(const QString& Fingerprint)> Pin;
};

class TSignatureBanner : public QFrame {
    Q_OBJECT
public:
    enum class TTone { Good, Warning, Bad };

    explicit TSignatureBanner(TSigningContext Context, QWidget* Parent = nullptr);

    // Runs Check off the window's thread and shows its result; the result of a check started
    // earlier and still running is dropped. ShowNone: "no signature found" is worth a line (a list)
    // or not (a file, which most often has none).
    void Start(std::function<signing::TVerification(const signing::TSigningSetup&)> Check, bool ShowNone);
    // Hides the line and drops any check still running.
    void Clear();
    bool Checking() const;
    const signing::TVerification& Verification() const { return fVerification; }
    TTone Tone() const { return fTone; }

    // The sentence and tone for a verification (a list's when ForList).
    static QString Sentence(const signing::TVerification& Verification, bool ForList, TTone& Tone);

    QLabel* Picture = nullptr;
    QLabel* Text = nullptr;
    QPushButton* TrustButton = nullptr;

    // Asks, showing the full fingerprint, and pins the key when the user agrees.
    void TrustButtonClick();

signals:
    // A check's result is shown.
    void Finished();

private:
    void Show(const signing::TVerification& Verification);

    TSigningContext fContext;
    signing::TVerification fVerification;
    TTone fTone = TTone::Warning;
    bool fShowNone = false;
    TBackgroundWork* fWork = nullptr;
};
