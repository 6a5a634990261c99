// The desktop program's command line before any window: --help/--version and the "--" split.
#include "StartArguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TStartArguments Parse(std::vector<const char*> argv)
{
    argv.insert(argv.begin(), "tessaly");
    return ParseStartArguments(static_cast<int>(argv.size()), argv.data());
}

TEST(StartArguments, HelpAndVersionOnlyBeforeDoubleDash)
{
    EXPECT_EQ(Parse({"--version"}).Kind, TStartArguments::Version);
    EXPECT_EQ(Parse({"--help"}).Kind, TStartArguments::Help);
    EXPECT_EQ(Parse({"-style", "fusion", "--help"}).Kind, TStartArguments::Help);
    EXPECT_EQ(Parse({"--version", "--help"}).Kind, TStartArguments::Version); // the first one asked

    const TStartArguments files = Parse({"--", "--version", "-style"});
    EXPECT_EQ(files.Kind, TStartArguments::Run);
    EXPECT_EQ(files.QtArgc, 1); // Qt sees neither name
    EXPECT_EQ(files.Files, (QStringList{"--version", "-style"}));
}

TEST(StartArguments, OrdinaryArgumentsAllGoToQt)
{
    // A path split by the shell stays whole for Qt to hand on; nothing is taken out.
    const TStartArguments split = Parse({"My", "Files/setup.exe"});
    EXPECT_EQ(split.Kind, TStartArguments::Run);
    EXPECT_EQ(split.QtArgc, 3);
    EXPECT_TRUE(split.Files.isEmpty());

    // Only the first "--" ends the options; a later one is a file name like any other.
    const TStartArguments mixed = Parse({"-style", "fusion", "--", "-x", "--", "\xc3\xa9t\xc3\xa9.iso"});
    EXPECT_EQ(mixed.QtArgc, 3);
    EXPECT_EQ(mixed.Files, (QStringList{"-x", "--", QStringLiteral(u"\u00e9t\u00e9.iso")}));
}

TEST(StartArguments, VersionInTheGnuForm)
{
    const QStringList lines = StartVersionText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4); // three lines, each ended
    EXPECT_EQ(lines[0], QStringLiteral("tessaly (Tessaly) " TESSALY_PROGRAM_VERSION));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Copyright (C) ")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("NO WARRANTY")));
    EXPECT_TRUE(StartHelpText().startsWith(QStringLiteral("Usage: tessaly ")));
}

} // namespace
