// A file without a companion hash file takes its filed hash from a checksum list beside it that
// names it; companions keep priority, and the row says where its filed hash came from.
#include "WorkbenchFixture.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

TEST_F(WorkbenchTest, AChecksumListBesideTheFileFilesItsHash)
{
    const QString data = Write(QStringLiteral("dl/setup.iso"), "abc");
    Write(QStringLiteral("dl/other.iso"), "xyz");
    const QString sums = Write(QStringLiteral("dl/SHA256SUMS"),
                               (QString(64, u'0') + "  other.iso\n" + kAbcSha256.toLower() + " *setup.iso\n").toUtf8());
    const QString tagged =
        Write(QStringLiteral("dl/CHECKSUM"), ("MD5 (setup.iso) = " + QString(32, u'f') + "\n").toUtf8());
    Select({htMD5, htSHA1, htSHA256});
    bench.SetFileName(data);
    bench.ComputeButtonClick();
    // SHA256 from the GNU list (the other file's line is not taken), MD5 from the tagged list,
    // SHA1 named by no list.
    EXPECT_EQ(Rows(), (QStringList{"MD5 " + QString(32, u'F') + " Yes", "SHA1  N/A", "SHA256 " + kAbcSha256 + " No"}));
    EXPECT_EQ(results.Row(results.FindListItem("SHA256", 0)).FiledFrom, sums);
    EXPECT_EQ(results.Row(results.FindListItem("MD5", 0)).FiledFrom, tagged);
    EXPECT_TRUE(ui.Messages.isEmpty()) << ui.Messages.join('\n').toStdString();

    // A companion hash file keeps priority over any list.
    const QString companion = Write(QStringLiteral("dl/setup.iso.md5"), kAbcMd5.toUtf8());
    bench.ComputeButtonClick();
    EXPECT_EQ(Rows().first(), "MD5 " + kAbcMd5 + " No");
    EXPECT_EQ(results.Row(0).FiledFrom, companion);

    // An unreadable list gives nothing, and is said to be unreadable as a companion would be.
    QFile::remove(companion);
    QFile::remove(tagged);
    QFile::link(QStringLiteral("/proc/self/mem"), Path(QStringLiteral("dl/MD5SUMS")));
    bench.ComputeButtonClick();
    EXPECT_EQ(Rows().first(), "MD5  N/A");
    ASSERT_EQ(ui.Messages.size(), 1);
    EXPECT_TRUE(ui.Messages[0].contains(Path(QStringLiteral("dl/MD5SUMS")))) << ui.Messages[0].toStdString();
}

TEST_F(WorkbenchTest, ListsThatDisagreeShowBothAndMismatch)
{
    const QString data = Write(QStringLiteral("setup.iso"), "abc");
    const QString first = Write(QStringLiteral("SHA256SUMS"), (kAbcSha256 + "  setup.iso\n").toUtf8());
    const QString second =
        Write(QStringLiteral("setup-CHECKSUM"), ("SHA256 (setup.iso) = " + QString(64, u'0') + "\n").toUtf8());
    Select({htSHA256});
    bench.SetFileName(data);
    bench.ComputeButtonClick();
    const TResultRow row = results.Row(0);
    EXPECT_EQ(row.Verdict, TVerdict::Mismatch);
    EXPECT_TRUE(row.FiledFrom.contains(first) && row.FiledFrom.contains(second)) << row.FiledFrom.toStdString();
}

TEST_F(WorkbenchTest, ManyLargeListsBesideAFileAreReadInBoundedMemoryAndCanBeStopped)
{
    const QString data = Write(QStringLiteral("tiny.bin"), "abc");
    // Lists of other files just under the size bound; the last one names the file too.
    const QByteArray line = QString(8, u'0').toLatin1() + " other-file-with-a-longish-name.bin\n";
    QByteArray body;
    while (body.size() + line.size() < checksumlist::TListLookup::MaxLookupListBytes - 64)
        body += line;
    const int lists = checksumlist::TListLookup::MaxLookupLists;
    for (int i = 0; i < lists; ++i) {
        const QByteArray own = i == lists - 1 ? "tiny.bin 352441C2\n" : "";
        Write(QStringLiteral("part%1.sfv").arg(i, 2, 10, QLatin1Char('0')), body + own);
    }
    const qint64 before = PeakKiB();
    const auto found = checksumlist::TListLookup(data).Find(htCRC32);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, Path(QStringLiteral("part%1.sfv").arg(lists - 1)));
    if (before >= 0) EXPECT_LT(PeakKiB() - before, 16 * 1024) << "the lists' entries were held";

    // A stop ends the reading: nothing is found, and asking again does not read on.
    int asked = 0;
    checksumlist::TListLookup stopped(data);
    stopped.SetGoOn([&asked] { return ++asked < 2; });
    EXPECT_FALSE(stopped.Find(htCRC32));
    EXPECT_FALSE(stopped.Find(htCRC32));
    EXPECT_EQ(asked, 2);
}

TEST_F(WorkbenchTest, ListLookupIsBounded)
{
    const QString data = Write(QStringLiteral("setup.iso"), "abc");
    // Lists beyond the size bound are not read, even when they name the file.
    QByteArray big = (kAbcSha256 + "  setup.iso\n").toUtf8();
    big += QByteArray(checksumlist::TListLookup::MaxLookupListBytes, '#');
    Write(QStringLiteral("SHA256SUMS"), big);
    checksumlist::TListLookup lookup(data);
    EXPECT_FALSE(lookup.Find(htSHA256));
    // Only the file's own folder is looked at, even for a list that names the file from elsewhere.
    Write(QStringLiteral("sub/setup.iso"), "abc");
    Write(QStringLiteral("sub/SHA1SUMS"), (kAbcSha1 + "  ../setup.iso\n").toUtf8());
    checksumlist::TListLookup fromSub(Path(QStringLiteral("sub/setup.iso")));
    EXPECT_FALSE(fromSub.Find(htSHA1));
    EXPECT_FALSE(checksumlist::TListLookup(data).Find(htSHA1));
}

TEST_F(WorkbenchTest, SharedLookupsReadAFolderAndItsListsOnceForAllItsFiles)
{
    const QString a = Write(QStringLiteral("a.iso"), "abc");
    const QString b = Write(QStringLiteral("b.iso"), "x");
    const QString other = Write(QStringLiteral("elsewhere/c.iso"), "abc");
    const QString sums =
        Write(QStringLiteral("SHA1SUMS"), (kAbcSha1 + "  a.iso\n" + QString(40, u'1') + "  b.iso\n").toUtf8());
    const auto shared = std::make_shared<checksumlist::TSharedLookups>();
    shared->Want({a, b});

    const auto forA = checksumlist::TListLookup(a, {}, shared).Find(htSHA1);
    ASSERT_TRUE(forA);
    EXPECT_EQ(forA->first, sums);
    EXPECT_EQ(forA->second.Hash, kAbcSha1);
    // The list was read once: b's entry comes from that reading, not from the file as it is now.
    Write(QStringLiteral("SHA1SUMS"), (kAbcSha1 + "  a.iso\n").toUtf8());
    const auto forB = checksumlist::TListLookup(b, {}, shared).Find(htSHA1);
    ASSERT_TRUE(forB);
    EXPECT_EQ(forB->second.Hash, QString(40, u'1'));
    // Another folder drops what was kept, so coming back reads the list again.
    EXPECT_FALSE(checksumlist::TListLookup(other, {}, shared).Find(htSHA1));
    EXPECT_FALSE(checksumlist::TListLookup(b, {}, shared).Find(htSHA1));
}

} // namespace
