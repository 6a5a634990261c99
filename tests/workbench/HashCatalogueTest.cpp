// The hash catalogue and the rules read from it: names, extensions, lengths, verdicts, case.
#include "HashCatalogue.h"
#include "ResultRow.h"

#include <gtest/gtest.h>

#include <iterator>

TEST(HashCatalogue, TableMatchesItsEngines)
{
    // The first twelve keep their numbers; the types added since follow them.
    const char* names[] = {"CRC16",    "CRC32",    "Haval",    "MD4",     "MD5",     "RipeMD128", "RipeMD160",
                           "SHA1",     "SHA256",   "SHA384",   "SHA512",  "Tiger",   "SHA224",    "SHA3-224",
                           "SHA3-256", "SHA3-384", "SHA3-512", "BLAKE2b", "BLAKE2s", "BLAKE3",    "XXH128"};
    // Lengths are in hex characters, two per digest byte: SHA256 has 32 bytes, so 64.
    const int lengths[] = {4, 8, 64, 32, 32, 32, 40, 40, 64, 96, 128, 48, 56, 56, 64, 96, 128, 128, 64, 64, 32};
    // Ties both tables to HashTypeCount at compile time, so adding a type without extending them
    // stops the build.
    static_assert(std::size(names) == HashTypeCount && std::size(lengths) == HashTypeCount);
    EXPECT_EQ(htTiger, 11);
    EXPECT_EQ(OriginalHashTypeCount, 12);
    // Each catalogue entry must sit at the index of its own type, with the name, hex length,
    // extension and engine that the two tables give for that index.
    for (int t = 0; t < HashTypeCount; ++t) {
        const THashTypeInfo& info = HashCatalogue()[t];
        EXPECT_EQ(info.Type, t);
        EXPECT_STREQ(info.Name, names[t]);
        EXPECT_EQ(GetHashLengthFromHashType(THashType(t)), lengths[t]);
        // The extension is a dot and the lower-cased name, e.g. "SHA3-256" gives ".sha3-256".
        EXPECT_EQ(HashFileExtension(THashType(t)), QLatin1Char('.') + QString::fromLatin1(names[t]).toLower());
        // An engine factory exists exactly when IsDigestType says yes.
        EXPECT_EQ(info.CreateEngine != nullptr, IsDigestType(THashType(t)));
        if (info.CreateEngine) {
            // HashSize is in bits, so dividing by four gives hex characters: 256 / 4 = 64 for
            // SHA256.
            EXPECT_EQ(info.CreateEngine()->HashSize() / 4, lengths[t]) << names[t];
        }
    }
    // Undefined and out-of-range values such as 99 give a zero length and empty strings.
    EXPECT_EQ(GetHashLengthFromHashType(htUndefined), 0);
    EXPECT_EQ(GetHashLengthFromHashType(THashType(99)), 0);
    EXPECT_EQ(GetHashNameFromHashType(htUndefined), QString());
    EXPECT_EQ(HashFileExtension(htUndefined), QString());
}

TEST(HashCatalogue, LookupsByNameAndFileName)
{
    struct Case {
        const char* fileName;
        THashType type;
    };
    // Only the extension of the last path part counts, matched whole and without regard to case:
    // "setup.exe.md5" is MD5, while "a.md5.txt", "dir.md5/file" and "a.md55" are not hash files,
    // and ".crc32" with no stem still is one.
    const Case cases[] = {
        {"a.SHA256", htSHA256},
        {"a.sha-256", htUndefined},
        {"setup.exe.md5", htMD5},
        {"/x/y.ripemd160", htRipeMD160},
        {"dir.md5/file", htUndefined},
        {"noext", htUndefined},
        {".crc32", htCRC32},
        {"a.Tiger", htTiger},
        {"a.md5.txt", htUndefined},
        {"a.", htUndefined},
        {"a.md", htUndefined},
        {"a.md55", htUndefined},
        {"a.\xC5\xBFha1", htUndefined}, // a long s is not an s
        {"a.sha3-256", htSHA3_256},
        {"a.SHA3-512", htSHA3_512},
        {"a.sha3", htUndefined},
        {"a.256", htUndefined},
        {"a.Blake2b", htBLAKE2b},
        {"a.blake3", htBLAKE3},
        {"a.xxh128", htXXH128},
        {"a.sha224", htSHA224},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetHashTypeFromFileName(QString::fromUtf8(c.fileName)), c.type) << c.fileName;
        // IsHashFileExt must agree with the type lookup on every case.
        EXPECT_EQ(IsHashFileExt(QString::fromUtf8(c.fileName)), c.type != htUndefined) << c.fileName;
    }
    EXPECT_EQ(GetHashTypeFromHashName(QStringLiteral("SHA1")), htSHA1);
    EXPECT_EQ(GetHashTypeFromHashName(QStringLiteral("sha1")), htUndefined); // names are case-sensitive
    EXPECT_EQ(GetHashTypeFromHashName(QString()), htUndefined);
    // The extension keeps its dot and comes from the last dot of the last path part, so a dotted
    // folder gives none.
    EXPECT_EQ(FileNameExtension(QStringLiteral("/a.b/c")), QString());
    EXPECT_EQ(FileNameExtension(QStringLiteral("/a/c.tar.gz")), QStringLiteral(".gz"));
    EXPECT_EQ(FileNameExtension(QStringLiteral("/a/c.iso.sha3-256")), QStringLiteral(".sha3-256"));
    EXPECT_EQ(GetHashTypeFromHashName(QStringLiteral("SHA3-256")), htSHA3_256);
    // The catalogue spells it "BLAKE2b", and name lookup does not fold case.
    EXPECT_EQ(GetHashTypeFromHashName(QStringLiteral("BLAKE2B")), htUndefined);
}

TEST(ResultRow, VerdictAndCase)
{
    struct Case {
        const char* computed;
        const char* filed;
        const char* verdict;
        int image;
    };
    // The compare is case-sensitive, so "abc" against "ABC" is a mismatch, and an empty hash on
    // either side gives N/A. A match reads "No" and a mismatch "Yes".
    const Case cases[] = {
        {"ABC", "ABC", "No", viMatch},      {"ABC", "ABD", "Yes", viMismatch},  {"ABC", "abc", "Yes", viMismatch},
        {"ABC", "", "N/A", viNotAvailable}, {"", "ABC", "N/A", viNotAvailable},
    };
    for (const Case& c : cases) {
        // From two different earlier verdicts, so that each case has one to overwrite.
        for (const TVerdict before : {TVerdict::Match, TVerdict::Mismatch}) {
            TResultRow row{QStringLiteral("MD5"), QString::fromLatin1(c.computed), QString::fromLatin1(c.filed),
                           before};
            // The verdict is rebuilt from the two hashes alone; starting from both Match and
            // Mismatch shows the earlier value never shows through.
            UpdateHashState(row);
            EXPECT_EQ(VerdictText(row.Verdict), QLatin1String(c.verdict));
            EXPECT_EQ(VerdictImage(row.Verdict), c.image);
        }
    }
    // Index 0 gives lower case and index 1 upper case.
    EXPECT_EQ(HashCase(QStringLiteral("aBc1"), HashCaseFromIndex(0)), QStringLiteral("abc1"));
    EXPECT_EQ(HashCase(QStringLiteral("aBc1"), HashCaseFromIndex(1)), QStringLiteral("ABC1"));
    // An index past those two falls back to upper case.
    EXPECT_EQ(HashCase(QStringLiteral("aBc1"), HashCaseFromIndex(7)), QStringLiteral("ABC1"));
}
