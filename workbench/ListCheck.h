// Checking the entries of a checksum list against the files they name.
#pragma once

#include "ChecksumList.h"
#include "HashComputer.h"

#include <QString>

#include <functional>

enum class TEntryVerdict { Ok, Failed, Missing, Unreadable, Cancelled };

struct TEntryResult {
    TEntryVerdict Verdict = TEntryVerdict::Missing;
    QString Path;     // the file the entry names
    QString Computed; // upper-case hex; empty unless the file was read to its end
    QString Reason;   // why it could not be read
};

struct TListSummary {
    int Ok = 0;
    int Failed = 0;
    int Missing = 0;
    int Unreadable = 0;
    int Malformed = 0;

    void Add(TEntryVerdict Verdict);
    int Verified() const { return Ok + Failed; }
    // "3 files OK, 1 FAILED, 2 missing, 1 unreadable, 1 line improperly formatted"; the counts
    // that are zero are left out, except the first.
    QString Text(bool CountMissing) const;
};

namespace checksumlist {

// The system's words for why Path cannot be read, as near as they can be found after the fact.
QString ReadFailureReason(const QString& Path);

// The bytes read so far and the file's size (-1 when it has none, a FIFO or device); false cancels.
using TEntryProgress = std::function<bool(qint64 Done, qint64 Total)>;

// Reads the file Entry names (relative to ListFile's folder) for the entry's type only and
// compares the result with the listed hash, letter case ignored.
TEntryResult CheckEntry(THashComputer& Computer, const QString& ListFile, const TListEntry& Entry,
                        const TEntryProgress& Progress = {});

} // namespace checksumlist
