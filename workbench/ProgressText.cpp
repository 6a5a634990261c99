// The progress line's words and figures: megabytes, percentage, speed and time left.
#include "ProgressText.h"

#include <QLocale>

#include <algorithm>

namespace progress {

namespace {

// Decimal megabytes, with one digit after the point and the locale's separators: 1,073,741,824
// bytes gives "1,073.7" in an English locale.
QString Megabytes(double Bytes)
{
    return QLocale().toString(Bytes / 1e6, 'f', 1);
}

} // namespace

// The result is truncated, so 999 of 1000 gives 99. It is clamped, so Done beyond Total gives 100
// and a negative Done gives 0.
int Percent(qint64 Done, qint64 Total)
{
    if (Total <= 0) return 0;
    const double percent = double(Done) * 100.0 / double(Total);
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

// A Total of 0 still shows "of 0.0 MB" with 0%. The speed is Done * 1000 / ElapsedMs bytes per
// second: 512,000,000 bytes in 400 ms gives "1,280.0 MB/s".
QString Text(qint64 Done, qint64 Total, qint64 ElapsedMs)
{
    QString text = Total >= 0 ? QStringLiteral("%1 of %2 MB (%3%)")
                                    .arg(Megabytes(double(Done)), Megabytes(double(Total)))
                                    .arg(Percent(Done, Total))
                              : QStringLiteral("%1 MB").arg(Megabytes(double(Done)));
    if (ElapsedMs > 0) text += QStringLiteral(", %1 MB/s").arg(Megabytes(double(Done) * 1000.0 / double(ElapsedMs)));
    return text;
}

// File counts get the locale's separators too, as in "2,000".
QString ListText(std::size_t FilesDone, std::size_t FilesTotal, qint64 BytesDone, qint64 BytesTotal, qint64 ElapsedMs)
{
    const QLocale locale;
    return QStringLiteral("%1 of %2 files, %3")
        .arg(locale.toString(qulonglong(FilesDone)), locale.toString(qulonglong(FilesTotal)),
             Text(BytesDone, BytesTotal, ElapsedMs));
}

// The remaining bytes are scaled by the time per byte so far and rounded to whole seconds. With
// Done 100, Total 300 and 10,000 ms this is 200 * 10000 / 100 / 1000 = 20 s. The hour form drops
// the seconds.
QString TimeLeftText(qint64 Done, qint64 Total, qint64 ElapsedMs)
{
    if (ElapsedMs < 1000 || Done <= 0 || Total < Done) return {};
    const qint64 seconds = qint64(double(Total - Done) * double(ElapsedMs) / double(Done) / 1000.0 + 0.5);
    if (seconds >= 3600) return QStringLiteral(", %1 h %2 min left").arg(seconds / 3600).arg(seconds % 3600 / 60);
    if (seconds >= 60) return QStringLiteral(", %1 min %2 s left").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral(", %1 s left").arg(seconds);
}

} // namespace progress
