// The hash types the program knows: one table that names them, gives their hash-file extensions,
// hex lengths and list tags, and makes their consumers for the compute run.
// Everything that goes over the types reads this table; adding a type is one row and its engine.
#pragma once

#include "DigestEngine.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

enum THashType {
    htCRC16,
    htCRC32,
    htHaval,
    htMD4,
    htMD5,
    htRipeMD128,
    htRipeMD160,
    htSHA1,
    htSHA256,
    htSHA384,
    htSHA512,
    htTiger,
    // The types added after the first twelve: numbered after them, so that the twelve keep theirs.
    htSHA224,
    htSHA3_224,
    htSHA3_256,
    htSHA3_384,
    htSHA3_512,
    htBLAKE2b,
    htBLAKE2s,
    htBLAKE3,
    htXXH128,
    htUndefined
};

// One type's running hash in a compute run: digests and checksums behind the same contract.
class THashConsumer {
public:
    virtual ~THashConsumer() = default;
    virtual void Init() = 0;
    virtual void Update(const std::uint8_t* Data, std::size_t Length) = 0;
    // The finished hash as upper-case hex of the type's length.
    virtual QString Finish() = 0;
    // The block engine behind a digest; null for a checksum.
    virtual TDigestEngine* Engine() { return nullptr; }
};

struct THashTypeInfo {
    THashType Type;
    const char* Name;
    int HexLength;
    // The block engine of a digest type; null for the two checksums.
    std::unique_ptr<TDigestEngine> (*CreateEngine)();
    std::unique_ptr<THashConsumer> (*CreateConsumer)();
    // The tag BSD lines carry, as the type's reference tool writes it and reads it back.
    const char* Tag;
    // Other spellings of the tag in lists and list names, separated by spaces; compared as tags
    // are (letter case, "-" and "_" ignored).
    const char* Aliases;
};

constexpr int HashTypeCount = htUndefined;
// The first twelve types: the stored selection of these keeps the form older versions read.
constexpr int OriginalHashTypeCount = htSHA224;

inline bool IsOriginalHashType(THashType HashType)
{
    return HashType >= 0 && HashType < OriginalHashTypeCount;
}

// The catalogue in enumeration order (also the order engines are initialised, fed and finished).
const std::array<THashTypeInfo, HashTypeCount>& HashCatalogue();

// True for the types computed through a block engine (all but the checksums).
bool IsDigestType(THashType HashType);

// A checksum rendered as exactly Digits (4 for CRC16, 8 for CRC32) upper-case hex digits.
QString ChecksumToHex(std::uint32_t Value, int Digits);

QString GetHashNameFromHashType(THashType HashType);
THashType GetHashTypeFromHashName(const QString& HashName);
THashType GetHashTypeFromFileName(const QString& FileName);
bool IsHashFileExt(const QString& FileName);
int GetHashLengthFromHashType(THashType HashType);

// "." followed by the type's name in lower case; empty for htUndefined.
QString HashFileExtension(THashType HashType);

// The final path component's part from its last "." on, the "." included; empty without one.
QString FileNameExtension(const QString& FileName);
