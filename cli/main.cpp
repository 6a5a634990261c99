// tessaly-cli: computes a file's digests and checksums in the terminal.
#include "CliOptions.h"
#include "HashComputer.h"
#include "ResultTable.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

void Print(std::FILE* stream, const QString& text)
{
    // Messages keep the program's CR line breaks; a terminal wants LF.
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QByteArray bytes = out.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

int Fail(const QString& message)
{
    Print(stderr, message + QLatin1Char('\n'));
    return 2;
}

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

int Compute(const TComputeOptions& options)
{
    if (!FileExists(options.Path))
        return Fail(QStringLiteral("Cannot open \"%1\".\rThe file has been deleted or moved.").arg(options.Path));

    auto isSelected = [&](THashType type) { return options.Types.test(type); };
    std::vector<TResultRow> rows;
    auto display = [&](THashType type, const QString& hex) {
        TResultRow row;
        row.Caption = GetHashNameFromHashType(type);
        row.Computed = HashCase(hex, options.UpperCase ? 1 : 0);
        UpdateHashState(row);
        rows.push_back(row);
    };

    THashComputer computer;
    computer.InitSelected(isSelected);
    const bool ok = computer.ReadAndFinish(options.Path, isSelected, display);

    std::stable_sort(rows.begin(), rows.end(), [](const TResultRow& a, const TResultRow& b) {
        return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
    });
    Print(stdout, FormatRows(rows, options.Format));
    std::fflush(stdout);
    if (!ok) return Fail(QStringLiteral("An error occurred while reading the file."));
    const bool mismatch = std::any_of(rows.begin(), rows.end(), [](const TResultRow& r) { return r.Mismatch == QLatin1String("Yes"); });
    return mismatch ? 1 : 0;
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
        Print(stdout, UsageText());
        return 0;
    case TCliCommand::Version:
        Print(stdout, QStringLiteral("tessaly-cli %1\n").arg(QStringLiteral(TESSALY_VERSION)));
        return 0;
    case TCliCommand::Compute:
        break;
    }
    return Compute(command->Compute_);
}
