// The program's version values, compiled in from the build.
#pragma once

#include <QString>

namespace appversion {

QString FileDescription();
QString CompanyName();
QString LegalCopyright();
// "major.minor.release.build"
QString FileVersion();
// "major.minor.release", as --version prints it
QString ProgramVersion();
QString License();

} // namespace appversion
