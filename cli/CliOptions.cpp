// Parsing tessaly-cli's command line from one option table per command, and the help text made from them.
#include "CliOptions.h"

#include "OptionDefaults.h"
#include "Signature.h"

#include <functional>
#include <limits>

// "all" in any case sets every bit. Otherwise each comma-separated name, trimmed, must match a
// catalogue Name ignoring case. The first name that matches none ends the parse with an error
// listing the known names. A repeated name only sets the same bit again; an empty list fails,
// because the one empty name matches nothing.
std::optional<THashTypeSet> ParseTypeList(const QString& List, QString& Error)
{
    THashTypeSet types;
    if (List.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) return types.set();
    for (const QString& raw : List.split(QLatin1Char(','))) {
        const QString name = raw.trimmed();
        THashType found = htUndefined;
        for (const THashTypeInfo& info : HashCatalogue())
            if (name.compare(QLatin1String(info.Name), Qt::CaseInsensitive) == 0) found = info.Type;
        if (found == htUndefined) {
            QStringList known;
            for (const THashTypeInfo& info : HashCatalogue())
                known << QLatin1String(info.Name);
            Error = QStringLiteral("unknown hash type \"%1\" (known: %2, or all)")
                        .arg(name, known.join(QLatin1String(", ")));
            return std::nullopt;
        }
        types.set(found);
    }
    return types;
}

