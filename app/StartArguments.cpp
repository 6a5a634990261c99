// Reading the command line before any window exists.
#include "StartArguments.h"

#include "AppVersion.h"

#include "FileNames.h"

#include <cstring>

TStartArguments ParseStartArguments(int argc, const char* const* argv)
{
    TStartArguments start;
    // Without "--", Qt may see every argument, including the program name.
    start.QtArgc = argc;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            // Qt sees only the arguments before "--"; "--" itself and everything after it are file
            // names, decoded from their bytes and kept in order.
            start.QtArgc = i;
            for (int j = i + 1; j < argc; ++j)
                start.Files << filenames::Decode(argv[j]);
            break;
        }
        // Once help or version is chosen, later options are ignored, but the scan goes on to find
        // "--". For example, {prog, -style, x, --, -h} gives Run, QtArgc 3 and Files {"-h"}.
        if (start.Kind != TStartArguments::Run) continue;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            start.Kind = TStartArguments::Help;
        else if (std::strcmp(argv[i], "--version") == 0)
            start.Kind = TStartArguments::Version;
    }
    return start;
}

QString StartHelpText()
{
    return QStringLiteral(
        "Usage: tessaly [OPTION]... [--] [FILE]...\n"
        "Opens the Tessaly window. With FILE, computes its digests and checks them against its hash\n"
        "files (FILE.md5, FILE.sha256, ...). FILE may also be a hash file (its data file is computed,\n"
        "for that type only), a shortcut (.lnk) or a manifest (.mf).\n"
        "With several FILEs or a folder, opens the files window: every file (the folders' files too)\n"
        "with its digests, checked against its hash files and the checksum lists beside it.\n"
        "\n"
        "  --help     prints this help and exits\n"
        "  --version  prints the version and exits\n"
        "  --         ends the options: what follows is a file name even when it starts with -\n"
        "\n"
        "Qt's own options (-style, -platform, ...) are accepted before \"--\".\n"
        "tessaly-cli does the same work in a terminal; see tessaly-cli --help.\n");
}

QString StartVersionText()
{
    return QStringLiteral("tessaly (%1) %2\n%3\n%4\n")
        .arg(appversion::FileDescription(), appversion::ProgramVersion(), appversion::Copyright(),
             appversion::License());
}
