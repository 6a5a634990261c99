// The desktop program's command line as far as it is read before any window exists: --help and
// --version (which need no display) and "--", after which every argument is a file name.
#pragma once

#include <QString>
#include <QStringList>

struct TStartArguments {
    enum TKind { Run, Help, Version } Kind = Run;
    // How many leading argv entries Qt may see: those before "--", so that Qt never takes a
    // file name such as "-style" for one of its own options.
    int QtArgc = 0;
    // The arguments after "--", kept as given.
    QStringList Files;
};

TStartArguments ParseStartArguments(int argc, const char* const* argv);

QString StartHelpText();
// "tessaly (Tessaly) 1.0.0", the copyright and the licence, one per line.
QString StartVersionText();
