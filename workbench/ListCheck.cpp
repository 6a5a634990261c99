#include "ListCheck.h"

#include "HashFiles.h"

#include <QFile>
#include <QFileInfo>

void TListSummary::Add(TEntryVerdict Verdict)
{
    switch (Verdict) {
    case TEntryVerdict::Ok: ++Ok; break;
    case TEntryVerdict::Failed: ++Failed; break;
    case TEntryVerdict::Missing: ++Missing; break;
    case TEntryVerdict::Unreadable: ++Unreadable; break;
    case TEntryVerdict::Cancelled: break;
    }
}

QString TListSummary::Text(bool CountMissing) const
{
    const auto plural = [](int n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    QStringList parts{plural(Ok, "file OK", "files OK")};
    if (Failed) parts << QStringLiteral("%1 FAILED").arg(Failed);
    if (Missing && CountMissing) parts << QStringLiteral("%1 missing").arg(Missing);
    if (Unreadable) parts << QStringLiteral("%1 unreadable").arg(Unreadable);
    if (Malformed) parts << plural(Malformed, "line improperly formatted", "lines improperly formatted");
    return parts.join(QStringLiteral(", "));
}

namespace checksumlist {

QString ReadFailureReason(const QString& Path)
{
    if (QFileInfo(Path).isDir()) return QStringLiteral("Is a directory");
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    char byte;
    if (file.read(&byte, 1) < 0) return file.errorString();
    return QStringLiteral("Read error");
}

TEntryResult CheckEntry(THashComputer& Computer, const QString& ListFile, const TListEntry& Entry,
                        const TEntryProgress& Progress)
{
    TEntryResult result;
    result.Path = ResolveName(ListFile, Entry.Name);
    if (!hashfile::FileExists(result.Path)) {
        result.Verdict = TEntryVerdict::Missing;
        return result;
    }
    const auto only = [&](THashType type) { return type == Entry.Type; };
    const QFileInfo info(result.Path);
    const qint64 total = info.isFile() ? info.size() : -1;
    THashComputer::TProgress progress;
    if (Progress) progress = [&](std::int64_t done) { return Progress(done, total); };
    Computer.InitSelected(only);
    const THashComputer::TOutcome outcome = Computer.ReadAndFinish(
        result.Path, only, [&](THashType, const QString& hex) { result.Computed = hex; }, progress);
    if (outcome == THashComputer::TOutcome::Cancelled) {
        result.Verdict = TEntryVerdict::Cancelled;
    } else if (outcome != THashComputer::TOutcome::Finished || result.Computed.isEmpty()) {
        result.Verdict = TEntryVerdict::Unreadable;
        result.Reason = ReadFailureReason(result.Path);
    } else {
        result.Verdict = result.Computed.compare(Entry.Hash, Qt::CaseInsensitive) == 0 ? TEntryVerdict::Ok
                                                                                       : TEntryVerdict::Failed;
    }
    return result;
}

} // namespace checksumlist
