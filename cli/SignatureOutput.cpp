// The signing setup of a tessaly-cli run and the signature lines on standard error.
#include "SignatureOutput.h"

#include "QelRegistryEnhanced.h"
#include "RegistryStore.h"
#include "StoredSettings.h"
#include "TerminalUi.h"
#include "TrustedSigners.h"

bool MakeSigningSetup(const TSignatureOptions& Options, TRegistryStores& Stores, signing::TSigningSetup& Setup,
                      QString& Error)
{
    // The setup starts empty, so nothing from an earlier use of Setup carries over.
    Setup = {};
    TQelRegistryEnhanced store(Stores);
    TStoredSettings::OpenProgramKey(store);
    // Fingerprints from the command line come first, then the stored trusted signers. Duplicates
    // are not removed.
    Setup.Pinned = Options.Signers + trustedsigners::Load(store);
    for (const QString& file : Options.KeyFiles) {
        QString why;
        auto key = signing::LoadPublicKey(file, why);
        // The first --key file that fails to load ends the setup with Error set. Later files are
        // not tried.
        if (!key) {
            Error = QStringLiteral("tessaly-cli: %1: not a signify or minisign public key (%2)").arg(file, why);
            return false;
        }
        Setup.Keys.push_back(std::move(*key));
    }
    // Keys from the trusted-keys folder are added after the --key files, whatever the options say.
    for (signing::TEd25519PublicKey& key : signing::LoadKeyFolder(signing::TrustedKeysFolder()))
        Setup.Keys.push_back(std::move(key));
    return true;
}

bool ShowsSignature(const signing::TVerification& Verification, bool Required)
{
    // Required forces a line even when no signature was found.
    return Required || !Verification.Signatures.empty();
}

void SaySignature(const QString& Subject, const signing::TVerification& Verification)
{
    // All warnings come before the single verdict line.
    for (const QString& warning : Verification.Warnings)
        SayOnStderr(QStringLiteral("%1: warning: %2").arg(Subject, warning));
    SayOnStderr(QStringLiteral("%1: signature: %2").arg(Subject, signing::VerificationText(Verification)));
}
