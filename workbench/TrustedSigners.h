// The "Trusted signers" setting: OpenPGP keys the user pinned, whose good signatures count as
// trusted whatever the keyring's trust database says. Fingerprints under the program's key of
// the settings store.
#pragma once

#include <QString>
#include <QStringList>

class TQelRegistryEnhanced;

namespace trustedsigners {

// The pinned fingerprints; Store is at the program's key (TStoredSettings::OpenProgramKey).
QStringList Load(TQelRegistryEnhanced& Store);
// Pins Fingerprint (upper-case hex, as the signature reports give it), once.
void Add(TQelRegistryEnhanced& Store, const QString& Fingerprint);

} // namespace trustedsigners
