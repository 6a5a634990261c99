// TQelMatch: tests whether a text, or any line of a list of text files, contains a wildcard
// pattern, and optionally counts how often the pattern text occurs.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TQelBreakApart;

class TQelMatch : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool CaseSensitive READ CaseSensitive WRITE SetCaseSensitive)
    Q_PROPERTY(bool ExtraChars READ ExtraChars WRITE SetExtraChars)
    Q_PROPERTY(bool HitsCountEnabled READ HitsCountEnabled WRITE SetHitsCountEnabled)
    Q_PROPERTY(QString Pattern READ Pattern WRITE SetPattern)
    Q_PROPERTY(bool SkipBinaryFile READ SkipBinaryFile WRITE SetSkipBinaryFile)
    Q_PROPERTY(bool SourceIsFile READ SourceIsFile WRITE SetSourceIsFile)
    Q_PROPERTY(QString Source READ Source WRITE SetSource)

public:
    explicit TQelMatch(QObject* AOwner = nullptr);
    ~TQelMatch() override;

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

    bool ExtraChars() const { return FExtraChars; }
    void SetExtraChars(bool Value) { FExtraChars = Value; }

    int HitsCount() const { return FHitsCount; }

    bool HitsCountEnabled() const { return FHitsCountEnabled; }
    void SetHitsCountEnabled(bool Value) { FHitsCountEnabled = Value; }

    // Stored with a "*" at each end so that a match anywhere in a text counts.
    QString Pattern() const;
    void SetPattern(const QString& Value);

    bool SkipBinaryFile() const { return FSkipBinaryFile; }
    void SetSkipBinaryFile(bool Value) { FSkipBinaryFile = Value; }

    bool SourceIsFile() const { return FSourceIsFile; }
    void SetSourceIsFile(bool Value) { FSourceIsFile = Value; }

    // With SourceIsFile: the ";"-separated file list; otherwise the text itself.
    QString Source() const;
    void SetSource(const QString& Value);
    // The file list taken as it is, for paths that may themselves contain ";".
    void SetSourceList(const QStringList& Files) { FSource = Files; }

    // True when at least one text contains the pattern; sets HitsCount.
    // Raises EQelFileError when a listed file exists but cannot be read.
    bool Match();

    // The building blocks of Match, usable on their own.
    // "*" and "?" only; without CaseSensitive a-z (and with ExtraChars a few accented
    // small letters) are folded to capitals.
    static bool SimpleMatch(const QString& Text, const QString& Pattern, bool CaseSensitive, bool ExtraChars);
    // "*", "?" and bracket sets such as [!0..9] or [3:a..z,_].
    static bool SetMatch(const QString& Text, const QString& Pattern, bool CaseSensitive);
    // Occurrences of PatternText in Text under the counting rule of Match.
    static int CountHits(const QString& Text, const QString& PatternText, bool CaseSensitive);
    // True when none of the first 1000 bytes of the file is 128 or above.
    static bool IsTextFile(const QString& FileName);
    // The set matcher's case folding: codes below 256 read as Windows-1252 and lower-cased.
    static char16_t LowerCaseTable(char16_t Code);

    // Lines of a file are matched only up to this many characters (without hit counting).
    static constexpr qsizetype MaxMatchedLineLength = 8192;
    // Bytes looked at by the text test.
    static constexpr qint64 TextTestSize = 1000;

private:
    bool FCaseSensitive = false;
    TQelBreakApart* FConvert = nullptr;
    bool FExtraChars = false;
    int FHitsCount = 0;
    bool FHitsCountEnabled = false;
    QString FPattern;
    bool FSkipBinaryFile = false;
    bool FSourceIsFile = false;
    QStringList FSource;
    QString FStringSource;
};