namespace {

// One option row: Doc feeds help and the parser's name lookup. Apply stores the value in the
// options, or sets Error and returns false to refuse it.
template <class TOptions> struct TOption {
    TOptionDoc Doc;
    std::function<bool(TOptions&, const QString& Value, QString& Error)> Apply;
};

// One command: its verb, operands, description and options; Parse reads what follows the verb.
struct TCommand {
    // Matched exactly against the first command-line argument.
    const char* Verb;
    const char* Operands;
    QString Description;
    // Only the documentation of the rows, kept for help and man page output; the typed rows live
    // inside Parse.
    std::vector<TOptionDoc> Options;
    std::function<std::optional<TCliCommand>(const QStringList& Arguments, QString& Error)> Parse;
};

const char kEndOfOptions[] = "--";
const char kHelp[] = "--help";
const char kVersion[] = "--version";

// Every catalogue name in catalogue order, joined with Separator.
QString TypeNames(const char* Separator)
{
    QStringList names;
    for (const THashTypeInfo& info : HashCatalogue())
        names << QLatin1String(info.Name);
    return names.join(QLatin1String(Separator));
}

// Indexes HashCatalogue by the type value, so the catalogue's position for a type must equal that
// type.
QString DefaultTypeNames()
{
    QStringList names;
    for (const THashType type : optiondefaults::SelectedTypes)
        names << QLatin1String(HashCatalogue()[type].Name);
    return names.join(QLatin1Char(','));
}

// Any case other than Upper reads as "lower". The same words are the values that --case accepts.
QString CaseName(THashCase Case)
{
    return Case == THashCase::Upper ? QStringLiteral("upper") : QStringLiteral("lower");
}

// ---- The rows the commands share ---------------------------------------------------------------

template <class T> TOption<T> Flag(const char* Name, const char* Help, bool T::*Field)
{
    // An empty Value in the row's Doc marks a flag, so ParseCommand refuses "--quiet=yes" and
    // never looks for a value after it.
    return {{Name, {}, QLatin1String(Help)}, [Field](T& options, const QString&, QString&) {
                options.*Field = true;
                return true;
            }};
}

// Take stores the types read; by default they override the selection.
template <class T>
using TTakeTypes = std::function<bool(T&, const THashTypeSet&, const QString& Value, QString& Error)>;

// ParseTypeList runs first; when it fails, Take is never called and the parse error stands. The
// default Take replaces the whole Types set.
template <class T>
TOption<T> TypesOption(
    const char* Value, const QString& Help,
    TTakeTypes<T> Take = [](T& options, const THashTypeSet& types, const QString&, QString&) {
        options.Types = types;
        return true;
    })
{
    return {{"--types", QLatin1String(Value), Help}, [Take](T& options, const QString& value, QString& error) {
                const auto types = ParseTypeList(value, error);
                return types && Take(options, *types, value, error);
            }};
}

template <class T> TOption<T> CaseOption(const QString& Help)
{
    // Case-sensitive: "lower" and "upper" pass, "Upper" is refused.
    return {{"--case", QStringLiteral("lower|upper"), Help}, [](T& options, const QString& value, QString& error) {
                for (const THashCase c : {THashCase::Lower, THashCase::Upper})
                    if (value == CaseName(c)) {
                        options.Case = c;
                        return true;
                    }
                error = QStringLiteral("--case takes lower or upper, not \"%1\"").arg(value);
                return false;
            }};
}

// First is the default form: table, or gnu for check.
template <class T> TOption<T> FormatOption(TOutputFormat First, const QString& Help)
{
    // The first form is "gnu" only when First is Gnu, and "table" otherwise. So check accepts gnu,
    // tsv or json, while the other commands accept table, tsv or json.
    const QString first = First == TOutputFormat::Gnu ? QStringLiteral("gnu") : QStringLiteral("table");
    return {{"--format", first + QStringLiteral("|tsv|json"), Help},
            [First, first](T& options, const QString& value, QString& error) {
                const std::pair<QString, TOutputFormat> forms[] = {{first, First},
                                                                   {QStringLiteral("tsv"), TOutputFormat::Tsv},
                                                                   {QStringLiteral("json"), TOutputFormat::Json}};
                for (const auto& [name, format] : forms)
                    if (value == name) {
                        options.Format = format;
                        return true;
                    }
                error = QStringLiteral("--format takes %1, tsv or json, not \"%2\"").arg(first, value);
                return false;
            }};
}

// --key and --signer: what a signature check trusts. Both repeat.
template <class T> std::vector<TOption<T>> TrustRows(TSignatureOptions T::*Field)
{
    // Both rows append, so each repeat of --key or --signer adds a value instead of replacing the
    // earlier one.
    return {
        {{"--key", QStringLiteral("KEYFILE"),
          QStringLiteral("a signify or minisign public key to check signatures with, trusted as the user's "
                         "choice (repeatable; the keys kept in $XDG_CONFIG_HOME/tessaly/trusted-keys/ count too)")},
         [Field](T& options, const QString& value, QString&) {
             (options.*Field).KeyFiles << value;
             return true;
         }},
        {{"--signer", QStringLiteral("FINGERPRINT"),
          QStringLiteral("trusts a good OpenPGP signature by this key (its full fingerprint) whatever the "
                         "keyring says (repeatable; the Trusted signers setting counts too)")},
         [Field](T& options, const QString& value, QString& error) {
             // Only the length of the normalised form is tested: anything shorter than 40
             // characters after NormalFingerprint is refused.
             const QString fingerprint = signing::NormalFingerprint(value);
             if (fingerprint.size() < 40) {
                 error =
                     QStringLiteral("--signer takes a key's full fingerprint (40 hex digits), not \"%1\"").arg(value);
                 return false;
             }
             (options.*Field).Signers << fingerprint;
             return true;
         }}};
}

// The types, case and format rows that compute, generate and verify share, in that order.
template <class T> std::vector<TOption<T>> WorkbenchRows()
{
    return {
        TypesOption<T>("LIST", QStringLiteral("comma-separated hash types, or all (default: the saved options, on a "
                                              "first run %1): %2")
                                   .arg(DefaultTypeNames(), TypeNames(" "))),
        CaseOption<T>(QStringLiteral("lower or upper hexadecimal (default: the saved options, on a first run %1)")
                          .arg(CaseName(optiondefaults::Case))),
        FormatOption<T>(TOutputFormat::Table,
                        QStringLiteral("table (default), tsv (type, computed, filed, mismatch; no header) or json"))};
}

std::vector<TOption<TCheckOptions>> CheckRows()
{
    // A list line has one type: the option names the one its hash is read as.
    const auto types = TypesOption<TCheckOptions>(
        "TYPE",
        QStringLiteral("the type of every untagged line (default: from the list's name, else the hash's length): %1")
            .arg(TypeNames(" ")),
        [](TCheckOptions& options, const THashTypeSet& types, const QString& value, QString& error) {
            // Exactly one bit must be set. "md5,sha1" is refused, and so is "all" whenever the
            // catalogue holds more than one type.
            if (types.count() != 1) {
                error = QStringLiteral("check takes one type in --types, not \"%1\"").arg(value);
                return false;
            }
            // Finds the one set bit and stores it as the type forced on untagged lines.
            for (const THashTypeInfo& info : HashCatalogue())
                if (types.test(info.Type)) options.ForcedType = info.Type;
            return true;
        });
    // Row order here is the order of the options in help, the synopsis and the man page.
    std::vector<TOption<TCheckOptions>> rows = {
        Flag("--ignore-missing", "a listed file that is not there is skipped and its line left out",
             &TCheckOptions::IgnoreMissing),
        Flag("--quiet", "no line for an entry that is OK", &TCheckOptions::Quiet),
        Flag("--strict", "a malformed line makes the run fail", &TCheckOptions::Strict),
        types,
        CaseOption<TCheckOptions>(QStringLiteral("taken as by the other commands; a verdict has no case")),
        FormatOption<TCheckOptions>(TOutputFormat::Gnu, QStringLiteral("gnu (default: NAME: VERDICT), tsv (name, "
                                                                       "type, verdict, reason) or json")),
        {{"--signature", QStringLiteral("FILE"),
          QStringLiteral("the list's signature (default: LIST.gpg, .asc, .sig, .sign or .minisig beside it, or "
                         "one the list carries)")},
         [](TCheckOptions& options, const QString& value, QString&) {
             options.Signing.Signature = value;
             return true;
         }},
        {{"--require-signature", {}, QStringLiteral("a list without a good signature by a trusted signer fails")},
         [](TCheckOptions& options, const QString&, QString&) {
             options.Signing.Require = true;
             return true;
         }}};
    // The trust rows come last, after the signature rows.
    for (auto& row : TrustRows<TCheckOptions>(&TCheckOptions::Signing))
        rows.push_back(std::move(row));
    return rows;
}

// Sums takes no trust rows. Its Types default comes from TSumsOptions, so the help names
// DefaultType.
std::vector<TOption<TSumsOptions>> SumsRows()
{
    return {TypesOption<TSumsOptions>(
                "LIST", QStringLiteral("comma-separated hash types, or all (default: %1; more than one "
                                       "needs --tag): %2")
                            .arg(QLatin1String(HashCatalogue()[TSumsOptions::DefaultType].Name), TypeNames(" "))),
            CaseOption<TSumsOptions>(QStringLiteral("lower (default) or upper hexadecimal")),
            Flag("--tag", "BSD tagged lines, TYPE (NAME) = HASH, one per selected type", &TSumsOptions::Tag),
            Flag("--recursive", "a folder stands for the files below it", &TSumsOptions::Recursive),
            {{"--output", QStringLiteral("LIST"),
              QStringLiteral("writes the list file LIST as a whole, and only when every file was hashed; names are "
                             "relative to its folder")},
             [](TSumsOptions& options, const QString& value, QString&) {
                 options.Output = value;
                 return true;
             }},
            FormatOption<TSumsOptions>(TOutputFormat::Table, QStringLiteral("taken as by the other commands; a list "
                                                                            "has one form"))};
}

// Reads the options and operands after the verb; "--help" anywhere before "--" asks for the help.
template <class T>
std::optional<TCliCommand> ParseCommand(const std::vector<TOption<T>>& Table, qsizetype MostOperands,
                                        const std::function<void(T&, const QStringList&)>& TakeOperands, T Options,
                                        const QStringList& Arguments, QString& Error)
{
    QStringList operands;
    bool optionsEnded = false;
    // Index 0 is the verb, so the scan starts at 1. A word not starting with "--", "-x" included,
    // is an operand, and after "--" every word is one.
    for (qsizetype i = 1; i < Arguments.size(); ++i) {
        const QString& arg = Arguments[i];
        if (optionsEnded || !arg.startsWith(QLatin1String("--"))) {
            operands << arg;
            continue;
        }
        if (arg == QLatin1String(kEndOfOptions)) {
            optionsEnded = true;
            continue;
        }
        // --help wins at once, discarding options already read and any error a later argument
        // would have caused.
        if (arg == QLatin1String(kHelp)) return THelpRequest{};
        // Both "--flag value" and "--flag=value".
        QString name = arg, value;
        bool hasValue = false;
        // Splits at the first '=', so "--types=MD5" gives name "--types" and value "MD5". A value
        // may itself hold '='.
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            hasValue = true;
        }
        const TOption<T>* option = nullptr;
        // Names in a table are distinct, so at most one row matches.
        for (const TOption<T>& row : Table)
            if (name == QLatin1String(row.Doc.Name)) option = &row;
        if (!option) {
            Error = QStringLiteral("unknown option '%1'").arg(name);
            return std::nullopt;
        }
        if (option->Doc.Value.isEmpty()) {
            if (hasValue) {
                Error = QStringLiteral("option \"%1\" takes no value").arg(name);
                return std::nullopt;
            }
        } else if (!hasValue) {
            // The next argument is taken as the value whatever it looks like: "--output --quiet"
            // sets Output to "--quiet".
            if (i + 1 >= Arguments.size()) {
                Error = QStringLiteral("option \"%1\" needs a value").arg(name);
                return std::nullopt;
            }
            value = Arguments[++i];
        }
        // The first value an option refuses ends the parse with that option's error.
        if (!option->Apply(Options, value, Error)) return std::nullopt;
    }
    // At least one operand is needed, and MostOperands caps them: 1 for generate, 2 for verify.
    if (operands.isEmpty() || operands.size() > MostOperands) {
        Error = operands.isEmpty() ? QStringLiteral("missing FILE") : QStringLiteral("too many operands");
        return std::nullopt;
    }
    // Operands are stored only after every option, so options may come before, between or after
    // them.
    TakeOperands(Options, operands);
    return Options;
}

