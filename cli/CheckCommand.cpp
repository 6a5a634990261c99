// tessaly-cli check: reading each list in streaming and printing a line per entry and a summary per list.
#include "CheckCommand.h"

#include "HashFiles.h"
#include "ListCheck.h"
#include "ListTypeHint.h"
#include "PrintableText.h"
#include "QelTextFile.h"
#include "ResultTable.h"
#include "SignatureOutput.h"
#include "TerminalUi.h"
#include "Workbench.h"

#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace {

// What a list's signature makes of its entries: nothing known, shown authentic, or shown changed.
enum class TAuthenticity { Unknown, Authentic, NotAuthentic };

// A verification that reports NotAuthentic maps to NotAuthentic whatever Authentic() says, because
// that test comes first. Otherwise Authentic() picks between Authentic and Unknown.
TAuthenticity AuthenticityOf(const signing::TVerification& Verification)
{
    if (Verification.NotAuthentic()) return TAuthenticity::NotAuthentic;
    return Verification.Authentic() ? TAuthenticity::Authentic : TAuthenticity::Unknown;
}

// "OK", or "OK (list not authentic)" when the list's signature is BAD: no entry of a changed list
// reads as plainly OK.
QString VerdictText(TEntryVerdict Verdict, TAuthenticity Authenticity)
{
    // Only NotAuthentic adds the suffix. Unknown and Authentic leave checksumlist's verdict text
    // as it is, so an unsigned list prints the same verdicts as a list with a good signature.
    QString text = checksumlist::VerdictText(Verdict);
    if (Authenticity == TAuthenticity::NotAuthentic) text += QStringLiteral(" (list not authentic)");
    return text;
}

// Builds "NAME: VERDICT", then " (REASON)" only when there is a reason, and ends with a newline.
// The name goes through PrintableText, so one entry can never spread over several output lines.
QString GnuLine(const TListEntry& Entry, const TEntryResult& Result, TAuthenticity Authenticity)
{
    QString line = PrintableText(Entry.Name) + QStringLiteral(": ") + VerdictText(Result.Verdict, Authenticity);
    if (!Result.Reason.isEmpty()) line += QStringLiteral(" (%1)").arg(Result.Reason);
    return line + QLatin1Char('\n');
}

// Always four tab-separated columns: name, hash type name, verdict and reason. An empty reason
// still leaves its column, so the line ends in a tab before the newline and every line splits into
// the same number of fields.
QString TsvLine(const TListEntry& Entry, const TEntryResult& Result, TAuthenticity Authenticity)
{
    return QStringList{PrintableText(Entry.Name), GetHashNameFromHashType(Entry.Type),
                       VerdictText(Result.Verdict, Authenticity), PrintableText(Result.Reason)}
               .join(QLatin1Char('\t')) +
           QLatin1Char('\n');
}

// Keeps the raw entry name and the bare verdict, without the "(list not authentic)" suffix.
// Authenticity goes in its own "authentic" key, which is present only when the signature settled
// it either way.
QJsonObject JsonEntry(const QString& List, const TListEntry& Entry, const TEntryResult& Result,
                      TAuthenticity Authenticity)
{
    QJsonObject entry{{QStringLiteral("list"), List},
                      {QStringLiteral("name"), Entry.Name},
                      {QStringLiteral("type"), GetHashNameFromHashType(Entry.Type)},
                      {QStringLiteral("listed"), Entry.Hash},
                      {QStringLiteral("computed"), Result.Computed},
                      {QStringLiteral("verdict"), checksumlist::VerdictText(Result.Verdict)},
                      {QStringLiteral("reason"), Result.Reason}};
    if (Authenticity != TAuthenticity::Unknown)
        entry.insert(QStringLiteral("authentic"), Authenticity == TAuthenticity::Authentic);
    return entry;
}

} // namespace

