// What the program is started with or what is dropped on it becomes the file to compute.
#include "QelShellLink.h"
#include "WorkbenchFixture.h"

namespace {

// Both forms of a checksum line, text mode ("  name") and binary mode (" *name"), must lead back
// to the data file named in the line. Only the SHA-256 row is computed because the hash file's
// type picks it, yet no hash type stays forced once resolution ends.
TEST_F(WorkbenchTest, HashFileArgumentResolvesToItsDataFileAndComputesOnlyItsType)
{
    const QString data = Write(QStringLiteral("dl/setup.exe"), "abc");
    // Each pass overwrites the same .sha256 file, so the second pass resolves again on a workbench
    // that already holds a file. The single expected row shows that new results replace the old
    // ones.
    for (const QByteArray& line : {kAbcSha256.toLatin1() + "  setup.exe\n", kAbcSha256.toLatin1() + " *setup.exe\n"}) {
        const QString hashFile = Write(QStringLiteral("dl/setup.exe.sha256"), line);
        bench.ResolveCommandLine({hashFile});
        EXPECT_EQ(bench.FileName(), data);
        // Streaming the line into the failure message shows which of the two forms failed.
        EXPECT_EQ(Rows(), QStringList{QStringLiteral("SHA256 %1 No").arg(kAbcSha256)}) << line.constData();
        EXPECT_EQ(bench.ForcedHashType(), htUndefined);
    }
}

TEST_F(WorkbenchTest, SplitArgumentsAreJoinedAndMissingOnesIgnored)
{
    const QString data = Write(QStringLiteral("My Files/a.iso"), "abc");
    // An unquoted path with a space arrives as two arguments. The workbench must join them back
    // with a space to find "My Files/a.iso", and computing follows at once, giving three rows.
    bench.ResolveCommandLine({Path(QStringLiteral("My")), QStringLiteral("Files/a.iso")});
    EXPECT_EQ(bench.FileName(), data);
    EXPECT_EQ(results.Count(), 3);

    // A second workbench over the same settings, ui and results, so the file already resolved
    // above cannot hide the outcome of a missing path.
    TWorkbench fresh(settings, ui, results);
    fresh.ResolveCommandLine({Path(QStringLiteral("nothing.iso"))});
    EXPECT_EQ(fresh.FileName(), QString());
    // A path to nothing is dropped silently: no file and no message.
    EXPECT_TRUE(ui.Messages.isEmpty());
}

TEST_F(WorkbenchTest, NoArgumentsUsesTheRememberedFileOnlyWhenAskedTo)
{
    settings.LastFile = Write(QStringLiteral("last.bin"), "abc");
    bench.ResolveCommandLine({});
    // RememberLastFile starts false, so a stored LastFile alone is not enough.
    EXPECT_EQ(bench.FileName(), QString());
    settings.RememberLastFile = true;
    bench.ResolveCommandLine({});
    EXPECT_EQ(bench.FileName(), settings.LastFile);
    EXPECT_EQ(results.Count(), 3);
}

TEST_F(WorkbenchTest, DroppedBareHashFileFindsItsSibling)
{
    const QString data = Write(QStringLiteral("setup.exe"), "abc");
    const QString hashFile = Write(QStringLiteral("setup.md5"), kAbcMd5.toLatin1());
    bench.ResolveDrop({hashFile});
    // A bare digest file names no data file, so its base name "setup" is matched against the files
    // beside it. With one match it is taken at once and only MD5 is computed.
    EXPECT_TRUE(ui.Offered.isEmpty()) << "one candidate is taken without asking";
    EXPECT_EQ(bench.FileName(), data);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("MD5 %1 No").arg(kAbcMd5)});
}

