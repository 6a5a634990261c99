// TQelFlatFile: a small table of key/value definitions loaded from a text file, answering
// lookups by key, by value, by position, by a key pattern with a wildcard character and by
// regular-expression search; it can take in-memory entries and write the table back.
//
// File format: one definition per line, key and value cut at Separator (runs of separators
// count as one); a line starting with "#" is a comment, a "#" inside a value starts a comment.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "TextError.h"
#include <vector>

class TQelBreakApart;

// One definition: the key and its value.
class TFlatFileData {
public:
    QString Value;     // the key; never empty
    QString ValueData; // the value; may be empty
};

// A regular expression that PCRE2 rejected, or a match that PCRE2 could not finish.
class ERegularExpressionError : public ETextError {
public:
    ERegularExpressionError(const QString& Message, qsizetype Offset);
    // Position of the fault in the expression, in UTF-16 units; -1 for a failure while matching.
    qsizetype Offset() const { return FOffset; }

private:
    qsizetype FOffset;
};

class TQelFlatFile : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString Separator READ Separator WRITE SetSeparator)
    Q_PROPERTY(QChar Wildcard READ Wildcard WRITE SetWildcard)

public:
    explicit TQelFlatFile(QObject* AOwner = nullptr);
    ~TQelFlatFile() override;

    // A definition file is read up to this many characters: it holds a few dozen entries, and a
    // huge or endless file must not take all memory.
    static constexpr qsizetype MaxTextLength = qsizetype(1) << 20;

    // Number of entries; -1 until the first Initialize.
    int Count() const { return FCount; }

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }

    const QStringList& SearchResults() const { return FSearchResults; }

    QString Separator() const { return FSeparator; }
    void SetSeparator(const QString& Value) { FSeparator = Value; }

    // The keys of all entries, in entry order.
    const QStringList& StringList() const { return FStringList; }

    QChar Wildcard() const { return FWildcard; }
    void SetWildcard(QChar Value) { FWildcard = Value; }

    // Loads FileName into the table; a missing file gives an empty table.
    // Raises EQelFileError when the file exists but cannot be read.
    void Initialize();
    // Replaces FileName with the entries (comments and blank lines are not kept).
    // Raises EQelFileError when the file cannot be written.
    void Persist();
    // Adds an in-memory entry, or with AllowOverride replaces the first entry with that key.
    bool AddVolatileData(const QString& Value, const QString& ValueData, bool AllowOverride);

    QString GetValue(const QString& ValueData) const;
    QString GetValueByIndex(int Index) const;
    QString GetValueData(const QString& Value) const;
    QString GetValueDataByIndex(int Index) const;
    // Wildcard characters in the stored keys stand for exactly one character of Value.
    QString GetValueDataWildcard(const QString& Value) const;

    // Fill SearchResults with the values of entries whose key matches RegEx (SearchValue),
    // or with the keys of entries whose value matches (SearchValueData); return how many.
    // Raise ERegularExpressionError for an invalid expression.
    int SearchValue(const QString& RegEx, bool CaseSensitive);
    int SearchValueData(const QString& RegEx, bool CaseSensitive);

    // Where a data file shipped with the program is: beside the executable, else in the
    // installed data folder (share/tessaly); the path beside the executable when neither exists.
    static QString LocateDataFile(const QString& Name);

private:
    void Clear();
    void ParseLine(const QString& Line);
    QString FirstPiece(const QString& Text, const QString& BreakString) const;
    int Search(const QString& RegEx, bool CaseSensitive, bool TestKeys);

    int FCount = -1;
    QString FFileName;
    std::vector<TFlatFileData> FList;
    QStringList FSearchResults;
    QString FSeparator;
    QStringList FStringList;
    QChar FWildcard;
    TQelBreakApart* FConvert = nullptr;
};
