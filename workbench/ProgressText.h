// The one-line progress of a compute run, shared by the desktop program and the terminal.
#pragma once

#include <QString>

#include <cstddef>

namespace progress {

// Runs shorter than this show no progress at all, so small files do not flash a box.
constexpr qint64 ShowAfterMs = 500;

// "512.0 of 1,073.7 MB (47%), 1,234.5 MB/s" in decimal megabytes with the user's separators;
// without a known size (Total < 0) just the bytes and the speed. ElapsedMs 0 gives no speed.
QString Text(qint64 Done, qint64 Total, qint64 ElapsedMs);

// A list check's line: "12 of 2,000 files, " then Text of the bytes.
QString ListText(std::size_t FilesDone, std::size_t FilesTotal, qint64 BytesDone, qint64 BytesTotal, qint64 ElapsedMs);

// ", 3 min 20 s left" (", 12 s left", ", 2 h 5 min left") from the speed so far; empty until
// a second has passed or when nothing is known yet.
QString TimeLeftText(qint64 Done, qint64 Total, qint64 ElapsedMs);

// Whole per cent of Total done, 0 to 100 (0 when Total is not positive).
int Percent(qint64 Done, qint64 Total);

} // namespace progress
