// The one rule for a filed hash: named list, companion, lists beside the file.
#include "FiledHash.h"

#include "HashFiles.h"
#include "QelTextFile.h"
#include "Workbench.h"

namespace filedhash {

QString ReadHashFile(const QString& FileName, THashCase Case)
{
    if (!hashfile::FileExists(FileName)) return {};
    const THashType type = GetHashTypeFromFileName(FileName);
    return ::HashCase(hashfile::HashFromText(hashfile::LoadJoinedText(FileName),
                                             type == htUndefined ? 0 : GetHashLengthFromHashType(type)),
                      Case);
}

TFiledHash Find(THashType Type, const QString& HashFile, checksumlist::TListLookup& Lists, const QString& NamedList,
                THashCase Case, QStringList& ReadErrors)
{
    TFiledHash filed;
    const auto listed = Lists.FindAll(Type);
    for (const auto& [list, reason] : Lists.Unreadable())
        if (const QString message = TWorkbench::CannotReadMessage(list, reason); !ReadErrors.contains(message))
            ReadErrors << message;
    // The first list's entry; one that disagrees with it is shown beside it and makes a mismatch.
    const auto fileFromLists = [&] {
        filed.Hash = ::HashCase(listed.front().second.Hash, Case);
        filed.From = listed.front().first;
        for (const auto& [list, entry] : listed)
            if (!filed.ListsDisagree && ::HashCase(entry.Hash, Case) != filed.Hash) {
                filed.ListsDisagree = true;
                filed.From += QStringLiteral(", ") + list;
            }
    };
    if (!listed.empty() && !NamedList.isEmpty() && listed.front().first == hashfile::AbsolutePath(NamedList)) {
        // The list the user opened the file from goes before its companions.
        fileFromLists();
    } else if (hashfile::FileExists(HashFile)) {
        try {
            filed.Hash = ReadHashFile(HashFile, Case);
            if (!filed.Hash.isEmpty()) filed.From = HashFile;
        } catch (const EQelFileError& error) {
            const QString message = TWorkbench::CannotReadMessage(HashFile, error.Reason());
            if (!ReadErrors.contains(message)) ReadErrors << message;
        }
    } else if (!listed.empty()) {
        // No companion of this type: a checksum list beside the file may name it.
        fileFromLists();
    }
    return filed;
}

void Apply(const TFiledHash& Filed, TResultRow& Row)
{
    Row.Filed = Filed.Hash;
    Row.FiledFrom = Filed.From;
    ::UpdateHashState(Row);
    if (Filed.ListsDisagree) Row.Verdict = TVerdict::Mismatch;
}

} // namespace filedhash
