// Manifest verification: the listed names, the chooser, which type is computed and which hash is filed.
#include "Manifest.h"
#include "WorkbenchFixture.h"

namespace {

TEST(ManifestLines, ListingAndMatching)
{
    // The listed name is the text between "(" and ")".
    EXPECT_EQ(manifest::ListedName(QStringLiteral("SHA1(a.vmdk)= 12")), QStringLiteral("a.vmdk"));
    // A ")" before the "(" gives an empty string, which differs from the nullopt for a line with
    // no parentheses.
    EXPECT_EQ(manifest::ListedName(QStringLiteral("x) then (y")), QString()); // ")" before "("
    EXPECT_EQ(manifest::ListedName(QStringLiteral("no parentheses")), std::nullopt);
    EXPECT_EQ(manifest::ListedName(QStringLiteral("SHA512(b.ovf)= 1")), QStringLiteral("b.ovf"));

    struct Case {
        const char* line;
        THashType type;
        std::optional<QString> hash;
    };
    // In order: spaces inside the hash are dropped; tabs stay but the trailing space goes; the
    // type name is case-sensitive; a leading space rejects the line; the type and the name must
    // match exactly; a line without "=" gives an empty hash; and a SHA512 line gives nullopt even
    // when asked for htSHA512.
    const Case cases[] = {
        {"SHA256(a.vmdk)= ab cd", htSHA256, QStringLiteral("abcd")},
        {"SHA256 (a.vmdk) = ab\tcd ", htSHA256, QStringLiteral("ab\tcd")},
        {"sha256(a.vmdk)= abcd", htSHA256, std::nullopt},
        {" SHA256(a.vmdk)= abcd", htSHA256, std::nullopt},
        {"SHA256(a.vmdk)= abcd", htSHA1, std::nullopt},
        {"SHA1(a.vmdk2)= abcd", htSHA1, std::nullopt},
        {"MD5(a.vmdk)", htMD5, QString()},
        {"SHA512(a.vmdk)= abcd", htSHA512, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manifest::MatchHash(QString::fromLatin1(c.line), c.type, QStringLiteral("a.vmdk")), c.hash) << c.line;
}

TEST_F(WorkbenchTest, ChosenFileIsVerifiedAgainstItsLine)
{
    Write(QStringLiteral("pkg/a.vmdk"), "abc");
    const QByteArray sha1 = kAbcSha1.toLower().toLatin1();
    // The hash for a.vmdk is split by a space, and a.vmdk appears a second time in uppercase with
    // a different hash.
    const QString mf = Write(QStringLiteral("pkg/package.mf"), "SHA1(b.ovf)= 1111\nSHA1(a.vmdk)= " + sha1.left(20) +
                                                                   " " + sha1.mid(20) + "\nSHA1(A.VMDK)= 22\n");
    Select({htMD5, htCRC32});
    ui.Choice = QStringLiteral("a.vmdk");
    bench.ProcessVMwareManifestFile(mf);
    EXPECT_EQ(ui.Offered, QStringList{QStringLiteral("a.vmdk|b.ovf")}); // once each, case ignored, sorted
    EXPECT_EQ(bench.FileName(), Path(QStringLiteral("pkg/a.vmdk")));
    // The selected MD5 and CRC32 give way to the manifest's SHA-1, and afterwards the forced type
    // is reset to htUndefined.
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("SHA1 %1 No").arg(kAbcSha1)});
    EXPECT_EQ(bench.ForcedHashType(), htUndefined);
}

TEST_F(WorkbenchTest, LastMatchingLineChoosesTheTypeAndFirstLineOfThatTypeIsFiled)
{
    Write(QStringLiteral("a.vmdk"), "abc");
    // The last line for a.vmdk sets the type to SHA-256, but the hash filed is the one from the
    // first SHA-256 line, not the last line's 00.
    const QString mf = Write(QStringLiteral("p.mf"), "SHA1(a.vmdk)= " + kAbcSha1.toLatin1() + "\nSHA256 (a.vmdk) = " +
                                                         kAbcSha256.toLatin1() + "\nSHA256(a.vmdk)= 00\n");
    ui.Choice = QStringLiteral("a.vmdk");
    bench.ProcessVMwareManifestFile(mf);
    EXPECT_EQ(Rows(), QStringList{QStringLiteral("SHA256 %1 No").arg(kAbcSha256)});
}

TEST_F(WorkbenchTest, ManifestWithoutARecognisedTypeComputesTheSelectionWithoutFiledHashes)
{
    Write(QStringLiteral("a.vmdk"), "abc");
    Write(QStringLiteral("a.vmdk.md5"), kAbcMd5.toLatin1()); // replaced by the manifest's (absent) hash
    const QString mf = Write(QStringLiteral("p.mf"), "SHA512(a.vmdk)= 00\n");
    Select({htMD5, htCRC32});
    ui.Choice = QStringLiteral("a.vmdk");
    bench.ProcessVMwareManifestFile(mf);
    // SHA512 is not a type the manifest is matched against, so the selection is computed and even
    // the companion .md5 file gives no filed hash.
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("CRC32  N/A"), QStringLiteral("MD5  N/A")}));
}

TEST_F(WorkbenchTest, CancelledChooserOrMissingManifestChangesNothing)
{
    const QString data = Write(QStringLiteral("x.bin"), "abc");
    bench.SetFileName(data);
    bench.ComputeButtonClick();
    const QStringList before = Rows();
    const QString mf = Write(QStringLiteral("p.mf"), "SHA1(a.vmdk)= 00\n");
    // An empty Choice stands for a chooser the user cancelled.
    ui.Choice.reset();
    bench.ProcessVMwareManifestFile(mf);
    EXPECT_EQ(bench.FileName(), data);
    EXPECT_EQ(Rows(), before);

    bench.ProcessVMwareManifestFile(Path(QStringLiteral("none.mf")));
    // The two sentences of the message are joined by "\r".
    EXPECT_EQ(ui.Messages.last(), QStringLiteral("error: Cannot open \"%1\".\rThe file has been deleted or moved.")
                                      .arg(Path(QStringLiteral("none.mf"))));
    EXPECT_EQ(Rows(), before);
}

} // namespace
