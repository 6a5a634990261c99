// Writing the files window's list and hash files.
#include "FilesOutput.h"

#include "ChecksumListWriter.h"
#include "FileNames.h"
#include "FolderWalk.h"
#include "HashFiles.h"
#include "QelTextFile.h"
#include "SafeWrite.h"

#include <QDir>

namespace filesoutput {

QString DefaultListName(const std::vector<THashType>& Types)
{
    // Exactly one type gives that type's name in capitals with "SUMS" after it; an empty list or
    // several types give the generic name.
    if (Types.size() != 1) return QStringLiteral("CHECKSUMS");
    return GetHashNameFromHashType(Types.front()).toUpper() + QStringLiteral("SUMS");
}

bool NeedsTags(const TFileRows& Rows)
{
    // Rows without a computed hash are skipped, so an unreadable entry never counts as a second
    // type; the answer is true at the first computed row whose type differs from the computed row
    // before it.
    THashType seen = htUndefined;
    for (const TFileRow& row : Rows) {
        if (row.Computed.isEmpty()) continue;
        if (seen != htUndefined && row.Type != seen) return true;
        seen = row.Type;
    }
    return false;
}

QByteArray ListText(const TFileRows& Rows, const QString& ListFile, int& Left)
{
    // The list's own folder: ListFile is made absolute against the current folder, then "/.." and
    // cleanPath give its parent, which every name is written relative to.
    const QString folder =
        QDir::cleanPath(folderwalk::AbsolutePath(ListFile, folderwalk::CurrentFolder()) + QStringLiteral("/.."));
    // Decided once for the whole list, so either every line is tagged or none is.
    const bool tagged = NeedsTags(Rows);
    QByteArray list;
    Left = 0;
    for (const TFileRow& row : Rows) {
        if (row.Computed.isEmpty()) {
            ++Left;
            continue;
        }
        const QByteArray name = filenames::Encode(folderwalk::RelativePath(folder, row.Path));
        const QByteArray hash = row.Computed.toLower().toLatin1();
        if (tagged)
            checksumlist::AppendTaggedLine(list, row.Type, hash, name);
        else
            checksumlist::AppendGnuLine(list, hash, name);
    }
    return list;
}

// The list text is built in full before the replacement for ListFile is opened, and only Commit
// ends the write; ListText's count of rows left out is not needed here.
void SaveList(const TFileRows& Rows, const QString& ListFile)
{
    int left = 0;
    const QByteArray text = ListText(Rows, ListFile, left);
    safewrite::TReplacement out(ListFile);
    out.Write(text);
    out.Commit();
}

QString CompanionOf(const TFileRow& Row)
{
    return Row.Path + HashFileExtension(Row.Type);
}

std::vector<TWriteFailure> GenerateHashFiles(TFileRows& Rows, bool IncludeFileName, bool IgnoreBinaryMode)
{
    std::vector<TWriteFailure> failures;
    for (TFileRow& row : Rows) {
        // A row without a computed hash is passed over and is not reported as a failure.
        if (row.Computed.isEmpty()) continue;
        const QString target = CompanionOf(row);
        try {
            hashfile::WriteCompanion(target, row.Path, row.Computed, IncludeFileName, IgnoreBinaryMode);
        } catch (const EQelFileError& error) {
            failures.push_back({target, error.Reason()});
            // On a failed write the row keeps its filed hash, source and verdict, and the next row
            // is tried.
            continue;
        }
        // The companion now holds exactly the computed hash, so the row shows it as filed there
        // and as a match.
        row.Filed = row.Computed;
        row.FiledFrom = target;
        row.Verdict = TVerdict::Match;
    }
    return failures;
}

} // namespace filesoutput
