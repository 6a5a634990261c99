#include "CliOptions.h"

#include <limits>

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

struct TOptionSpec {
    const char* name;
    TCliCommand::TKind onlyFor; // Help: every command
    bool takesValue = true;
};

const TOptionSpec kOptions[] = {
    {"--types", TCliCommand::Help},
    {"--case", TCliCommand::Help},
    {"--format", TCliCommand::Help},
    {"--from-hash", TCliCommand::Generate},
    {"--ignore-missing", TCliCommand::Check, false},
    {"--quiet", TCliCommand::Check, false},
    {"--strict", TCliCommand::Check, false},
    {"--tag", TCliCommand::Sums, false},
    {"--recursive", TCliCommand::Sums, false},
    {"--output", TCliCommand::Sums},
};

bool ApplyOption(TCliCommand& command, const QString& name, const QString& value, QString& Error)
{
    if (name == QLatin1String("--tag")) {
        command.Tag = true;
    } else if (name == QLatin1String("--recursive")) {
        command.Recursive = true;
    } else if (name == QLatin1String("--output")) {
        command.Output = value;
    } else if (name == QLatin1String("--ignore-missing")) {
        command.IgnoreMissing = true;
    } else if (name == QLatin1String("--quiet")) {
        command.Quiet = true;
    } else if (name == QLatin1String("--strict")) {
        command.Strict = true;
    } else if (name == QLatin1String("--types")) {
        const auto types = ParseTypeList(value, Error);
        if (!types) return false;
        if (command.Kind == TCliCommand::Check) {
            // A list line has one type: the option names the one its hash is read as.
            if (types->count() != 1) {
                Error = QStringLiteral("check takes one type in --types, not \"%1\"").arg(value);
                return false;
            }
            for (const THashTypeInfo& info : HashCatalogue())
                if (types->test(info.Type)) command.ForcedType = info.Type;
        }
        command.Types = *types;
    } else if (name == QLatin1String("--case")) {
        if (value != QLatin1String("lower") && value != QLatin1String("upper")) {
            Error = QStringLiteral("--case takes lower or upper, not \"%1\"").arg(value);
            return false;
        }
        command.Case = value == QLatin1String("upper") ? THashCase::Upper : THashCase::Lower;
    } else if (name == QLatin1String("--format")) {
        const bool check = command.Kind == TCliCommand::Check;
        const QLatin1String first = check ? QLatin1String("gnu") : QLatin1String("table");
        if (value == first) command.Format = check ? TOutputFormat::Gnu : TOutputFormat::Table;
        else if (value == QLatin1String("tsv")) command.Format = TOutputFormat::Tsv;
        else if (value == QLatin1String("json")) command.Format = TOutputFormat::Json;
        else {
            Error = QStringLiteral("--format takes %1, tsv or json, not \"%2\"").arg(first, value);
            return false;
        }
    } else {
        command.FromHash = value;
    }
    return true;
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
    if (verb == QLatin1String("compute")) command.Kind = TCliCommand::Compute;
    else if (verb == QLatin1String("generate")) command.Kind = TCliCommand::Generate;
    else if (verb == QLatin1String("verify")) command.Kind = TCliCommand::Verify;
    else if (verb == QLatin1String("sums")) command.Kind = TCliCommand::Sums;
    else if (verb == QLatin1String("check")) {
        command.Kind = TCliCommand::Check;
        command.Format = TOutputFormat::Gnu;
    } else {
        Error = QStringLiteral("unknown command \"%1\"").arg(verb);
        return std::nullopt;
    }

    QStringList operands;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < Arguments.size(); ++i) {
        const QString& arg = Arguments[i];
        if (optionsEnded || !arg.startsWith(QLatin1String("--"))) {
            operands << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("--help")) {
            command.Kind = TCliCommand::Help;
            return command;
        }
        // Both "--flag value" and "--flag=value".
        QString name = arg, value;
        bool hasValue = false;
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            hasValue = true;
        }
        const TOptionSpec* option = nullptr;
        for (const TOptionSpec& s : kOptions)
            if (name == QLatin1String(s.name) && (s.onlyFor == TCliCommand::Help || s.onlyFor == command.Kind)) option = &s;
        if (!option) {
            Error = QStringLiteral("unknown option \"%1\"").arg(name);
            return std::nullopt;
        }
        if (!option->takesValue) {
            if (hasValue) {
                Error = QStringLiteral("option \"%1\" takes no value").arg(name);
                return std::nullopt;
            }
        } else if (!hasValue) {
            if (i + 1 >= Arguments.size()) {
                Error = QStringLiteral("option \"%1\" needs a value").arg(name);
                return std::nullopt;
            }
            value = Arguments[++i];
        }
        if (!ApplyOption(command, name, value, Error)) return std::nullopt;
    }

    const qsizetype most = command.Kind == TCliCommand::Verify ? 2
                           : command.Kind == TCliCommand::Check || command.Kind == TCliCommand::Sums
                                     || command.Kind == TCliCommand::Compute
                               ? std::numeric_limits<qsizetype>::max()
                                                                : 1;
    if (operands.isEmpty() || operands.size() > most) {
        Error = operands.isEmpty() ? QStringLiteral("missing FILE") : QStringLiteral("too many operands");
        return std::nullopt;
    }
    command.Path = operands.first();
    command.Operands = operands;
    if (operands.size() == 2) command.Name = operands[1];
    return command;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: tessaly-cli compute [--types LIST] [--case lower|upper] [--format table|tsv|json] [--] PATH...\n"
        "       tessaly-cli generate [--types LIST] [--from-hash HEX] [--] PATH\n"
        "       tessaly-cli verify [--case ...] [--format ...] [--] MANIFEST.mf [NAME]\n"
        "       tessaly-cli check [--ignore-missing] [--quiet] [--strict] [--types TYPE]\n"
        "                         [--format gnu|tsv|json] [--] LIST...\n"
        "       tessaly-cli sums [--types LIST] [--case lower|upper] [--tag] [--recursive] [--output LIST]\n"
        "                        [--] PATH...\n"
        "       tessaly-cli --help | --version\n"
        "\n"
        "compute   computes the hashes of PATH and compares them with its hash files; PATH may also\n"
        "          be a shortcut, a hash file (its data file is computed for that type only) or a\n"
        "          manifest; several PATHs give one block per file (tsv: the file's name first on\n"
        "          each line; json: an object per file) and the worst exit status of the files\n"
        "generate  computes PATH, then writes a hash file beside it for each selected type\n"
        "          (PATH.md5, ...); --from-hash files HEX instead of the computed hash\n"
        "verify    checks the file NAME listed in MANIFEST.mf against the manifest's hash;\n"
        "          without NAME, lists the names the manifest holds\n"
        "check     verifies every file a checksum list names (SHA256SUMS, sha256sum/md5sum output,\n"
        "          BSD tagged lines, .sfv): NAME: OK, FAILED, MISSING or FAILED open or read, in list\n"
        "          order, then a summary on standard error; exit 0 only when every entry is OK\n"
        "sums      writes a checksum list of the files (of the files below the folders, with\n"
        "          --recursive) that sha256sum -c and the like accept: one type (SHA256 unless\n"
        "          --types says otherwise) in GNU form, or any number with --tag; --output writes the\n"
        "          list file as a whole, and only when every file was hashed\n"
        "\n"
        "  --types LIST   comma-separated hash types, or all (default: the saved options, on a first run\n"
        "                 CRC32,MD5,SHA1): CRC16 CRC32 Haval MD4 MD5 RipeMD128 RipeMD160 SHA1 SHA256\n"
        "                 SHA384 SHA512 Tiger\n"
        "  --case CASE    lower or upper hexadecimal (default: the saved options, on a first run upper)\n"
        "  --format FMT   table (default), tsv (type, computed, filed, mismatch; no header) or json\n"
        "  --             ends the options: what follows is a file name even when it starts with -\n"
        "  --help         prints this help and exits\n"
        "  --version      prints the version and exits\n"
        "\n"
        "Exit status: 0 when no hash mismatches, 1 when one does, 2 on an error.\n");
}

QString VersionText()
{
    return QStringLiteral("tessaly-cli (" TESSALY_FILE_DESCRIPTION ") " TESSALY_PROGRAM_VERSION "\n" TESSALY_LEGAL_COPYRIGHT
                          " " TESSALY_COMPANY_NAME "\n" TESSALY_LICENSE "\n");
}
