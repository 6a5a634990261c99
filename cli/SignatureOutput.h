// tessaly-cli's side of signatures: what a run trusts, and the lines it prints of a check.
#pragma once

#include "CliOptions.h"
#include "SignatureCheck.h"

class TRegistryStores;

// The user's keyring as it is; pinned, the --signer fingerprints and the Trusted signers setting;
// keys, the --key files and those kept in the trusted-keys folder. False with Error when a --key
// file is not a key.
bool MakeSigningSetup(const TSignatureOptions& Options, TRegistryStores& Stores, signing::TSigningSetup& Setup,
                      QString& Error);

// Whether a check's verdict is worth a line: a signature was found, or one is required.
bool ShowsSignature(const signing::TVerification& Verification, bool Required);

// "SUBJECT: signature: ..." on standard error, after "SUBJECT: warning: ..." for each warning.
void SaySignature(const QString& Subject, const signing::TVerification& Verification);
