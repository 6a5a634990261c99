// The hash type table and the lookups by name, extension, tag and length.
#include "HashCatalogue.h"

#include "ChecksumCRC.h"
#include "CpuFeatures.h"

#include "DigestBlake2.h"
#include "DigestBlake3.h"
#include "DigestHaval.h"
#include "DigestMD4.h"
#include "DigestMD5.h"
#include "DigestRipeMD128.h"
#include "DigestRipeMD160.h"
#include "DigestSHA1.h"
#include "DigestSHA256.h"
#include "DigestSHA3.h"
#include "DigestSHA512.h"
#include "DigestTiger.h"
#include "DigestXXH128.h"

namespace {

// Factory stored as a digest row's CreateEngine: each call makes a fresh engine owned by the
// caller. The CRC16 and CRC32 rows store null here instead.
template <class TEngine> std::unique_ptr<TDigestEngine> Make()
{
    return std::make_unique<TEngine>();
}

// Puts a block engine behind THashConsumer. The engine is a member, so Engine() hands out its
// address, and THashComputer::Engine reaches it through that.
template <class TEngine> class TDigestConsumer final : public THashConsumer {
public:
    void Init() override { fEngine.Init(); }
    void Update(const std::uint8_t* Data, std::size_t Length) override
    {
        // Length is cast to 32 bits, so each chunk fed in must stay below 4 GiB.
        fEngine.Update(Data, static_cast<std::uint32_t>(Length));
    }
    QString Finish() override
    {
        // 64 bytes holds the widest digest in the table, 512 bits (128 hex digits). HashSize() is
        // divided by 8 to give bytes: a 256-bit SHA256 gives 32 bytes, which is 64 hex digits and
        // matches its row.
        std::uint8_t digest[64];
        fEngine.Final(digest);
        return QString::fromLatin1(DigestToHex(digest, static_cast<std::size_t>(fEngine.HashSize() / 8)));
    }
    TDigestEngine* Engine() override { return &fEngine; }

private:
    TEngine fEngine;
};

// The running value lives in fRunning and is passed to each HashStart, HashBlock and HashEnd call.
// Digits fixes the width of the hex output.
template <class TSum, class TValue, int Digits> class TChecksumConsumer final : public THashConsumer {
public:
    void Init() override { fSum.HashStart(fRunning); }
    void Update(const std::uint8_t* Data, std::size_t Length) override { fSum.HashBlock(fRunning, Data, Length); }
    QString Finish() override
    {
        fSum.HashEnd(fRunning);
        // Zero-padded to Digits: a CRC16 of 0x1A with Digits 4 gives "001A".
        return ChecksumToHex(fRunning, Digits);
    }

private:
    TSum fSum;
    TValue fRunning = 0;
};

// Factory stored as each row's CreateConsumer: a new consumer per call.
template <class TConsumer> std::unique_ptr<THashConsumer> Consumer()
{
    return std::make_unique<TConsumer>();
}

// Guards every lookup that indexes the table. htUndefined equals HashTypeCount, so it fails this
// check.
bool IsValidType(THashType HashType)
{
    return HashType >= 0 && HashType < HashTypeCount;
}

} // namespace