// The returned status is the worst code seen over all lists. A signing setup that cannot be built
// ends the run with 2 before any list is opened.
int RunCheck(const TCheckOptions& Command, TRegistryStores& Stores)
{
    signing::TSigningSetup signingSetup;
    QString setupError;
    if (!MakeSigningSetup(Command.Signing, Stores, signingSetup, setupError)) {
        SayOnStderr(setupError);
        return 2;
    }
    TTerminalUi::CancelOnInterrupt();
    TTerminalUi ui;
    checksumlist::TListChecker checker;
    QJsonArray json;
    int status = 0;
    // Keeps the maximum, so a later 1 never lowers an earlier 2: worsen(2) then worsen(1) leaves
    // status at 2.
    const auto worsen = [&](int code) { status = std::max(status, code); };
    // Progress callback for a stream read straight from a file. It reports no figures, and its
    // return value is what ShowListProgress returns.
    const auto goOn = [&ui] { return ui.ShowListProgress({}); };

    // Lists are handled in the order given. A cancellation breaks out of this loop, but the JSON
    // gathered so far is still printed after it.
    for (const QString& listFile : Command.Lists) {
        const bool standardInput = checksumlist::IsStandardInput(listFile);
        // Standard input skips the existence test; every other path must exist before its
        // signature is looked at.
        if (!standardInput && !hashfile::FileExists(listFile)) {
            SayOnStderr(TWorkbench::CannotOpenMessage(listFile));
            worsen(2);
            continue;
        }
        // A signed list is checked from the bytes its signature was checked against, and only its
        // signed part; a list with no signature streams as it is read.
        signing::TSignedList signedList = signing::VerifyList(listFile, Command.Signing.Signature, signingSetup);
        const signing::TVerification& signature = signedList.Verification;
        const TAuthenticity authenticity = AuthenticityOf(signature);
        // When the signature is shown, a JSON run also gets a separate object for it, placed
        // before that list's entry objects.
        if (ShowsSignature(signature, Command.Signing.Require)) {
            SaySignature(listFile, signature);
            if (Command.Format == TOutputFormat::Json)
                json.append(QJsonObject{{QStringLiteral("list"), listFile},
                                        {QStringLiteral("signature"), signing::VerificationJson(signature)}});
        }
        // Lines slipped in beside the signed part are never checked, and are never harmless.
        if (signature.NotAuthentic() || signature.UnsignedLines > 0 || (Command.Signing.Require && !signature.Passes()))
            worsen(1);
        // Held in an optional so that either constructor can run inside the try block and a throw
        // leaves nothing half-built.
        std::optional<checksumlist::TListStream> list;
        try {
            // When verification kept the signed bytes, they are moved into the stream, so entries
            // come from exactly what was verified rather than from a second read of the file.
            if (signedList.Lines)
                list.emplace(std::move(*signedList.Lines), listFile, Command.ForcedType);
            else
                list.emplace(listFile, Command.ForcedType, goOn);
        } catch (const EQelFileError& error) {
            SayOnStderr(TWorkbench::CannotReadMessage(listFile, error.Reason()));
            worsen(2);
            continue;
        }

        // The summary and the length-guess watch see every verdict, including those that --quiet
        // or --ignore-missing keep off the output, because both Add calls come before the early
        // returns.
        TListSummary summary;
        checksumlist::TLengthGuessWatch guesses;
        const bool finished = checker.Run(
            listFile, [&](TListEntry& entry) { return list->Next(entry); },
            [&](std::size_t, const TListEntry& entry, const TEntryResult& result) {
                summary.Add(result.Verdict);
                guesses.Add(entry, result.Verdict);
                if (result.Verdict == TEntryVerdict::Missing && Command.IgnoreMissing) return;
                if (result.Verdict == TEntryVerdict::Ok && Command.Quiet) return;
                // Ends any progress line before an entry is printed, so the two never share a
                // terminal line.
                ui.EndProgress();
                if (Command.Format == TOutputFormat::Json)
                    json.append(JsonEntry(listFile, entry, result, authenticity));
                else
                    PrintText(stdout, Command.Format == TOutputFormat::Tsv ? TsvLine(entry, result, authenticity)
                                                                           : GnuLine(entry, result, authenticity));
            },
            [&](const checksumlist::TListProgress& progress) { return ui.ShowListProgress(progress); });
        ui.EndProgress();
        // The malformed count is known only once the stream has been read to its end, so it is
        // copied after Run.
        summary.Malformed = list->Malformed();
        // A cancelled list stops the whole run with status 2. Later lists are not opened, and the
        // message carries the partial summary.
        if (!finished || list->Cancelled()) {
            SayOnStderr(QStringLiteral("tessaly-cli: %1: cancelled after %2")
                            .arg(listFile, summary.Text(!Command.IgnoreMissing)));
            worsen(2);
            break;
        }
        // Counts only entries that were checked. Malformed lines and lines of an unsupported type
        // are not included, so a list of only such lines gives 0 here.
        const qint64 entries = summary.Ok + summary.Failed + summary.Missing + summary.Unreadable;
        // One message per unsupported type, giving how many lines went unchecked: 1 reads "1
        // line", 3 reads "3 lines".
        for (const TUnsupportedLines& lines : list->Unsupported())
            SayOnStderr(QStringLiteral("%1: %2 is not a hash type Tessaly knows; %3 %4 not checked")
                            .arg(listFile, lines.Type)
                            .arg(lines.Lines)
                            .arg(QLatin1String(lines.Lines == 1 ? "line" : "lines")));
        if (!list->Unsupported().empty()) worsen(2);
        // A read error before anything at all was parsed is reported as an unreadable list. The
        // list gets no summary and moves on with status 2.
        if (!list->Error().isEmpty() && entries == 0 && list->Malformed() == 0 && list->Unsupported().empty()) {
            SayOnStderr(TWorkbench::CannotReadMessage(listFile, list->Error()));
            worsen(2);
            continue;
        }
        // A read error after some entries were parsed keeps their verdicts but still makes the run
        // fail with 2.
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
        // Reached with no entries only when some lines were of an unsupported type; that was
        // already reported and scored 2.
        if (entries == 0) continue;

        // An unreadable entry, a missing one that is not ignored, or a Verified() count of zero
        // makes the list an error, scored 2 below.
        const bool error = summary.Unreadable || (summary.Missing && !Command.IgnoreMissing) || summary.Verified() == 0;
        const QString notAuthentic =
            authenticity == TAuthenticity::NotAuthentic
                ? QStringLiteral("; list not authentic: its signature is BAD, so no entry proves the download")
                : QString();
        // With --quiet the summary is left out only when the list has no error, failure, malformed
        // line or BAD signature.
        if (error || summary.Failed || summary.Malformed || !Command.Quiet || !notAuthentic.isEmpty())
            SayOnStderr(QStringLiteral("%1: %2%3%4")
                            .arg(listFile, summary.Text(!Command.IgnoreMissing), notAuthentic, guesses.Hint(listFile)));
        // A mismatch alone scores 1; for example 3 OK and 1 failed gives 1. Errors, and malformed
        // lines under --strict, raise that to 2.
        if (summary.Failed) worsen(1);
        if (error || (Command.Strict && summary.Malformed)) worsen(2);
    }
    // Every list's signature and entry objects come out together, as one array written after the
    // last list.
    if (Command.Format == TOutputFormat::Json) PrintText(stdout, TerminalSafeJson(json));
    return status;
}
