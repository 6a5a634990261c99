// TQelRegistryEnhanced: an application's settings under one registry key, read and written by
// short value paths ("Options\HashCase"), with the state of controls (form placement, check
// lists, column widths, fonts, menus, combo boxes) and export of a key to text and .reg files.
// Every operation opens the store afresh and closes it again; no handle is kept between calls.
#pragma once

#include "QelBreakApart.h"
#include "QelColor.h"
#include "QelLangType.h"

#include <QList>
#include <QRect>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include "TextError.h"

class TRegistryKey;
class TRegistryStore;
class TRegistryStores;
struct TRegistryKeyTree;
struct TRegistryValue;
enum class TRegistryHive;

enum TRootKey { hkClassesRoot, hkCurrentConfig, hkCurrentUser, hkDynData, hkLocalMachine, hkPerformanceData, hkUsers };
enum TAccess { kAllAccess, kExecute, kRead, kWrite };
enum TBinaryType { btNone, btEncryptString, btExpandString, btBinary32BitMax, btBinary32BitMin };
enum TSearchOption { opValue, opData, opValueData, opKey };

// A currency amount: a 64-bit integer scaled by 10000. Passed in a QVariant, it is stored
// as the 8 bytes of that integer.
struct TQelCurrency {
    qint64 Scaled = 0;
};
Q_DECLARE_METATYPE(TQelCurrency)

class ERegistryEnhanced : public ETextError {
public:
    using ETextError::ETextError;
};

// A stored outer placement made to fit: on the screen it mostly lies on (the first of Available,
// the primary screen's, when it lies on none), no larger than that screen's available area, and
// moved inside it. A placement that fits is returned as it is.
QRect QelFitPlacement(const QRect& Outer, const QList<QRect>& Available);

class TQelRegistryEnhanced : public QObject {
    Q_OBJECT

public:
    // Works on the hives of Stores, which must outlive it.
    explicit TQelRegistryEnhanced(TRegistryStores& Stores, QObject* AOwner = nullptr);
    ~TQelRegistryEnhanced() override;

    TAccess Access() const { return FAccess; }
    void SetAccess(TAccess Value) { FAccess = Value; }
    TBinaryType BinaryType() const { return FBinaryType; }
    void SetBinaryType(TBinaryType Value) { FBinaryType = Value; }
    QString Key() const { return FKey; }
    void SetKey(const QString& Value) { FKey = Value; }
    TLangType LangType() const { return FLangType; }
    // Switches the messages of every instance.
    void SetLangType(TLangType Value);
    TRootKey RootKey() const { return FRootKey; }
    void SetRootKey(TRootKey Value) { FRootKey = Value; }
    bool RaiseExceptions() const { return FRaiseExceptions; }
    void SetRaiseExceptions(bool Value) { FRaiseExceptions = Value; }
    const QStringList& EntriesFound() const { return FEntriesFound; }

    // Values.
    void SetValue(const QString& ValuePath, const QVariant& Value);
    void SetTypedValue(const QString& ValuePath, const QVariant& Value, TBinaryType Type);
    QVariant GetValue(const QString& ValuePath);
    QVariant GetTypedValue(const QString& ValuePath, TBinaryType Type);
    QVariant GetValueDefault(const QString& ValuePath, const QVariant& Default);
    QVariant GetTypedValueDefault(const QString& ValuePath, const QVariant& Default, TBinaryType Type);

    // Enumeration and existence.
    void GetValueNames(const QString& SubKey, QStringList& List);
    int CountValueNames(const QString& SubKey);
    void GetSubKeys(const QString& SubKey, QStringList& List);
    int CountSubKeys(const QString& SubKey);
    bool KeyExists(const QString& SubKey);
    bool ValueExists(const QString& ValuePath);

    // Deletion, copy and rename.
    bool DeleteKey(const QString& KeyName);
    bool DeleteValue(const QString& ValuePath);
    bool CopyKey(const QString& OldKeyName, const QString& NewKeyName);
    bool RenameKey(const QString& OldKeyName, const QString& NewKeyName);
    bool CopyValue(const QString& OldValuePath, const QString& NewValuePath);
    bool RenameValue(const QString& OldValuePath, const QString& NewValuePath);

    void Search(const QString& SubKey, const QString& Text, TSearchOption Option, bool Recursive);
    void SetEncryptionParameters(const QString& BaseKey, qint32 DecryptKey);

    // Key content files and .reg export.
    void SaveKeyContentToFile(const QString& SubKey, const QString& FileName, const QString& Separator);
    void LoadKeyContentFromFile(const QString& SubKey, const QString& FileName, const QString& Separator);
    void ExportKeyToRegFile(const QString& SubKey, const QString& FileName);

    // The OLE variant kind code of a value (2 for a 16-bit integer, 258 for a QString, ...).
    static int VariantKind(const QVariant& Value);
    // "Software\X\" -> "\Software\X"; "" and "\" -> "".
    static QString NormalizeKey(const QString& Key);
    // The scrambled form of a text and back; Unscramble raises EQelConvertError.
    QString Scramble(const QString& Text) const;
    QString Unscramble(const QString& Scrambled) const;

    static QString UnknownDataTypeMessage();
    static QString CantOpenFileMessage();

private:
    // The control-state half works on the same keys and settings.
    friend class TQelRegistryControls;

    struct TValuePath {
        QString KeyPart;
        QString Name;
    };
    TValuePath SplitValuePath(const QString& ValuePath);
    QString FullKey(const QString& SubKey) const;
    TRegistryHive Hive() const;
    TRegistryStore& HiveStore() const;
    bool OpenKey(TRegistryKey& Reg, const QString& Path, bool Create) const;
    bool CanWrite() const;
    void RaiseUnknownDataType() const;
    void WriteOtherKind(TRegistryKey& Reg, const QString& Name, const QVariant& Value, int Kind);
    QVariant ReadBinary(const TRegistryValue& Value);
    qsizetype FillBuffer(const QByteArray& Data);
    void SearchTree(const QString& Path, const TRegistryKeyTree& Tree, const QString& Text, TSearchOption Option,
                    bool Recursive);
    bool ReplaceSubKey(const QString& SubKey, TRegistryKey& Reg);

    TRegistryStores& FStores;
    TAccess FAccess = kAllAccess;
    QString FBaseKey;
    TBinaryType FBinaryType = btNone;
    qint32 FDecryptKey = 0;
    QString FKey;
    TLangType FLangType = ltEnglish;
    TRootKey FRootKey = hkCurrentUser;
    TQelBreakApart* FBrkApart = nullptr;
    QStringList FEntriesFound;
    bool FRaiseExceptions = false;
    std::array<unsigned char, 2048> FBuffer{};
};