const std::array<THashTypeInfo, HashTypeCount>& HashCatalogue()
{
    // Rows must stay in enumeration order, because callers index this array by THashType. Each
    // HexLength is twice the digest's byte count. Only the two checksum rows have a null
    // CreateEngine, which is what IsDigestType tests. The static is built on the first call.
    static const std::array<THashTypeInfo, HashTypeCount> catalogue = {{
        {htCRC16, "CRC16", 4, nullptr, &Consumer<TChecksumConsumer<TChecksumCRC16, std::uint16_t, 4>>, "CRC16", ""},
        {htCRC32, "CRC32", 8, nullptr, &Consumer<TChecksumConsumer<TChecksumCRC32, std::uint32_t, 8>>, "CRC32", ""},
        {htHaval, "Haval", 64, &Make<TDigestHaval>, &Consumer<TDigestConsumer<TDigestHaval>>, "HAVAL", ""},
        {htMD4, "MD4", 32, &Make<TDigestMD4>, &Consumer<TDigestConsumer<TDigestMD4>>, "MD4", ""},
        {htMD5, "MD5", 32, &Make<TDigestMD5>, &Consumer<TDigestConsumer<TDigestMD5>>, "MD5", ""},
        {htRipeMD128, "RipeMD128", 32, &Make<TDigestRipeMD128>, &Consumer<TDigestConsumer<TDigestRipeMD128>>,
         "RIPEMD128", "RMD128"},
        {htRipeMD160, "RipeMD160", 40, &Make<TDigestRipeMD160>, &Consumer<TDigestConsumer<TDigestRipeMD160>>,
         "RIPEMD160", "RMD160"},
        {htSHA1, "SHA1", 40, &Make<TDigestSHA1>, &Consumer<TDigestConsumer<TDigestSHA1>>, "SHA1", ""},
        {htSHA256, "SHA256", 64, &Make<TDigestSHA256>, &Consumer<TDigestConsumer<TDigestSHA256>>, "SHA256", "SHA2-256"},
        {htSHA384, "SHA384", 96, &Make<TDigestSHA384>, &Consumer<TDigestConsumer<TDigestSHA384>>, "SHA384", "SHA2-384"},
        {htSHA512, "SHA512", 128, &Make<TDigestSHA512>, &Consumer<TDigestConsumer<TDigestSHA512>>, "SHA512",
         "SHA2-512"},
        {htTiger, "Tiger", 48, &Make<TDigestTiger>, &Consumer<TDigestConsumer<TDigestTiger>>, "TIGER", "TIGER192"},
        {htSHA224, "SHA224", 56, &Make<TDigestSHA224>, &Consumer<TDigestConsumer<TDigestSHA224>>, "SHA224", "SHA2-224"},
        {htSHA3_224, "SHA3-224", 56, &Make<TDigestSHA3_224>, &Consumer<TDigestConsumer<TDigestSHA3_224>>, "SHA3-224",
         ""},
        {htSHA3_256, "SHA3-256", 64, &Make<TDigestSHA3_256>, &Consumer<TDigestConsumer<TDigestSHA3_256>>, "SHA3-256",
         ""},
        {htSHA3_384, "SHA3-384", 96, &Make<TDigestSHA3_384>, &Consumer<TDigestConsumer<TDigestSHA3_384>>, "SHA3-384",
         ""},
        {htSHA3_512, "SHA3-512", 128, &Make<TDigestSHA3_512>, &Consumer<TDigestConsumer<TDigestSHA3_512>>, "SHA3-512",
         ""},
        // "b2" and "b3": the words of b2sum's and b3sum's list names ("b2sums.txt", "B3SUMS").
        {htBLAKE2b, "BLAKE2b", 128, &Make<TDigestBlake2b>, &Consumer<TDigestConsumer<TDigestBlake2b>>, "BLAKE2b",
         "BLAKE2b-512 b2"},
        {htBLAKE2s, "BLAKE2s", 64, &Make<TDigestBlake2s>, &Consumer<TDigestConsumer<TDigestBlake2s>>, "BLAKE2s",
         "BLAKE2s-256"},
        {htBLAKE3, "BLAKE3", 64, &Make<TDigestBlake3>, &Consumer<TDigestConsumer<TDigestBlake3>>, "BLAKE3", "b3"},
        {htXXH128, "XXH128", 32, &Make<TDigestXXH128>, &Consumer<TDigestConsumer<TDigestXXH128>>, "XXH128", ""},
    }};
    return catalogue;
}

QString GetHashNameFromHashType(THashType HashType)
{
    // Names are plain ASCII, so Latin-1 converts them exactly.
    return IsValidType(HashType) ? QString::fromLatin1(HashCatalogue()[HashType].Name) : QString();
}

THashType GetHashTypeFromHashName(const QString& HashName)
{
    // The match is exact and case-sensitive against Name only: "sha256" gives htUndefined, and Tag
    // and Aliases are not consulted.
    for (const THashTypeInfo& info : HashCatalogue())
        if (HashName == QLatin1String(info.Name)) return info.Type;
    return htUndefined;
}

THashType GetHashTypeFromFileName(const QString& FileName)
{
    // Each type's extension made once: folder listings ask this of every name.
    static const auto extensions = [] {
        std::array<QString, HashTypeCount> made;
        for (const THashTypeInfo& info : HashCatalogue())
            made[info.Type] = HashFileExtension(info.Type);
        return made;
    }();
    // Lower-cased so that "X.SHA256" matches ".sha256". Only the part after the last dot counts,
    // so "a.sha256.txt" gives ".txt" and then htUndefined.
    const QString extension = FileNameExtension(FileName).toLower();
    if (extension.isEmpty()) return htUndefined;
    // "file.md5" gives ".md5", which matches htMD5's row; "file.sha3-256" gives htSHA3_256.
    for (const THashTypeInfo& info : HashCatalogue())
        if (extension == extensions[info.Type]) return info.Type;
    return htUndefined;
}

bool IsHashFileExt(const QString& FileName)
{
    return GetHashTypeFromFileName(FileName) != htUndefined;
}

int GetHashLengthFromHashType(THashType HashType)
{
    // Out-of-range types, htUndefined among them, give 0.
    return IsValidType(HashType) ? HashCatalogue()[HashType].HexLength : 0;
}

QString HashFileExtension(THashType HashType)
{
    const QString name = GetHashNameFromHashType(HashType);
    // For example, htSHA3_256 gives ".sha3-256" and htBLAKE2b gives ".blake2b".
    return name.isEmpty() ? QString() : QLatin1Char('.') + name.toLower();
}

QString FileNameExtension(const QString& FileName)
{
    // A dot counts only after the last slash: "dir.v2/readme" gives empty. A leading dot takes the
    // whole name, so ".bashrc" gives ".bashrc".
    const qsizetype slash = FileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? FileName.mid(dot) : QString();
}

bool IsDigestType(THashType HashType)
{
    return IsValidType(HashType) && HashCatalogue()[HashType].CreateEngine != nullptr;
}

QString ChecksumToHex(std::uint32_t Value, int Digits)
{
    // The field width is a minimum: 0xBEEF with 8 digits gives "0000BEEF", and a value needing
    // more digits than Digits is not cut.
    return QStringLiteral("%1").arg(Value, Digits, 16, QLatin1Char('0')).toUpper();
}
