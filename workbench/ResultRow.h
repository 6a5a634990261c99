// One result row of the Compute command, and the rules that fill its verdict.
#pragma once

#include <QString>

struct TResultRow {
    QString Caption;  // the type's name
    QString Computed; // sub-item 0
    QString Filed;    // sub-item 1, empty when there is no hash file
    QString Mismatch; // sub-item 2: "Yes", "No" or "N/A"
    int ImageIndex = 2;
    QString FiledFrom; // the hash file or checksum list the filed hash was read from
};

// Verdict images, in the order of the shared image list.
enum TVerdictImage { viMatch = 0, viMismatch = 1, viNotAvailable = 2 };

// "Yes" (the hashes differ) or "No" when both hashes are present, "N/A" otherwise.
inline void UpdateHashState(TResultRow& Row)
{
    if (!Row.Computed.isEmpty() && !Row.Filed.isEmpty()) {
        const bool differ = Row.Computed != Row.Filed;
        Row.Mismatch = differ ? QStringLiteral("Yes") : QStringLiteral("No");
        Row.ImageIndex = differ ? viMismatch : viMatch;
    } else {
        Row.Mismatch = QStringLiteral("N/A");
        Row.ImageIndex = viNotAvailable;
    }
}

// The configured hash case: index 0 is lower case, any other upper case.
inline QString HashCase(const QString& HashString, int HashCaseIndex)
{
    return HashCaseIndex != 0 ? HashString.toUpper() : HashString.toLower();
}
