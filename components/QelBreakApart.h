// TQelBreakApart: cuts a string into pieces at a separator and joins pieces back.
// Every component that parses or builds separated text owns one and drives it through
// its properties; callers depend on the exact treatment of empty and quoted pieces.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TQelBreakApart : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool AllowEmptyString READ AllowEmptyString WRITE SetAllowEmptyString)
    Q_PROPERTY(QString BaseString READ BaseString WRITE SetBaseString)
    Q_PROPERTY(QString BreakString READ BreakString WRITE SetBreakString)
    Q_PROPERTY(bool CaseSensitive READ CaseSensitive WRITE SetCaseSensitive)
    Q_PROPERTY(bool DoubleQuoteMode READ DoubleQuoteMode WRITE SetDoubleQuoteMode)

public:
    explicit TQelBreakApart(QObject* AOwner = nullptr);
    ~TQelBreakApart() override;

    bool AllowEmptyString() const { return FAllowEmptyString; }
    void SetAllowEmptyString(bool Value) { FAllowEmptyString = Value; }

    QString BaseString() const { return FBaseString; }
    void SetBaseString(const QString& Value) { FBaseString = Value; }

    QString BreakString() const { return FBreakString; }
    void SetBreakString(const QString& Value) { FBreakString = Value; }

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

    bool DoubleQuoteMode() const { return FDoubleQuoteMode; }
    void SetDoubleQuoteMode(bool Value) { FDoubleQuoteMode = Value; }

    // The owned list of pieces; callers may fill or read it in place.
    QStringList& StringList() { return FStringList; }
    const QStringList& StringList() const { return FStringList; }
    // Copies the caller's strings into the owned list.
    void SetStringList(const QStringList& Value) { FStringList = Value; }

    // Replaces StringList with the pieces of BaseString; BaseString is left as it is.
    void BreakApart();
    // Replaces BaseString with the pieces of StringList joined by BreakString.
    void ReverseBreakApart();

    // Removes the first and last character of a piece of two or more characters
    // whose ends are the same double quote or apostrophe; anything else is returned unchanged.
    static QString TrimQuotes(const QString& Piece);

private:
    bool UseCaseInsensitiveMatch() const;
    void AddPiece(const QString& Piece);
    void GlueQuotedRuns();

    bool FAllowEmptyString = false;
    QString FBaseString;
    QString FBreakString;
    bool FCaseSensitive = false;
    bool FDoubleQuoteMode = false;
    QStringList FStringList;
};
