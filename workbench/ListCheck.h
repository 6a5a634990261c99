// Checking the entries of a checksum list against the files they name.
#pragma once

#include "ChecksumList.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

enum class TEntryVerdict { Ok, Failed, Missing, Unreadable };

struct TEntryResult {
    TEntryVerdict Verdict = TEntryVerdict::Missing;
    QString Path;     // the file the entry names
    QString Computed; // upper-case hex; empty unless the file was read to its end
    QString Reason;   // why it could not be read
};

struct TListSummary {
    qint64 Ok = 0;
    qint64 Failed = 0;
    qint64 Missing = 0;
    qint64 Unreadable = 0;
    qint64 Malformed = 0;

    void Add(TEntryVerdict Verdict);
    qint64 Verified() const { return Ok + Failed; }
    // "3 files OK, 1 FAILED, 2 missing, 1 unreadable, 1 line improperly formatted"; the counts
    // that are zero are left out, except the first.
    QString Text(bool CountMissing) const;
};

namespace checksumlist {

// "OK", "FAILED", "MISSING" or "FAILED open or read", as the common tools print a verdict.
QString VerdictText(TEntryVerdict Verdict);

// The system's words for why Path cannot be read, as near as they can be found after the fact.
QString ReadFailureReason(const QString& Path);

// Where a list check stands: files finished of the entries read so far (the total grows while the
// list streams in), bytes read of the entries' files that were opened and are regular files.
struct TListProgress {
    std::size_t FilesDone = 0;
    std::size_t FilesTotal = 0;
    qint64 BytesDone = 0;
    qint64 BytesTotal = 0;
};

// Checks the entries of a list with the files spread over the cores: each file read once, on one
// worker, for its entry's type alone. Entries are taken from their source as the workers need them,
// at most Window ahead of the last one reported, so memory is a buffer per worker and the window,
// whatever the list's length.
class TListChecker {
public:
    // Each result, on the caller's thread, in list order (unless reported as finished).
    using TReport = std::function<void(std::size_t Index, const TEntryResult& Result)>;
    using TEntryReport = std::function<void(std::size_t Index, const TListEntry& Entry, const TEntryResult& Result)>;
    // Gives the next entry; false at the end. Called on the caller's thread.
    using TSource = std::function<bool(TListEntry& Entry)>;
    // On the caller's thread at least every ProgressIntervalMs; false cancels the check.
    using TProgress = std::function<bool(const TListProgress& Progress)>;

    static constexpr std::size_t BufferSize = 256 * 1024;
    static constexpr int ProgressIntervalMs = 100;
    static constexpr std::size_t Window = 4096;
    static constexpr std::size_t ClaimAtOnce = 8;

    // Workers: at most this many files at once (0 = one per core).
    explicit TListChecker(int Workers = 0);

    // Reports each result as soon as its file is done instead of in list order, and counts the
    // files done in the progress as the results reported; a cancel still reports every result
    // finished before it. For a view that shows every entry at once.
    void SetReportAsFinished(bool Value) { fReportAsFinished = Value; }

    // Checks every entry (names relative to ListFile's folder, see ResolveName) against the file it
    // names, letter case ignored. Returns false when Progress cancelled it; the results reported
    // until then stand, no others follow.
    bool Run(const QString& ListFile, const std::vector<TListEntry>& Entries, const TReport& Report,
             const TProgress& Progress = {});
    // The same for entries that stream from Source.
    bool Run(const QString& ListFile, const TSource& Source, const TEntryReport& Report,
             const TProgress& Progress = {});

private:
    int fWorkers;
    bool fReportAsFinished = false;
};

} // namespace checksumlist
