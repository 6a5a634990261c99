// tessaly-cli: the workbench in a terminal.
#include "CheckCommand.h"
#include "CliOptions.h"
#include "SumsCommand.h"
#include "FileNames.h"
#include "HashFiles.h"
#include "Manifest.h"
#include "PrintableText.h"
#include "QelTextFile.h"
#include "QelRegistryEnhanced.h"
#include "RegistryStore.h"
#include "ResultTable.h"
#include "SignatureOutput.h"
#include "StoredSettings.h"
#include "TerminalUi.h"
#include "Workbench.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <clocale>
#include <optional>
#include <variant>
#include <vector>

namespace {

// The stored settings with this run's command-line overrides on top.
class TRunSettings : public IWorkbenchSettings {
public:
    TRunSettings(const IWorkbenchSettings& Stored, const TWorkbenchOptions& Command)
        : fStored(Stored)
        , fCommand(Command)
    {
    }

    std::optional<bool> HashTypeChecked(const QString& Name) const override
    {
        if (!fCommand.Types) return fStored.HashTypeChecked(Name);
        const THashType type = GetHashTypeFromHashName(Name);
        if (type == htUndefined) return std::nullopt;
        return fCommand.Types->test(type);
    }
    THashCase HashCase() const override { return fCommand.Case.value_or(fStored.HashCase()); }
    int FileSizeWarningThreshold() const override { return fStored.FileSizeWarningThreshold(); }
    bool IncludeFileNameInHashFile() const override { return fStored.IncludeFileNameInHashFile(); }
    bool IgnoreBinaryModeInHashFile() const override { return fStored.IgnoreBinaryModeInHashFile(); }
    bool RememberLastOpenedFile() const override { return false; }
    QString LastOpenedFile() const override { return {}; }

private:
    const IWorkbenchSettings& fStored;
    const TWorkbenchOptions& fCommand;
};

// One file of a compute, generate or verify.
struct TFileJob {
    enum TKind { Compute, Generate, Verify } Kind;
    QString Path;
    std::optional<QString> Name;     // verify: the manifest entry to check
    std::optional<QString> FromHash; // generate: the hash to file instead of the computed one
};

template <class... Ts> struct TOverloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> TOverloaded(Ts...) -> TOverloaded<Ts...>;

// "tessaly-cli (Tessaly) 1.0.0", the copyright and the licence, one per line.
QString VersionText()
{
    return QStringLiteral("tessaly-cli (" TESSALY_FILE_DESCRIPTION ") " TESSALY_PROGRAM_VERSION
                          "\n" TESSALY_LEGAL_COPYRIGHT " " TESSALY_COMPANY_NAME "\n" TESSALY_LICENSE "\n");
}

int Fail(const QString& message)
{
    SayOnStderr(message);
    return 2;
}

// One line saying why a command that was asked to verify or write ended with nothing done.
QString NothingDoneText(const TFileJob& command, const TTerminalUi& ui)
{
    const auto& [why, subject] = *ui.Unverified;
    const QString what = command.Kind == TFileJob::Generate ? QStringLiteral("no hash file was written")
                                                            : QStringLiteral("no file was verified");
    QString reason;
    switch (why) {
    case TNothingDone::NoManifestChoice:
        reason = ui.LastOffered.isEmpty()
                     ? QStringLiteral("\"%1\" lists no file").arg(subject)
                     : QStringLiteral("name one of the files that \"%1\" lists: tessaly-cli verify \"%1\" NAME")
                           .arg(subject);
        break;
    case TNothingDone::NoDataFileChoice:
        reason = QStringLiteral("several data files fit \"%1\" (%2); pass the data file's name instead")
                     .arg(subject, ui.LastOffered.join(QStringLiteral(", ")));
        break;
    case TNothingDone::DataFileNotFound:
        reason =
            QStringLiteral("the data file of \"%1\" was not found; pass the data file's name instead").arg(subject);
        break;
    case TNothingDone::SizeDeclined:
        reason = QStringLiteral("computing \"%1\" was declined at the size question").arg(subject);
        break;
    case TNothingDone::Cancelled:
        reason = QStringLiteral("computing \"%1\" was cancelled").arg(subject);
        break;
    }
    return QStringLiteral("tessaly-cli: %1: %2").arg(what, reason);
}

// Verify without a name: the names the chooser would offer, sorted as it shows them; nothing was
// verified, so the run still fails and says what to pass.
int ListManifest(const TFileJob& command)
{
    QStringList names;
    try {
        names = manifest::ListedNames(manifest::LoadLines(command.Path));
    } catch (const EQelFileError& error) {
        return Fail(TWorkbench::CannotReadMessage(command.Path, error.Reason()));
    }
    names.sort(Qt::CaseInsensitive);
    PrintText(stdout, names.isEmpty() ? QString() : names.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    TTerminalUi ui;
    ui.NothingDone(TNothingDone::NoManifestChoice, command.Path);
    ui.LastOffered = names;
    return Fail(NothingDoneText(command, ui));
}

// Runs the command on command.Path; the result rows go to Rows (left empty, as no result at all,
// when the command ended before a compute), errors to stderr.
int RunFile(const TFileJob& command, const TWorkbenchOptions& options, const TStoredSettings& stored,
            std::optional<std::vector<TResultRow>>& Rows,
            const std::shared_ptr<checksumlist::TSharedLookups>& shared = {})
{
    const TRunSettings settings(stored, options);
    TTerminalUi ui;
    TResultModel results;
    TWorkbench bench(settings, ui, results);
    bench.ShareLookups(shared);

    if (!hashfile::FileExists(command.Path)) return Fail(TWorkbench::CannotOpenMessage(command.Path));
    TTerminalUi::CancelOnInterrupt();

    switch (command.Kind) {
    case TFileJob::Verify:
        if (!command.Name) return ListManifest(command);
        ui.PresetChoice = command.Name;
        bench.ProcessVMwareManifestFile(command.Path);
        if (ui.Unverified && ui.Unverified->first == TNothingDone::NoManifestChoice)
            return Fail(QStringLiteral("tessaly-cli: \"%1\" is not listed in %2").arg(*command.Name, command.Path));
        break;
    case TFileJob::Compute:
    case TFileJob::Generate:
        bench.ResolveCommandLine({command.Path});
        if (command.Kind == TFileJob::Generate && !ui.ErrorShown && !ui.Unverified) {
            // A hash file given as PATH files its own type only, as it was computed.
            if (command.FromHash) ui.Clipboard = command.FromHash;
            bench.GenerateSelected(command.FromHash ? hsClipboard : hsApplication, bench.ResolvedHashType());
        }
        break;
    }

    Rows = results.Rows();
    if (ui.Unverified) SayOnStderr(NothingDoneText(command, ui));
    if (ui.ErrorShown || ui.Unverified) return 2;
    const auto mismatch = [](const TResultRow& r) { return r.Verdict == TVerdict::Mismatch; };
    return std::any_of(Rows->begin(), Rows->end(), mismatch) ? 1 : 0;
}

// A compute's check of the signature beside a file (FILE.sig, ...): its line on standard error, its
// verdict for the JSON; nothing when there is none. A BAD one makes the status 1.
struct TFileSignature {
    std::optional<QJsonObject> Json;
    int Status = 0;
};
TFileSignature CheckFileSignature(const TFileJob& job, const signing::TSigningSetup* setup)
{
    if (!setup || job.Kind != TFileJob::Compute || !hashfile::IsRegularFile(job.Path)) return {};
    const signing::TVerification verification = signing::VerifyDataFile(job.Path, {}, *setup);
    if (!ShowsSignature(verification, false)) return {};
    SaySignature(job.Path, verification);
    return {signing::VerificationJson(verification), verification.NotAuthentic() ? 1 : 0};
}

int Run(const std::vector<TFileJob>& jobs, const TWorkbenchOptions& options, TRegistryStores& stores,
        const TSignatureOptions* signing = nullptr)
{
    // The settings are read once for all the files.
    TQelRegistryEnhanced store(stores);
    TStoredSettings::OpenProgramKey(store);
    const TStoredSettings stored(store);
    std::optional<signing::TSigningSetup> signingSetup;
    if (signing) {
        QString error;
        if (!MakeSigningSetup(*signing, stores, signingSetup.emplace(), error)) return Fail(error);
    }
    const signing::TSigningSetup* setup = signingSetup ? &*signingSetup : nullptr;
    if (jobs.size() == 1) {
        std::optional<std::vector<TResultRow>> rows;
        int code = RunFile(jobs.front(), options, stored, rows);
        const TFileSignature signature = CheckFileSignature(jobs.front(), setup);
        code = std::max(code, signature.Status);
        if (rows && signature.Json && options.Format == TOutputFormat::Json) {
            // The file's signature follows its rows, as an element of its own.
            QJsonArray array = RowsJson(*rows);
            array.append(QJsonObject{{QStringLiteral("file"), jobs.front().Path},
                                     {QStringLiteral("signature"), *signature.Json}});
            PrintText(stdout, TerminalSafeJson(array));
        } else if (rows) {
            PrintText(stdout, FormatRows(*rows, options.Format));
        }
        return code;
    }
    // Several files: one block per file in the table, the file's name first on each tsv line, and
    // an object per file in json; the exit status is the worst of the files'.
    int worst = 0;
    QJsonArray files;
    // A compute writes nothing, so one listing of a folder and one read of each of its checksum
    // lists serve all its files: not one per file.
    // Only a compute runs several files.
    const auto shared = std::make_shared<checksumlist::TSharedLookups>();
    QStringList paths;
    for (const TFileJob& job : jobs)
        paths << job.Path;
    shared->Want(paths); // each list keeps the entries of all of them in one read
    for (const TFileJob& job : jobs) {
        const QString& path = job.Path;
        std::optional<std::vector<TResultRow>> result;
        worst = std::max(worst, RunFile(job, options, stored, result, shared));
        const TFileSignature signature = CheckFileSignature(job, setup);
        worst = std::max(worst, signature.Status);
        if (!result) continue; // said on stderr why there is no result
        const std::vector<TResultRow>& rows = *result;
        switch (options.Format) {
        case TOutputFormat::Json: {
            QJsonObject file{{QStringLiteral("file"), path}, {QStringLiteral("rows"), RowsJson(rows)}};
            if (signature.Json) file.insert(QStringLiteral("signature"), *signature.Json);
            files.append(file);
            break;
        }
        case TOutputFormat::Tsv:
            for (const QString& line : FormatRows(rows, options.Format).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                PrintText(stdout, PrintableText(path) + QLatin1Char('\t') + line + QLatin1Char('\n'));
            break;
        default:
            PrintText(stdout, PrintableText(path) + QStringLiteral(":\n") + FormatRows(rows, options.Format) +
                                  QLatin1Char('\n'));
            break;
        }
    }
    if (options.Format == TOutputFormat::Json) PrintText(stdout, TerminalSafeJson(files));
    return worst;
}

} // namespace

int main(int argc, char** argv)
{
    // No application object: nothing here needs an event loop, and building one (locale, codecs,
    // event dispatcher) would take a third of a small run's time. The locale is still the user's.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    QStringList arguments;
    // Names are bytes: each is kept exactly, whatever the locale (see filenames::Decode).
    for (int i = 1; i < argc; ++i)
        arguments << filenames::Decode(argv[i]);
    // The user's settings folder, opened once; TESSALY_REGISTRY_DIR puts it elsewhere.
    const QString storeDirectory = qEnvironmentVariable("TESSALY_REGISTRY_DIR");
    TRegistryStores stores(storeDirectory.isEmpty() ? TRegistryStores::DefaultDirectory() : storeDirectory);

    QString error;
    const auto command = ParseCommandLine(arguments, error);
    if (!command) return Fail(UsageErrorText(error));

    return std::visit(
        TOverloaded{[](const THelpRequest&) {
                        PrintText(stdout, UsageText());
                        return 0;
                    },
                    [](const TVersionRequest&) {
                        PrintText(stdout, VersionText());
                        return 0;
                    },
                    [&](const TComputeOptions& options) {
                        std::vector<TFileJob> jobs;
                        for (const QString& path : options.Paths)
                            jobs.push_back({TFileJob::Compute, path, {}, {}});
                        return Run(jobs, options, stores, &options.Signing);
                    },
                    [&](const TGenerateOptions& options) {
                        return Run({{TFileJob::Generate, options.Path, {}, options.FromHash}}, options, stores);
                    },
                    [&](const TVerifyOptions& options) {
                        return Run({{TFileJob::Verify, options.Manifest, options.Name, {}}}, options, stores);
                    },
                    [&](const TCheckOptions& options) { return RunCheck(options, stores); },
                    [](const TSumsOptions& options) { return RunSums(options); }},
        *command);
}
