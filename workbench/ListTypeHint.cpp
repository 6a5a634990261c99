// Telling a list read by its hashes' length from another tool's list of the same length.
#include "ListTypeHint.h"

#include "HashFiles.h"

#include <QRegularExpression>

#include <algorithm>

namespace checksumlist {

namespace {

bool Contains(const std::vector<THashType>& Types, THashType Type)
{
    return std::find(Types.begin(), Types.end(), Type) != Types.end();
}

// The types the lists beside ListFile are named for ("B2SUMS", "x.blake3", ...).
std::vector<THashType> TypesOfNeighbourLists(const QString& ListFile)
{
    std::vector<THashType> types;
    if (IsStandardInput(ListFile)) return types;
    const QString own = hashfile::NameOf(ListFile);
    const hashfile::TFolderNames names(hashfile::FolderOf(ListFile));
    for (const QString& name : names.Select([&own](const QString& Name) { return Name != own; }))
        if (const THashType type = TypeFromListName(name); type != htUndefined && !Contains(types, type))
            types.push_back(type);
    return types;
}

} // namespace

void TLengthGuessWatch::Add(const TListEntry& Entry, TEntryVerdict Verdict)
{
    // Missing and unreadable files tell nothing about the type.
    if (Verdict != TEntryVerdict::Ok && Verdict != TEntryVerdict::Failed) return;
    if (!Entry.Guessed || Verdict == TEntryVerdict::Ok) {
        fOnlyGuessedFailures = false;
        return;
    }
    fAnyFailed = true;
    if (!Contains(fGuessed, Entry.Type)) fGuessed.push_back(Entry.Type);
}

QString TLengthGuessWatch::Hint(const QString& ListFile) const
{
    if (!fOnlyGuessedFailures || !fAnyFailed) return {};
    std::vector<THashType> suggested = TypesSuggestedByName(ListFile);
    for (const THashType type : TypesOfNeighbourLists(ListFile))
        if (!Contains(suggested, type)) suggested.push_back(type);
    QStringList clauses;
    for (const THashType guessed : fGuessed) {
        const int length = GetHashLengthFromHashType(guessed);
        const bool other = std::any_of(suggested.begin(), suggested.end(), [&](THashType type) {
            return type != guessed && GetHashLengthFromHashType(type) == length;
        });
        if (other)
            clauses << QStringLiteral("hashes of %1 digits were taken as %2")
                           .arg(length)
                           .arg(GetHashNameFromHashType(guessed));
    }
    if (clauses.isEmpty()) return {};
    return QStringLiteral("; ") + clauses.join(QStringLiteral(", ")) +
           QStringLiteral("; if this list was written by another tool, pass --types");
}

std::vector<THashType> TypesSuggestedByName(const QString& ListFile)
{
    std::vector<THashType> types;
    const auto take = [&types](const QString& word) {
        for (const char* suffix : {"", "s", "sum", "sums"}) {
            if (!word.endsWith(QLatin1String(suffix))) continue;
            const THashType type = TypeFromTag(word.chopped(qsizetype(qstrlen(suffix))));
            if (type != htUndefined && !Contains(types, type)) types.push_back(type);
        }
    };
    const QString name = hashfile::NameOf(ListFile).toLower();
    // Words end at anything but a letter, a digit, "-" and "_"; a type's name may hold "-" or "_"
    // ("sha3-256"), so each word is also taken apart there, its pieces alone and in neighbouring
    // pairs.
    for (const QString& word : name.split(QRegularExpression(QStringLiteral("[^a-z0-9_-]+")), Qt::SkipEmptyParts)) {
        take(word);
        const QStringList pieces = word.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            take(pieces[i]);
            if (i + 1 < pieces.size()) take(pieces[i] + u'-' + pieces[i + 1]);
        }
    }
    return types;
}

} // namespace checksumlist
