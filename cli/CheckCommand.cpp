// tessaly-cli check: reading each list in streaming and printing a line per entry and a summary per list.
#include "CheckCommand.h"

#include "HashFiles.h"
#include "ListCheck.h"
#include "ListTypeHint.h"
#include "PrintableText.h"
#include "QelTextFile.h"
#include "ResultTable.h"
#include "TerminalUi.h"
#include "Workbench.h"

#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace {

QString GnuLine(const TListEntry& Entry, const TEntryResult& Result)
{
    QString line = PrintableText(Entry.Name) + QStringLiteral(": ") + checksumlist::VerdictText(Result.Verdict);
    if (!Result.Reason.isEmpty()) line += QStringLiteral(" (%1)").arg(Result.Reason);
    return line + QLatin1Char('\n');
}

QString TsvLine(const TListEntry& Entry, const TEntryResult& Result)
{
    return QStringList{PrintableText(Entry.Name), GetHashNameFromHashType(Entry.Type),
                       checksumlist::VerdictText(Result.Verdict), PrintableText(Result.Reason)}
               .join(QLatin1Char('\t')) +
           QLatin1Char('\n');
}

QJsonObject JsonEntry(const QString& List, const TListEntry& Entry, const TEntryResult& Result)
{
    return QJsonObject{{QStringLiteral("list"), List},
                       {QStringLiteral("name"), Entry.Name},
                       {QStringLiteral("type"), GetHashNameFromHashType(Entry.Type)},
                       {QStringLiteral("listed"), Entry.Hash},
                       {QStringLiteral("computed"), Result.Computed},
                       {QStringLiteral("verdict"), checksumlist::VerdictText(Result.Verdict)},
                       {QStringLiteral("reason"), Result.Reason}};
}

} // namespace

int RunCheck(const TCheckOptions& Command)
{
    TTerminalUi::CancelOnInterrupt();
    TTerminalUi ui;
    checksumlist::TListChecker checker;
    QJsonArray json;
    int status = 0;
    const auto worsen = [&](int code) { status = std::max(status, code); };
    const auto goOn = [&ui] { return ui.ShowListProgress({}); };

    for (const QString& listFile : Command.Lists) {
        const bool standardInput = checksumlist::IsStandardInput(listFile);
        if (!standardInput && !hashfile::FileExists(listFile)) {
            SayOnStderr(TWorkbench::CannotOpenMessage(listFile));
            worsen(2);
            continue;
        }
        std::optional<checksumlist::TListStream> list;
        try {
            list.emplace(listFile, Command.ForcedType, goOn);
        } catch (const EQelFileError& error) {
            SayOnStderr(TWorkbench::CannotReadMessage(listFile, error.Reason()));
            worsen(2);
            continue;
        }

        TListSummary summary;
        checksumlist::TLengthGuessWatch guesses;
        const bool finished = checker.Run(
            listFile, [&](TListEntry& entry) { return list->Next(entry); },
            [&](std::size_t, const TListEntry& entry, const TEntryResult& result) {
                summary.Add(result.Verdict);
                guesses.Add(entry, result.Verdict);
                if (result.Verdict == TEntryVerdict::Missing && Command.IgnoreMissing) return;
                if (result.Verdict == TEntryVerdict::Ok && Command.Quiet) return;
                ui.EndProgress();
                if (Command.Format == TOutputFormat::Json)
                    json.append(JsonEntry(listFile, entry, result));
                else
                    PrintText(stdout,
                              Command.Format == TOutputFormat::Tsv ? TsvLine(entry, result) : GnuLine(entry, result));
            },
            [&](const checksumlist::TListProgress& progress) { return ui.ShowListProgress(progress); });
        ui.EndProgress();
        summary.Malformed = list->Malformed();
        if (!finished || list->Cancelled()) {
            SayOnStderr(QStringLiteral("tessaly-cli: %1: cancelled after %2")
                            .arg(listFile, summary.Text(!Command.IgnoreMissing)));
            worsen(2);
            break;
        }
        const qint64 entries = summary.Ok + summary.Failed + summary.Missing + summary.Unreadable;
        for (const TUnsupportedLines& lines : list->Unsupported())
            SayOnStderr(QStringLiteral("%1: %2 is not a hash type Tessaly knows; %3 %4 not checked")
                            .arg(listFile, lines.Type)
                            .arg(lines.Lines)
                            .arg(QLatin1String(lines.Lines == 1 ? "line" : "lines")));
        if (!list->Unsupported().empty()) worsen(2);
        if (!list->Error().isEmpty() && entries == 0 && list->Malformed() == 0 && list->Unsupported().empty()) {
            SayOnStderr(TWorkbench::CannotReadMessage(listFile, list->Error()));
            worsen(2);
            continue;
        }
        if (!list->Error().isEmpty()) {
            // A list read part way is never reported as if it were whole.
            SayOnStderr(QStringLiteral("tessaly-cli: %1: %2; the rest of the list was not checked")
                            .arg(listFile, list->Error()));
            worsen(2);
        } else if (entries == 0 && list->Unsupported().empty()) {
            SayOnStderr(QStringLiteral("tessaly-cli: %1: no properly formatted checksum lines found").arg(listFile));
            worsen(2);
            continue;
        }
        if (entries == 0) continue;

        const bool error = summary.Unreadable || (summary.Missing && !Command.IgnoreMissing) || summary.Verified() == 0;
        if (error || summary.Failed || summary.Malformed || !Command.Quiet)
            SayOnStderr(
                QStringLiteral("%1: %2%3").arg(listFile, summary.Text(!Command.IgnoreMissing), guesses.Hint(listFile)));
        if (summary.Failed) worsen(1);
        if (error || (Command.Strict && summary.Malformed)) worsen(2);
    }
    if (Command.Format == TOutputFormat::Json) PrintText(stdout, TerminalSafeJson(json));
    return status;
}
