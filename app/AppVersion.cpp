#include "AppVersion.h"

#include <QStringList>

namespace appversion {

QString FileDescription() { return QStringLiteral(TESSALY_FILE_DESCRIPTION); }
QString CompanyName() { return QStringLiteral(TESSALY_COMPANY_NAME); }
QString LegalCopyright() { return QStringLiteral(TESSALY_LEGAL_COPYRIGHT); }
QString FileVersion() { return QStringLiteral(TESSALY_FILE_VERSION); }

QString ExtractVersion(bool WithBuildNumber)
{
    QStringList parts = FileVersion().split(QLatin1Char('.'));
    while (parts.size() < 4) parts << QStringLiteral("0");
    if (!WithBuildNumber) parts.removeLast();
    return parts.join(QLatin1Char('.'));
}

} // namespace appversion
