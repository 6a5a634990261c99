// tessaly-cli: the workbench in a terminal.
#include "CliOptions.h"
#include "HashFiles.h"
#include "Manifest.h"
#include "QelRegistryEnhanced.h"
#include "ResultTable.h"
#include "StoredSettings.h"
#include "TerminalUi.h"
#include "Workbench.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The stored settings with this run's command-line overrides on top.
class TRunSettings : public IWorkbenchSettings {
public:
    TRunSettings(const IWorkbenchSettings& Stored, const TCliCommand& Command) : fStored(Stored), fCommand(Command) {}

    std::optional<bool> HashTypeChecked(const QString& Name) const override
    {
        if (!fCommand.Types) return fStored.HashTypeChecked(Name);
        const THashType type = GetHashTypeFromHashName(Name);
        if (type == htUndefined) return std::nullopt;
        return fCommand.Types->test(type);
    }
    int HashCaseIndex() const override { return fCommand.UpperCase ? (*fCommand.UpperCase ? 1 : 0) : fStored.HashCaseIndex(); }
    int FileSizeWarningThreshold() const override { return fStored.FileSizeWarningThreshold(); }
    bool IncludeFileNameInHashFile() const override { return fStored.IncludeFileNameInHashFile(); }
    bool IgnoreBinaryModeInHashFile() const override { return fStored.IgnoreBinaryModeInHashFile(); }
    bool RememberLastOpenedFile() const override { return false; }
    QString LastOpenedFile() const override { return {}; }

private:
    const IWorkbenchSettings& fStored;
    const TCliCommand& fCommand;
};

int Fail(const QString& message)
{
    PrintText(stderr, message + QLatin1Char('\n'));
    return 2;
}

int Run(const TCliCommand& command)
{
    TQelRegistryEnhanced store;
    TStoredSettings::OpenProgramKey(store);
    const TStoredSettings stored(store);
    const TRunSettings settings(stored, command);
    TTerminalUi ui;
    TResultModel results;
    TWorkbench bench(settings, ui, results);

    if (!hashfile::FileExists(command.Path)) return Fail(TWorkbench::CannotOpenMessage(command.Path));

    switch (command.Kind) {
    case TCliCommand::Verify:
        if (!command.Name) {
            // The names the chooser would offer, sorted as it shows them.
            QStringList names = manifest::ListedNames(manifest::LoadLines(command.Path));
            names.sort(Qt::CaseInsensitive);
            PrintText(stdout, names.isEmpty() ? QString() : names.join(QLatin1Char('\n')) + QLatin1Char('\n'));
            return 0;
        }
        ui.PresetChoice = command.Name;
        bench.ProcessVMwareManifestFile(command.Path);
        if (bench.FileName().isEmpty() && !ui.ErrorShown)
            return Fail(QStringLiteral("tessaly-cli: \"%1\" is not listed in %2").arg(*command.Name, command.Path));
        break;
    case TCliCommand::Compute:
    case TCliCommand::Generate:
        bench.ResolveCommandLine({command.Path});
        if (command.Kind == TCliCommand::Generate && !ui.ErrorShown) {
            if (command.FromHash) {
                ui.Clipboard = command.FromHash;
                for (int t = htCRC16; t <= htTiger; ++t)
                    if (bench.IsHashTypeSelected(THashType(t))) bench.GenerateHashFile(THashType(t), hsClipboard);
            } else {
                bench.GenerateButtonClick();
            }
        }
        break;
    default:
        break;
    }

    PrintText(stdout, FormatRows(results.Rows(), command.Format));
    if (ui.ErrorShown) return 2;
    const auto& rows = results.Rows();
    return std::any_of(rows.begin(), rows.end(), [](const TResultRow& r) { return r.Mismatch == QLatin1String("Yes"); }) ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessaly-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSALY_VERSION));

    QString error;
    const auto command = ParseCommandLine(app.arguments().mid(1), error);
    if (!command) return Fail(QStringLiteral("tessaly-cli: %1\n").arg(error) + UsageText());

    switch (command->Kind) {
    case TCliCommand::Help:
        PrintText(stdout, UsageText());
        return 0;
    case TCliCommand::Version:
        PrintText(stdout, VersionText());
        return 0;
    default:
        return Run(*command);
    }
}
