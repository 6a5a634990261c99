// The per-user registry substitute: one text file per hive in the REGEDIT4 format, kept
// safe against crashes and against a second running copy of the program.
//
// Every operation locks the hive's file (advisory lock on a companion ".lock" file),
// reloads it when another process changed it, works on the in-memory tree and, when it
// changed something, saves the whole hive atomically (temporary file in the same folder,
// fsync, rename). A file that cannot be parsed is renamed aside with a warning on stderr
// and never overwritten.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include "TextError.h"

// The registry hives, in the order of the component's root-key enumeration.
enum class TRegistryHive { ClassesRoot, CurrentConfig, CurrentUser, DynData, LocalMachine, PerformanceData, Users };

// "HKEY_CURRENT_USER", ...: the name used in section headers and as the store's file name.
QString RegistryHiveName(TRegistryHive Hive);

// Value types, numbered as the registry numbers them so that "hex(N):" keeps its meaning.
namespace RegistryType {
constexpr quint32 None = 0;
constexpr quint32 String = 1;
constexpr quint32 ExpandString = 2;
constexpr quint32 Binary = 3;
constexpr quint32 DWord = 4;
constexpr quint32 DWordBigEndian = 5;
constexpr quint32 Link = 6;
constexpr quint32 MultiString = 7;
constexpr quint32 QWord = 11;
} // namespace RegistryType

// A value as the registry holds it: strings are UTF-16LE with a terminating zero unit,
// a DWORD is four little-endian bytes.
struct TRegistryValue {
    QString Name;
    quint32 Type = RegistryType::None;
    QByteArray Data;

    static TRegistryValue FromString(const QString& Name, const QString& Text, quint32 Type = RegistryType::String);
    static TRegistryValue FromDWord(const QString& Name, quint32 Number);
    static TRegistryValue FromBinary(const QString& Name, const QByteArray& Bytes);

    // The text of a string value, up to its first zero unit.
    QString AsString() const;
    // The number of a DWORD value (shorter data is zero-extended, longer data cut).
    quint32 AsDWord() const;

    bool operator==(const TRegistryValue&) const = default;
};

// Bytes as two upper-case hexadecimal digits each, separated by ","; after the comma that
// follows byte 25, 50, 75, ... (counting from 0) a backslash and CR LF continue the entry.
QString RegistryHexBytes(const QByteArray& Bytes);

// A copy of a key and everything beneath it.
struct TRegistryKeyTree {
    QString Name;
    QList<TRegistryValue> Values;
    QList<TRegistryKeyTree> SubKeys;

    bool operator==(const TRegistryKeyTree& Other) const;
};

// The platform's registry error: a value read as the wrong type, a missing value, ...
class ERegistryStore : public ETextError {
public:
    using ETextError::ETextError;
};

class TRegistryStore {
public:
    // Deepest key path accepted; deeper paths in a file make it unparseable, deeper keys cannot be created.
    static constexpr int MaxKeyDepth = 512;
    // A store file larger than this is treated as unparseable rather than read into memory.
    static constexpr qint64 MaxFileSize = qint64(16) * 1024 * 1024;

    TRegistryStore(const QString& Directory, TRegistryHive Hive);
    ~TRegistryStore();
    TRegistryStore(const TRegistryStore&) = delete;
    TRegistryStore& operator=(const TRegistryStore&) = delete;

    QString FileName() const { return FFileName; }
    TRegistryHive Hive() const { return FHive; }

