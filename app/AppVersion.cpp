// The version values compiled in from the build.
#include "AppVersion.h"

namespace appversion {

QString FileDescription()
{
    // Each value is a macro the build defines, turned into a QString.
    return QStringLiteral(TESSALY_FILE_DESCRIPTION);
}
QString CompanyName()
{
    return QStringLiteral(TESSALY_COMPANY_NAME);
}
QString LegalCopyright()
{
    return QStringLiteral(TESSALY_LEGAL_COPYRIGHT);
}
QString Copyright()
{
    // The legal line comes first, then one space, then the company.
    return LegalCopyright() + u' ' + CompanyName();
}
QString FileVersion()
{
    return QStringLiteral(TESSALY_FILE_VERSION);
}
QString ProgramVersion()
{
    return QStringLiteral(TESSALY_PROGRAM_VERSION);
}
QString License()
{
    return QStringLiteral(TESSALY_LICENSE);
}

} // namespace appversion