// The docs are copied for help and the rows moved into the Parse closure. Each Parse starts from a
// fresh T{}, so one parse leaves nothing behind for the next.
template <class T>
TCommand MakeCommand(const char* Verb, const char* Operands, const char* Description, std::vector<TOption<T>> Table,
                     qsizetype MostOperands, std::function<void(T&, const QStringList&)> TakeOperands)
{
    std::vector<TOptionDoc> docs;
    for (const TOption<T>& row : Table)
        docs.push_back(row.Doc);
    return {Verb, Operands, QLatin1String(Description), std::move(docs),
            [Table = std::move(Table), MostOperands,
             TakeOperands = std::move(TakeOperands)](const QStringList& Arguments, QString& Error) {
                return ParseCommand<T>(Table, MostOperands, TakeOperands, T{}, Arguments, Error);
            }};
}

// No upper limit on operands.
constexpr qsizetype kAny = std::numeric_limits<qsizetype>::max();

const std::vector<TCommand>& Commands()
{
    // Built once on first use. This order is the order of the usage lines and of the help
    // sections.
    static const std::vector<TCommand> commands = {
        MakeCommand<TComputeOptions>(
            "compute", "PATH...",
            "computes the hashes of PATH and compares them with its hash files; PATH may also be a shortcut, a hash "
            "file (its data file is computed for that type only) or a manifest; several PATHs give one block per "
            "file (tsv: the file's name first on each line; json: an object per file) and the worst exit status of "
            "the files; a signature beside a file (FILE.sig, .asc, .gpg, .minisig) is checked and its verdict printed "
            "on standard error",
            [] {
                // Compute adds the trust rows after the shared rows.
                auto rows = WorkbenchRows<TComputeOptions>();
                for (auto& row : TrustRows<TComputeOptions>(&TComputeOptions::Signing))
                    rows.push_back(std::move(row));
                return rows;
            }(),
            kAny, [](TComputeOptions& o, const QStringList& operands) { o.Paths = operands; }),
        MakeCommand<TGenerateOptions>(
            "generate", "PATH",
            "computes PATH, then writes a hash file beside it for each selected type (PATH.md5, ...)",
            [] {
                auto rows = WorkbenchRows<TGenerateOptions>();
                // Generate's own row goes after the shared rows.
                rows.push_back(
                    {{"--from-hash", QStringLiteral("HEX"),
                      QStringLiteral("files HEX instead of the computed hash; its length must suit the type")},
                     [](TGenerateOptions& options, const QString& value, QString&) {
                         options.FromHash = value;
                         return true;
                     }});
                return rows;
            }(),
            1, [](TGenerateOptions& o, const QStringList& operands) { o.Path = operands.first(); }),
        MakeCommand<TVerifyOptions>(
            "verify", "MANIFEST.mf [NAME]",
            "checks the file NAME listed in MANIFEST.mf against the manifest's hash; without NAME, lists the names the "
            "manifest holds",
            WorkbenchRows<TVerifyOptions>(), 2,
            [](TVerifyOptions& o, const QStringList& operands) {
                // The manifest comes first; the name is set only when a second operand was given.
                o.Manifest = operands.first();
                if (operands.size() == 2) o.Name = operands[1];
            }),
        MakeCommand<TCheckOptions>(
            "check", "LIST...",
            "verifies every file a checksum list names (SHA256SUMS, sha256sum/md5sum output, BSD tagged lines, "
            ".sfv); LIST - reads standard input: NAME: OK, FAILED, MISSING or FAILED open or read, in list order, "
            "then a summary on standard error; a signature beside the list or in it is checked too, and its verdict "
            "printed before the summary (LIST: signature: ...); exit 0 only when every entry is OK and no signature "
            "is BAD",
            CheckRows(), kAny, [](TCheckOptions& o, const QStringList& operands) { o.Lists = operands; }),
        MakeCommand<TSumsOptions>(
            "sums", "PATH...",
            "writes a checksum list of the files (of the files below the folders, with --recursive) that sha256sum -c "
            "and the like accept: one type in GNU form, or any number with --tag",
            SumsRows(), kAny, [](TSumsOptions& o, const QStringList& operands) { o.Paths = operands; }),
    };
    return commands;
}

