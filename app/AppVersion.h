// The program's version values, compiled in from the build.
#pragma once

#include <QString>

namespace appversion {

QString FileDescription();
QString CompanyName();
QString LegalCopyright();
// The copyright line with the company, as --version and the About box show it
QString Copyright();
// "major.minor.release.build"
QString FileVersion();
// "major.minor.release", as --version prints it
QString ProgramVersion();
QString License();

} // namespace appversion
