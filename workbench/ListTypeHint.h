// The sign that the length rule read a list as the wrong type: a list of untagged lines whose name
// names no type is read by its hashes' length (128 digits as SHA512), and another tool's list of
// that length (b2sum's, under a name we cannot tell) then fails line by line. When every such line
// failed and the list's name or a list beside it suggests another type of that length, the check
// says what it took the hashes for.
#pragma once

#include "ListCheck.h"

#include <QString>

#include <vector>

namespace checksumlist {

class TLengthGuessWatch {
public:
    // Each checked entry of the list with its verdict.
    void Add(const TListEntry& Entry, TEntryVerdict Verdict);
    // What follows the list's summary: "; hashes of 128 digits were taken as SHA512; if this list
    // was written by another tool, pass --types", one clause per length taken; empty unless every entry whose file was
    // read failed, each was typed by its length, and ListFile's name or a list in its folder names another type of a
    // length taken.
    QString Hint(const QString& ListFile) const;

private:
    bool fOnlyGuessedFailures = true;
    bool fAnyFailed = false;
    std::vector<THashType> fGuessed; // the types the lengths gave, in the order met
};

// The known types ListFile's name suggests beyond the name rules: any word of it that is a type's
// name or tag ("archive-b2.txt", "blake2b hashes.txt"), with "sum"/"sums" after it or not.
std::vector<THashType> TypesSuggestedByName(const QString& ListFile);

} // namespace checksumlist