// The options every command takes, and those in place of a command.
const std::vector<TOptionDoc>& GeneralOptions()
{
    // Help documentation only. ParseCommandLine and ParseCommand test these names themselves,
    // since no table holds them.
    static const std::vector<TOptionDoc> options = {
        {kEndOfOptions, {}, QStringLiteral("ends the options: what follows is a file name even when it starts with -")},
        {kHelp, {}, QStringLiteral("prints this help and exits")},
        {kVersion, {}, QStringLiteral("prints the version and exits")},
    };
    return options;
}

// Text broken into lines of at most Width columns, every line after the first indented by Indent.
QString Wrapped(const QString& Text, int Indent, int Width)
{
    // Greedy wrap on single spaces, with runs of spaces collapsed. A break comes when Indent +
    // line + 1 + word would pass Width: with Indent 10 and Width 100, a line of 85 characters plus
    // a word of 5 gives 101 and breaks. A longer word stays whole on its own line, and an empty
    // Text gives "\n".
    QString out, line;
    for (const QString& word : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && Indent + line.size() + 1 + word.size() > Width) {
            out += line + QLatin1Char('\n') + QString(Indent, QLatin1Char(' '));
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return out + line + QLatin1Char('\n');
}

constexpr int kWidth = 100;

QString OptionLines(const std::vector<TOptionDoc>& Options)
{
    // Heads shorter than 24 columns are padded, and the help follows on the same line. Longer ones
    // get their own line: "  --format table|tsv|json" is 25 characters, so its help starts on the
    // next line at column 24.
    constexpr int column = 24;
    QString out;
    for (const TOptionDoc& option : Options) {
        QString head = QStringLiteral("  ") + QLatin1String(option.Name);
        if (!option.Value.isEmpty()) head += QLatin1Char(' ') + option.Value;
        head = head.size() < column ? head.leftJustified(column)
                                    : head + QLatin1Char('\n') + QString(column, QLatin1Char(' '));
        out += head + Wrapped(option.Help, column, kWidth);
    }
    return out;
}

// The command's usage line, wrapped between options: a no-break space holds each option together.
QString Synopsis(const TCommand& Command, int Indent)
{
    // Wrapped splits only at ' ', so a no-break space keeps "[--types LIST]" and the operand words
    // whole. It is turned back into a plain space after wrapping.
    const QChar noBreak(0xA0);
    QString text = QStringLiteral("tessaly-cli ") + QLatin1String(Command.Verb);
    for (const TOptionDoc& option : Command.Options)
        text += QStringLiteral(" [") + QLatin1String(option.Name) +
                (option.Value.isEmpty() ? QString() : noBreak + option.Value) + QLatin1Char(']');
    text += QStringLiteral(" [--] ") + QString(QLatin1String(Command.Operands)).replace(QLatin1Char(' '), noBreak);
    return Wrapped(text, Indent, kWidth).replace(noBreak, QLatin1Char(' '));
}

QString Roff(const QString& Text)
{
    // Backslashes are escaped before hyphens; the reverse order would turn the "\-" just made into
    // "\e-".
    QString out = Text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\e")).replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // Text starting with '.' or '\'' would be read as a roff request, and "\&" in front stops
    // that. Only the start of the text is checked.
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\''))) out.prepend(QStringLiteral("\\&"));
    return out;
}

