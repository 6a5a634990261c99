// The pinned signers as one value of the settings store: fingerprints apart by blanks.
#include "TrustedSigners.h"

#include "QelRegistryEnhanced.h"

namespace trustedsigners {

namespace {

const QString ValueName = QStringLiteral("Options\\TrustedSigners");

} // namespace

QStringList Load(TQelRegistryEnhanced& Store)
{
    return Store.GetValueDefault(ValueName, QString()).toString().toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void Add(TQelRegistryEnhanced& Store, const QString& Fingerprint)
{
    QStringList pinned = Load(Store);
    if (pinned.contains(Fingerprint)) return;
    pinned << Fingerprint;
    Store.SetValue(ValueName, pinned.join(QLatin1Char(' ')));
}

} // namespace trustedsigners