    // Key paths are absolute below the hive, pieces separated by "\"; a leading or trailing
    // "\" is ignored, an empty path is the hive's root. Names compare case-insensitively.
    bool KeyExists(const QString& Path);
    // Creates the key and any missing parents; false when a name is not allowed or saving fails.
    bool CreateKey(const QString& Path);
    std::optional<TRegistryValue> ReadValue(const QString& Path, const QString& Name);
    // Creates or replaces the value (keeping its place in the enumeration order); the key must exist.
    bool WriteValue(const QString& Path, const TRegistryValue& Value);
    std::optional<QStringList> ValueNames(const QString& Path);
    std::optional<QStringList> SubKeyNames(const QString& Path);
    bool DeleteValue(const QString& Path, const QString& Name);
    // Deletes the key with everything beneath it; the hive's root cannot be deleted.
    bool DeleteKey(const QString& Path);
    // Renames in place; false when the value is missing or the new name is taken by another value.
    bool RenameValue(const QString& Path, const QString& OldName, const QString& NewName);
    // Copies the key tree From to To, creating To and merging into it when it exists.
    bool CopyKey(const QString& From, const QString& To);
    std::optional<TRegistryKeyTree> ReadTree(const QString& Path);

    // Drops the in-memory copy so the next operation reads the file again.
    void Invalidate();

    // The store's text for a tree (used for saving; public for tests and tools).
    static QByteArray Serialize(TRegistryHive Hive, const TRegistryKeyTree& Root);

    class TImpl;

private:
    QString FFileName;
    TRegistryHive FHive;
    QMutex FMutex;
    std::unique_ptr<TImpl> FImpl;
};

// One settings folder with the store of each hive in it, each opened on first use. The
// program's main() makes one for the user and hands it down, so every part of the program
// works on the same in-memory copy of a hive; a test makes one per case over a temporary folder.
class TRegistryStores {
public:
    explicit TRegistryStores(const QString& Directory);
    ~TRegistryStores();
    TRegistryStores(const TRegistryStores&) = delete;
    TRegistryStores& operator=(const TRegistryStores&) = delete;

    // $XDG_CONFIG_HOME/qel-registry, else ~/.config/qel-registry.
    static QString DefaultDirectory();

    // The folder as an absolute, cleaned path.
    QString Directory() const { return FDirectory; }
    TRegistryStore& ForHive(TRegistryHive Hive);

private:
    QString FDirectory;
    QMutex FMutex;
    std::map<TRegistryHive, std::unique_ptr<TRegistryStore>> FStores;
};

// An open key in the manner of the registry API: open by absolute path (optionally creating
// it) with an access mask, work, close. The key holds no lock between calls.
enum class TRegistryAccess { AllAccess, Execute, Read, Write };

class TRegistryKey {
public:
    TRegistryKey() = default;
    ~TRegistryKey() { Close(); }

    bool Open(TRegistryStore& Store, const QString& Path, bool Create,
              TRegistryAccess Access = TRegistryAccess::AllAccess);
    void Close();
    bool IsOpen() const { return FStore != nullptr; }
    QString Path() const { return FPath; }

    bool ValueExists(const QString& Name) const;
    // Type and byte size of a value; nullopt when there is no such value.
    std::optional<TRegistryValue> Value(const QString& Name) const;
    QStringList ValueNames() const;
    QStringList SubKeyNames() const;

    // These raise ERegistryStore when the value is missing or of another type.
    QString ReadString(const QString& Name) const; // string or expandable string
    qint32 ReadInteger(const QString& Name) const; // DWORD

    // False when the value cannot be written (read-only access, key gone, store not saved).
    // Settings that cannot be saved are not worth stopping the program for, so no exception.
    bool WriteString(const QString& Name, const QString& Text);
    bool WriteExpandString(const QString& Name, const QString& Text);
    bool WriteInteger(const QString& Name, qint32 Number);
    bool WriteBinary(const QString& Name, const QByteArray& Bytes);
    bool WriteValue(const TRegistryValue& Value);

    bool DeleteValue(const QString& Name);
    bool RenameValue(const QString& OldName, const QString& NewName);

private:
    bool CanRead() const;
    bool CanWrite() const;

    TRegistryStore* FStore = nullptr;
    QString FPath;
    TRegistryAccess FAccess = TRegistryAccess::AllAccess;
};
