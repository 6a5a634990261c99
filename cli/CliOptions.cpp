#include "CliOptions.h"

std::optional<std::bitset<HashTypeCount>> ParseTypeList(const QString& List, QString& Error)
{
    std::bitset<HashTypeCount> types;
    if (List.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) return types.set();
    for (const QString& raw : List.split(QLatin1Char(','))) {
        const QString name = raw.trimmed();
        THashType found = htUndefined;
        for (const THashTypeInfo& info : HashCatalogue())
            if (name.compare(QLatin1String(info.Name), Qt::CaseInsensitive) == 0) found = info.Type;
        if (found == htUndefined) {
            QStringList known;
            for (const THashTypeInfo& info : HashCatalogue()) known << QLatin1String(info.Name);
            Error = QStringLiteral("unknown hash type \"%1\" (known: %2, or all)").arg(name, known.join(QLatin1String(", ")));
            return std::nullopt;
        }
        types.set(found);
    }
    return types;
}

namespace {

std::bitset<HashTypeCount> DefaultTypes()
{
    std::bitset<HashTypeCount> types;
    types.set(htCRC32).set(htMD5).set(htSHA1);
    return types;
}

} // namespace

std::optional<TCliCommand> ParseCommandLine(const QStringList& Arguments, QString& Error)
{
    TCliCommand command;
    if (Arguments.isEmpty()) {
        Error = QStringLiteral("missing command");
        return std::nullopt;
    }
    const QString verb = Arguments.first();
    if (verb == QLatin1String("--help") || verb == QLatin1String("-h") || verb == QLatin1String("help")) {
        command.Kind = TCliCommand::Help;
        return command;
    }
    if (verb == QLatin1String("--version")) {
        command.Kind = TCliCommand::Version;
        return command;
    }
    if (verb != QLatin1String("compute")) {
        Error = QStringLiteral("unknown command \"%1\"").arg(verb);
        return std::nullopt;
    }

    command.Kind = TCliCommand::Compute;
    TComputeOptions& options = command.Compute_;
    options.Types = DefaultTypes();
    QStringList paths;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < Arguments.size(); ++i) {
        const QString& arg = Arguments[i];
        if (optionsEnded || !arg.startsWith(QLatin1String("--")) ) {
            paths << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Both "--flag value" and "--flag=value".
        QString name = arg, value;
        bool hasValue = false;
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            hasValue = true;
        }
        if (name == QLatin1String("--help")) {
            command.Kind = TCliCommand::Help;
            return command;
        }
        if (name != QLatin1String("--types") && name != QLatin1String("--case") && name != QLatin1String("--format")) {
            Error = QStringLiteral("unknown option \"%1\"").arg(name);
            return std::nullopt;
        }
        if (!hasValue) {
            if (i + 1 >= Arguments.size()) {
                Error = QStringLiteral("option \"%1\" needs a value").arg(name);
                return std::nullopt;
            }
            value = Arguments[++i];
        }
        if (name == QLatin1String("--types")) {
            const auto types = ParseTypeList(value, Error);
            if (!types) return std::nullopt;
            options.Types = *types;
        } else if (name == QLatin1String("--case")) {
            if (value == QLatin1String("lower")) options.UpperCase = false;
            else if (value == QLatin1String("upper")) options.UpperCase = true;
            else {
                Error = QStringLiteral("--case takes lower or upper, not \"%1\"").arg(value);
                return std::nullopt;
            }
        } else {
            if (value == QLatin1String("table")) options.Format = TOutputFormat::Table;
            else if (value == QLatin1String("tsv")) options.Format = TOutputFormat::Tsv;
            else if (value == QLatin1String("json")) options.Format = TOutputFormat::Json;
            else {
                Error = QStringLiteral("--format takes table, tsv or json, not \"%1\"").arg(value);
                return std::nullopt;
            }
        }
    }
    if (paths.size() != 1) {
        Error = paths.isEmpty() ? QStringLiteral("missing FILE") : QStringLiteral("give exactly one FILE");
        return std::nullopt;
    }
    options.Path = paths.first();
    return command;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: tessaly-cli compute [--types LIST] [--case lower|upper] [--format table|tsv|json] [--] FILE\n"
        "       tessaly-cli --help | --version\n"
        "\n"
        "Computes the digests and checksums of FILE in one read.\n"
        "\n"
        "  --types LIST   comma-separated hash types, or all (default: CRC32,MD5,SHA1);\n"
        "                 CRC16 CRC32 Haval MD4 MD5 RipeMD128 RipeMD160 SHA1 SHA256 SHA384 SHA512 Tiger\n"
        "  --case CASE    lower or upper hexadecimal (default: upper)\n"
        "  --format FMT   table (default), tsv (type, computed, filed, mismatch; no header) or json\n"
        "\n"
        "Exit status: 0 when no hash mismatches its hash file, 1 when one does, 2 on an error.\n");
}
