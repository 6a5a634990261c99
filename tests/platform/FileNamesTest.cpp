// Names kept as bytes: every byte sequence survives decode and encode, valid UTF-8 reads as text,
// and the system calls reach the file a non-UTF-8 name names.
#include "FileNames.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct TNameCase {
    const char* Label;
    QByteArray Bytes;
    QString Text; // what Decode gives
};

const TNameCase kCases[] = {
    {"ascii", "plain.bin", QStringLiteral("plain.bin")},
    {"utf8", "caf\xC3\xA9.bin", QStringLiteral("caf\u00E9.bin")},
    {"latin1 byte", "caf\xE9.bin", QStringLiteral("caf") + QChar(0xDCE9) + QStringLiteral(".bin")},
    {"four-byte utf8", "\xF0\x9F\x98\x80", QString::fromUtf8("\xF0\x9F\x98\x80")},
    {"truncated sequence", "a\xE2\x82", QStringLiteral("a") + QChar(0xDCE2) + QChar(0xDC82)},
    {"overlong slash", "\xC0\xAF", QString(QChar(0xDCC0)) + QChar(0xDCAF)},
    {"encoded surrogate", "\xED\xB3\xA9", QString(QChar(0xDCED)) + QChar(0xDCB3) + QChar(0xDCA9)},
    {"past U+10FFFF", "\xF4\x90\x80\x80", QString(QChar(0xDCF4)) + QChar(0xDC90) + QChar(0xDC80) + QChar(0xDC80)},
    {"lone continuation", "\x80z", QString(QChar(0xDC80)) + QChar(u'z')},
    {"control bytes", "a\rb\nc\x01", QStringLiteral("a\rb\nc\x01")},
};

} // namespace

TEST(FileNames, DecodeKeepsEveryByteAndEncodeGivesItBack)
{
    for (const TNameCase& c : kCases) {
        SCOPED_TRACE(c.Label);
        const QString text = filenames::Decode(c.Bytes);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(filenames::Encode(text), c.Bytes);
        EXPECT_EQ(filenames::HasEscapedBytes(text), c.Text.toUtf8() != c.Bytes);
    }
    // Every single byte and every pair of bytes round-trips.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const QByteArray bytes{char(a), char(b)};
            ASSERT_EQ(filenames::Encode(filenames::Decode(bytes)), bytes) << a << ' ' << b;
        }
}

TEST(FileNames, AnEscapedByteAndItsUtf8SpellingStayDifferentNames)
{
    const QString latin = filenames::Decode("caf\xE9");
    const QString utf8 = filenames::Decode("caf\xC3\xA9");
    EXPECT_NE(latin, utf8);
    // A paired surrogate whose low half looks like an escaped byte is a character, not a byte.
    const QString pair = QString::fromUtf8("\xF0\x90\x82\x80"); // U+10080: D800 DC80
    EXPECT_FALSE(filenames::HasEscapedBytes(pair));
    EXPECT_EQ(filenames::Encode(pair), QByteArray("\xF0\x90\x82\x80"));
}

TEST(FileNames, SystemCallsReachANonUtf8Name)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = dir.path().toUtf8();
    const QByteArray raw = folder + "/caf\xE9.bin";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);

    std::vector<filenames::TFolderEntry> entries;
    ASSERT_EQ(filenames::ListFolder(dir.path(), entries), 0);
    ASSERT_EQ(entries.size(), 1u);
    const QString path = dir.path() + QLatin1Char('/') + entries[0].Name;
    EXPECT_TRUE(filenames::HasEscapedBytes(entries[0].Name));

    const filenames::TStatus status = filenames::Stat(path);
    ASSERT_TRUE(status.IsRegular());
    EXPECT_EQ(status.Info.st_size, 3);
    const int reading = filenames::Open(path, O_RDONLY);
    ASSERT_GE(reading, 0);
    ::close(reading);
    // The UTF-8 spelling of the same text is another name, and there is no such file.
    EXPECT_EQ(filenames::Stat(dir.path() + QStringLiteral("/caf\u00E9.bin")).Error, ENOENT);
    std::vector<filenames::TFolderEntry> none;
    EXPECT_EQ(filenames::ListFolder(dir.path() + QStringLiteral("/missing"), none), ENOENT);
}