TEST_F(WorkbenchTest, SeveralSiblingsAreOfferedAndCancelLeavesEverythingAsItWas)
{
    Write(QStringLiteral("setup.msi"), "x");
    const QString exe = Write(QStringLiteral("setup.exe"), "abc");
    const QString hashFile = Write(QStringLiteral("setup.md5"), kAbcMd5.toLatin1());
    // An empty Choice stands for the user cancelling the offer.
    ui.Choice.reset();
    bench.ResolveDrop({hashFile});
    // The offer lists the candidates sharing the base name and leaves out the hash file itself,
    // one entry per call, sorted case-insensitively.
    EXPECT_EQ(ui.Offered, QStringList{QStringLiteral("setup.exe|setup.msi")});
    EXPECT_EQ(bench.FileName(), QString());
    // After a cancel nothing is computed and no file is set.
    EXPECT_EQ(results.Count(), 0);

    ui.Choice = QStringLiteral("setup.exe");
    bench.ResolveDrop({hashFile});
    EXPECT_EQ(bench.FileName(), exe);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("MD5 %1 No").arg(kAbcMd5)});
}

TEST_F(WorkbenchTest, OnlyTheFinalExtensionIsStripped)
{
    // The folder name "x.md5" must stay intact: stripping ".md5" only from the end of
    // "setup.exe.md5" gives "setup.exe" in that folder.
    const QString data = Write(QStringLiteral("x.md5/setup.exe"), "abc");
    const QString hashFile = Write(QStringLiteral("x.md5/setup.exe.md5"), kAbcMd5.toLatin1());
    bench.ResolveDrop({hashFile});
    EXPECT_EQ(bench.FileName(), data);
}

TEST_F(WorkbenchTest, DropsOfSeveralFilesOrOfNothingThatExistsAreIgnored)
{
    const QString a = Write(QStringLiteral("a.bin"), "abc");
    const QString b = Write(QStringLiteral("b.bin"), "abc");
    bench.ResolveDrop({a, b});
    bench.ResolveDrop({Path(QStringLiteral("gone.bin"))});
    // Neither a drop of two files nor a drop of a missing file sets a file or shows a message.
    EXPECT_EQ(bench.FileName(), QString());
    EXPECT_TRUE(ui.Messages.isEmpty());
    bench.ResolveDrop({a});
    EXPECT_EQ(bench.FileName(), a);
}

TEST_F(WorkbenchTest, ShortcutsAreFollowedAndManifestsVerified)
{
    Write(QStringLiteral("vm/a.vmdk"), "abc");
    const QString mf = Write(QStringLiteral("vm/p.mf"), "SHA1(a.vmdk)= " + kAbcSha1.toLatin1() + "\n");
    const QString link = Write(QStringLiteral("p.lnk"), "not read by the fake");
    // The fake resolver turns only this link into the manifest path and answers an empty string
    // for anything else, so no real shortcut parsing takes part.
    bench.SetShortcutResolver([&](const QString& file) { return file == link ? mf : QString(); });
    ui.Choice = QStringLiteral("a.vmdk");
    bench.ResolveDrop({link});
    // The manifest line "SHA1(a.vmdk)= digest" names the data file, and only its SHA-1 is checked.
    EXPECT_EQ(bench.FileName(), Path(QStringLiteral("vm/a.vmdk")));
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("SHA1 %1 No").arg(kAbcSha1)});
}

} // namespace

namespace {

TEST_F(WorkbenchTest, RealShortcutsAreReadAndBrokenOnesReported)
{
    const QString data = Write(QStringLiteral("target.bin"), "abc");
    // A real shortcut written to disk, so the workbench's own shortcut reading is exercised rather
    // than a resolver.
    TQelShellLink link;
    link.SetFileName(Path(QStringLiteral("t.lnk")));
    link.SetTarget(data);
    link.Write();
    bench.ResolveDrop({Path(QStringLiteral("t.lnk"))});
    EXPECT_EQ(bench.FileName(), data);

    TWorkbench fresh(settings, ui, results);
    fresh.ResolveDrop({Write(QStringLiteral("broken.lnk"), "L\0\0\0garbage")});
    // A .lnk file that cannot be read as a shortcut is reported as an error, and no file is set.
    EXPECT_EQ(ui.Messages, QStringList{QStringLiteral("error: Read error.")});
    EXPECT_EQ(fresh.FileName(), QString());
}

} // namespace
