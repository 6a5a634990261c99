// One result row of the Compute command, and the rules that fill its verdict.
#pragma once

#include <QString>

struct TResultRow {
    QString Caption;  // the type's name
    QString Computed; // sub-item 0
    QString Filed;    // sub-item 1, empty when there is no hash file
    enum class TVerdict { Match, Mismatch, NotAvailable };
    TVerdict Verdict = TVerdict::NotAvailable; // sub-item 2, shown through VerdictText
    QString FiledFrom;                         // the hash file or checksum list the filed hash was read from
    QString FiledNote;                         // what is known of FiledFrom's signature; empty when nothing
};

using TVerdict = TResultRow::TVerdict;

// Verdict images, in the order of the shared image list.
enum TVerdictImage { viMatch = 0, viMismatch = 1, viNotAvailable = 2 };

// The "Mismatch" column's text: the list, the terminal table, tsv and json all show this one.
inline QString VerdictText(TVerdict Verdict)
{
    switch (Verdict) {
    case TVerdict::Match:
        return QStringLiteral("No");
    case TVerdict::Mismatch:
        return QStringLiteral("Yes");
    case TVerdict::NotAvailable:
        break;
    }
    return QStringLiteral("N/A");
}

inline int VerdictImage(TVerdict Verdict)
{
    switch (Verdict) {
    case TVerdict::Match:
        return viMatch;
    case TVerdict::Mismatch:
        return viMismatch;
    case TVerdict::NotAvailable:
        break;
    }
    return viNotAvailable;
}

// A mismatch when both hashes are present and differ, a match when they are equal, else not available.
inline void UpdateHashState(TResultRow& Row)
{
    if (!Row.Computed.isEmpty() && !Row.Filed.isEmpty())
        Row.Verdict = Row.Computed != Row.Filed ? TVerdict::Mismatch : TVerdict::Match;
    else
        Row.Verdict = TVerdict::NotAvailable;
}

// The letter case hashes are shown and filed in.
enum class THashCase { Lower, Upper };

// The stored setting and the options dialog keep the case as an item index: 0 is lower case,
// any other upper case, so a value that names no item still means upper.
inline THashCase HashCaseFromIndex(int Index)
{
    return Index != 0 ? THashCase::Upper : THashCase::Lower;
}

inline QString HashCase(const QString& HashString, THashCase Case)
{
    return Case == THashCase::Upper ? HashString.toUpper() : HashString.toLower();
}
