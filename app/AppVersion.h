// The program's version values, compiled in from the build.
#pragma once

#include <QString>

namespace appversion {

QString FileDescription();
QString CompanyName();
QString LegalCopyright();
// "major.minor.release.build"
QString FileVersion();

} // namespace appversion
