// The program's version values, compiled in from the build.
#pragma once

#include <QString>

namespace appversion {

QString FileDescription();
QString CompanyName();
QString LegalCopyright();
// "major.minor.release.build"
QString FileVersion();
// The version as the settings store and the update check compare it: with the build number
// ("1.0.0.0") or without it ("1.0.0").
QString ExtractVersion(bool WithBuildNumber);

} // namespace appversion
