#include "SumsCommand.h"

#include "ChecksumListWriter.h"
#include "HashFiles.h"
#include "HashComputer.h"
#include "ListCheck.h"
#include "TerminalUi.h"
#include "Workbench.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <set>

namespace {

// The files below Folder in name order; a folder reached twice (a symbolic-link loop) is listed once.
void CollectFolder(const QString& Folder, std::set<QString>& Visited, QStringList& Files)
{
    const QString canonical = QFileInfo(Folder).canonicalFilePath();
    if (canonical.isEmpty() || !Visited.insert(canonical).second) return;
    const QFileInfoList entries =
        QDir(Folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = Folder + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) CollectFolder(path, Visited, Files);
        else Files << path;
    }
}

} // namespace

int RunSums(const TCliCommand& Command)
{
    std::vector<THashType> types;
    for (const THashTypeInfo& info : HashCatalogue())
        if (Command.Types ? Command.Types->test(info.Type) : info.Type == htSHA256) types.push_back(info.Type);
    if (!Command.Tag && types.size() != 1) {
        SayOnStderr(QStringLiteral("tessaly-cli: sums writes one type per list without --tag; give one in --types"));
        return 2;
    }

    const QString output = Command.Output ? hashfile::AbsolutePath(*Command.Output) : QString();
    // Names are written relative to the list's folder (the current folder for standard output).
    const QDir base(Command.Output ? QFileInfo(output).absolutePath() : QDir::currentPath());

    QStringList files;
    int failures = 0;
    std::set<QString> visited;
    for (const QString& operand : Command.Operands) {
        const QFileInfo info(operand);
        if (info.isDir()) {
            if (!Command.Recursive) {
                SayOnStderr(QStringLiteral("tessaly-cli: %1: Is a directory (give --recursive to list its files)").arg(operand));
                ++failures;
                continue;
            }
            CollectFolder(QDir::cleanPath(operand), visited, files);
        } else if (!info.exists()) {
            SayOnStderr(TWorkbench::CannotOpenMessage(operand));
            ++failures;
        } else {
            files << operand;
        }
    }

    TTerminalUi::CancelOnInterrupt();
    TTerminalUi ui;
    THashComputer computer;
    const auto selected = [&](THashType t) { return std::find(types.begin(), types.end(), t) != types.end(); };
    QString text;
    for (const QString& file : files) {
        if (!output.isEmpty() && hashfile::AbsolutePath(file) == output) continue; // never lists itself
        std::vector<std::pair<THashType, QString>> hashes;
        computer.InitSelected(selected);
        const QFileInfo info(file);
        const qint64 size = info.isFile() ? info.size() : -1;
        const auto outcome = computer.ReadAndFinish(
            file, selected, [&](THashType t, const QString& hex) { hashes.emplace_back(t, hex); },
            [&](std::int64_t done) { return ui.ShowProgress(done, size); });
        ui.EndProgress();
        if (outcome == THashComputer::TOutcome::Cancelled) {
            SayOnStderr(QStringLiteral("tessaly-cli: cancelled; no list was written"));
            return 2;
        }
        if (outcome != THashComputer::TOutcome::Finished || hashes.size() != types.size()) {
            SayOnStderr(TWorkbench::CannotReadMessage(file, checksumlist::ReadFailureReason(file)));
            ++failures;
            continue;
        }
        const QString name = Command.Output ? base.relativeFilePath(hashfile::AbsolutePath(file)) : QDir::cleanPath(file);
        for (const auto& [type, hex] : hashes) {
            const QString hash = HashCase(hex, Command.Case.value_or(THashCase::Lower));
            text += Command.Tag ? checksumlist::TaggedLine(type, hash, name) : checksumlist::GnuLine(hash, name);
        }
    }

    if (!Command.Output) {
        PrintText(stdout, text);
        return failures ? 2 : 0;
    }
    if (failures) {
        SayOnStderr(QStringLiteral("tessaly-cli: \"%1\" was not written: %2 of the files could not be hashed").arg(*Command.Output).arg(failures));
        return 2;
    }
    // Replaced as a whole or not at all.
    QSaveFile list(output);
    const QByteArray bytes = text.toUtf8();
    if (!list.open(QIODevice::WriteOnly) || list.write(bytes) != bytes.size() || !list.commit()) {
        SayOnStderr(TWorkbench::CannotWriteMessage(*Command.Output, list.errorString()));
        return 2;
    }
    return 0;
}