// A tagged paragraph per option. .BI alternates bold and italic, so the name is bold and the
// quoted value, with its leading space, is italic.
QString RoffOptions(const std::vector<TOptionDoc>& Options)
{
    QString out;
    for (const TOptionDoc& option : Options) {
        out += QStringLiteral(".TP\n");
        out += option.Value.isEmpty()
                   ? QStringLiteral(".B %1\n").arg(Roff(QLatin1String(option.Name)))
                   : QStringLiteral(".BI %1 \" %2\"\n").arg(Roff(QLatin1String(option.Name)), Roff(option.Value));
        out += Roff(option.Help) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

// Help and version are recognised only as the first argument here; after a verb, only --help is.
// An unknown option is reported without its "=value": "--types=MD5" gives unknown option
// '--types'.
std::optional<TCliCommand> ParseCommandLine(const QStringList& Arguments, QString& Error)
{
    if (Arguments.isEmpty()) {
        Error = QStringLiteral("missing command");
        return std::nullopt;
    }
    const QString verb = Arguments.first();
    if (verb == QLatin1String(kHelp) || verb == QLatin1String("-h") || verb == QLatin1String("help"))
        return THelpRequest{};
    if (verb == QLatin1String(kVersion)) return TVersionRequest{};
    for (const TCommand& command : Commands())
        if (verb == QLatin1String(command.Verb)) return command.Parse(Arguments, Error);
    // Before any command, a word that looks like an option is one the program does not have.
    Error = verb.startsWith(QLatin1Char('-'))
                ? QStringLiteral("unknown option '%1'").arg(verb.section(QLatin1Char('='), 0, 0))
                : QStringLiteral("unknown command \"%1\"").arg(verb);
    return std::nullopt;
}

QString UsageErrorText(const QString& Error)
{
    // The error comes first, then a line pointing to --help.
    return QStringLiteral("tessaly-cli: %1\nTry 'tessaly-cli %2'.").arg(Error, QLatin1String(kHelp));
}

QString UsageText()
{
    QString text;
    for (const TCommand& command : Commands())
        text += (text.isEmpty() ? QStringLiteral("Usage: ") : QStringLiteral("       ")) +
                Synopsis(command, 20 + int(qstrlen(command.Verb)));
    text += QStringLiteral("       tessaly-cli %1 | %2\n").arg(QLatin1String(kHelp), QLatin1String(kVersion));
    for (const TCommand& command : Commands()) {
        // The verb is padded to 10 columns and the description wrapped with the same indent, so
        // continuation lines start under the description.
        text += QLatin1Char('\n') + QString(QLatin1String(command.Verb)).leftJustified(10) +
                Wrapped(command.Description, 10, kWidth);
        text += OptionLines(command.Options);
    }
    text += QLatin1Char('\n') + OptionLines(GeneralOptions());
    text += QStringLiteral("\nAn option takes its value as the next argument or after an equals sign (--types=MD5).\n"
                           "Exit status: 0 when no hash mismatches, 1 when one does, 2 on an error.\n");
    return text;
}

std::vector<TCommandDoc> CommandDocs()
{
    std::vector<TCommandDoc> docs;
    // Shares the rows of the help text, so both list the same commands and options.
    for (const TCommand& command : Commands())
        docs.push_back({command.Verb, command.Description, command.Options});
    return docs;
}

const std::vector<TOptionDoc>& GeneralOptionDocs()
{
    return GeneralOptions();
}

QString ManPageOptions()
{
    QString out;
    for (const TCommand& command : Commands())
        out += QStringLiteral(".SS %1\n").arg(QLatin1String(command.Verb)) + RoffOptions(command.Options);
    // A subsection per command in the help order, then one for the general options.
    return out + QStringLiteral(".SS \"Every command\"\n") + RoffOptions(GeneralOptions());
}
