// The twelve hash types the program knows: one table that names them, gives their hash-file
// extensions and hex lengths, and makes their engines.
#pragma once

#include "DigestEngine.h"

#include <QString>

#include <array>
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
    htUndefined
};

struct THashTypeInfo {
    THashType Type;
    const char* Name;
    int HexLength;
    // The block engine of a digest type; null for the two checksums.
    std::unique_ptr<TDigestEngine> (*CreateEngine)();
};

constexpr int HashTypeCount = htUndefined;

// The catalogue in enumeration order (also the order engines are initialised, fed and finished).
const std::array<THashTypeInfo, HashTypeCount>& HashCatalogue();

// True for the ten types computed through the block engines (htHaval to htTiger).
constexpr bool IsDigestType(THashType HashType) { return HashType >= htHaval && HashType <= htTiger; }

QString GetHashNameFromHashType(THashType HashType);
THashType GetHashTypeFromHashName(const QString& HashName);
THashType GetHashTypeFromFileName(const QString& FileName);
bool IsHashFileExt(const QString& FileName);
int GetHashLengthFromHashType(THashType HashType);

// "." followed by the type's name in lower case; empty for htUndefined.
QString HashFileExtension(THashType HashType);

// The final path component's part from its last "." on, the "." included; empty without one.
QString FileNameExtension(const QString& FileName);
