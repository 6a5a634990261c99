// The command line's parser in process: command lines and what they parse to, or the usage error;
// and the help and man page that its tables write.
#include "CliOptions.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

// Turns the parsed type set into a comma list in catalogue order, not the order typed, so
// "blake2b,sha3-256,Xxh128" reads "SHA3-256,BLAKE2b,XXH128". An empty optional, which the parser
// leaves when no --types was given, reads "saved".
QString Types(const std::optional<THashTypeSet>& Types)
{
    if (!Types) return QStringLiteral("saved");
    QStringList names;
    for (const THashTypeInfo& info : HashCatalogue())
        if (Types->test(info.Type)) names << QLatin1String(info.Name);
    return names.join(QLatin1Char(','));
}

// An empty optional, left when no --case was given, reads "saved"; any value other than Upper
// reads "lower".
QString Case(const std::optional<THashCase>& Case)
{
    return !Case                       ? QStringLiteral("saved")
           : *Case == THashCase::Upper ? QStringLiteral("upper")
                                       : QStringLiteral("lower");
}

QString Format(TOutputFormat Format)
{
    // The names are indexed by the enumerator's integer value, so their order has to match the
    // declaration order of TOutputFormat.
    const char* names[] = {"table", "tsv", "json", "gnu"};
    return QLatin1String(names[int(Format)]);
}

QString Flag(bool Set)
{
    return Set ? QStringLiteral("true") : QStringLiteral("false");
}

// The three fields that the compute, generate and verify lines print alike, e.g. "types=saved
// case=saved format=table" when none of them was given.
QString Shared(const TWorkbenchOptions& o)
{
    return QStringLiteral("types=%1 case=%2 format=%3").arg(Types(o.Types), Case(o.Case), Format(o.Format));
}

// One line naming every field of what was parsed.
QString Described(const TCliCommand& Command)
{
    // One overload per alternative of the command variant; std::visit needs a matching call for
    // each alternative, so a new command kind does not compile here until it gets its own
    // overload.
    struct TDescribe {
        QString operator()(const THelpRequest&) const { return QStringLiteral("help"); }
        QString operator()(const TVersionRequest&) const { return QStringLiteral("version"); }
        QString operator()(const TComputeOptions& o) const
        {
            // Operands are joined with "|" so their boundaries stay visible, e.g. "compute a b"
            // gives "[a|b]" and "compute -- --types -x" gives "[--types|-x]".
            return QStringLiteral("compute %1 [%2]").arg(Shared(o), o.Paths.join(QLatin1Char('|')));
        }
        QString operator()(const TGenerateOptions& o) const
        {
            // A missing --from-hash prints "-" rather than an empty field, so an absent value and
            // an empty one read differently.
            return QStringLiteral("generate %1 from=%2 [%3]")
                .arg(Shared(o), o.FromHash.value_or(QStringLiteral("-")), o.Path);
        }
        QString operator()(const TVerifyOptions& o) const
        {
            // The first operand is the manifest and the optional second one the entry name; with
            // one operand the name prints "-".
            return QStringLiteral("verify %1 [%2] name=%3")
                .arg(Shared(o), o.Manifest, o.Name.value_or(QStringLiteral("-")));
        }
        QString operator()(const TCheckOptions& o) const
        {
            // The first arg call fills %1 and %2 and the second fills %3 to %6, since QString::arg
            // replaces the lowest-numbered markers still present. A forced type of htUndefined, as
            // after no --types, prints "-". Case is not part of this line, so "--case upper" given
            // to check leaves no trace in the expected text.
            return QStringLiteral("check type=%1 format=%2 missing=%3 quiet=%4 strict=%5 [%6]")
                .arg(o.ForcedType == htUndefined ? QStringLiteral("-") : GetHashNameFromHashType(o.ForcedType),
                     Format(o.Format))
                .arg(Flag(o.IgnoreMissing), Flag(o.Quiet), Flag(o.Strict), o.Lists.join(QLatin1Char('|')));
        }
        QString operator()(const TSumsOptions& o) const
        {
            // Two arg calls again: four values, then the last two. The sums line has no format
            // field, so the "--format json" case only shows that the option parses.
            return QStringLiteral("sums types=%1 case=%2 tag=%3 recursive=%4 output=%5 [%6]")
                .arg(Types(o.Types), Case(o.Case), Flag(o.Tag), Flag(o.Recursive))
                .arg(o.Output.value_or(QStringLiteral("-")), o.Paths.join(QLatin1Char('|')));
        }
    };
    return std::visit(TDescribe{}, Command);
}

// Parses one argument list and describes it, or gives "error: " and the reason the parser wrote
// when it returns no command.
QString Parsed(const QStringList& Arguments)
{
    QString error;
    const auto command = ParseCommandLine(Arguments, error);
    return command ? Described(*command) : QStringLiteral("error: ") + error;
}

QStringList Split(const char* Line)
{
    // Splits on single spaces and drops empty pieces, so the empty line becomes no arguments at
    // all ("missing command") and no operand in the table can hold a space.
    return QString::fromUtf8(Line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(CliOptions, CommandLinesParseToTheirOptionsOrAUsageError)
{
    struct Case {
        const char* line;
        const char* parsed;
    };
    // Each expected string is built by Described, so it shows only the fields that line prints; a
    // flag a command accepts but does not keep shows up only as a clean parse. "compute -x" and
    // "check ... - SUMS" show that single-dash words other than -h are taken as operands.
    const Case cases[] = {
        // Help and version, before or after a command.
        {"--help", "help"},
        {"-h", "help"},
        {"help", "help"},
        {"--version", "version"},
        {"check --quiet --help", "help"},
        {"compute a -- --help", "compute types=saved case=saved format=table [a|--help]"},
        // Values after "=" or as the next argument; several operands; "--" ends the options.
        {"compute --types=md5,SHA256 --case upper --format=tsv a b",
         "compute types=MD5,SHA256 case=upper format=tsv [a|b]"},
        {"compute --types all a", "compute types=CRC16,CRC32,Haval,MD4,MD5,RipeMD128,RipeMD160,SHA1,SHA256,SHA384,"
                                  "SHA512,Tiger,SHA224,SHA3-224,SHA3-256,SHA3-384,SHA3-512,BLAKE2b,BLAKE2s,BLAKE3,"
                                  "XXH128 case=saved format=table [a]"},
        {"sums --types blake2b,sha3_256,Xxh128 a",
         "error: unknown hash type \"sha3_256\" (known: CRC16, CRC32, Haval, "
         "MD4, MD5, RipeMD128, RipeMD160, SHA1, SHA256, SHA384, SHA512, Tiger, "
         "SHA224, SHA3-224, SHA3-256, SHA3-384, SHA3-512, BLAKE2b, BLAKE2s, "
         "BLAKE3, XXH128, or all)"},
        {"sums --types blake2b,sha3-256,Xxh128 a",
         "sums types=SHA3-256,BLAKE2b,XXH128 case=saved tag=false recursive=false output=- [a]"},
        {"check --types b3 SUMS", "error: unknown hash type \"b3\" (known: CRC16, CRC32, Haval, MD4, MD5, RipeMD128, "
                                  "RipeMD160, SHA1, SHA256, SHA384, SHA512, Tiger, SHA224, SHA3-224, SHA3-256, "
                                  "SHA3-384, SHA3-512, BLAKE2b, BLAKE2s, BLAKE3, XXH128, or all)"},
        {"check --types BLAKE3 SUMS", "check type=BLAKE3 format=gnu missing=false quiet=false strict=false [SUMS]"},
        {"compute -- --types -x", "compute types=saved case=saved format=table [--types|-x]"},
        {"compute -x", "compute types=saved case=saved format=table [-x]"},
        {"compute --format=", "error: --format takes table, tsv or json, not \"\""},
        {"generate --from-hash=ABC --types SHA1 f", "generate types=SHA1 case=saved format=table from=ABC [f]"},
        {"generate --case lower --format json f", "generate types=saved case=lower format=json from=- [f]"},
        {"verify --types MD5 x.mf disk.vmdk", "verify types=MD5 case=saved format=table [x.mf] name=disk.vmdk"},
        {"verify x.mf", "verify types=saved case=saved format=table [x.mf] name=-"},
        {"check --ignore-missing --quiet --strict --types sha1 --format json - SUMS",
         "check type=SHA1 format=json missing=true quiet=true strict=true [-|SUMS]"},
        {"check SUMS", "check type=- format=gnu missing=false quiet=false strict=false [SUMS]"},
        {"check --format gnu --case upper SUMS",
         "check type=- format=gnu missing=false quiet=false strict=false [SUMS]"},
        {"sums --tag --recursive --types MD5,SHA1 --output=L d",
         "sums types=MD5,SHA1 case=saved tag=true recursive=true "
         "output=L [d]"},
        {"sums --case upper --format json a", "sums types=saved case=upper tag=false recursive=false output=- [a]"},
        // Usage errors.
        {"", "error: missing command"},
        {"frobnicate a", "error: unknown command \"frobnicate\""},
        {"compute --formt=tsv a", "error: unknown option '--formt'"},
        {"--formt x", "error: unknown option '--formt'"},
        {"compute --tag a", "error: unknown option '--tag'"},
        {"check --from-hash AB SUMS", "error: unknown option '--from-hash'"},
        {"sums --quiet a", "error: unknown option '--quiet'"},
        {"compute --version a", "error: unknown option '--version'"},
        {"compute --help=x a", "error: unknown option '--help'"},
        {"compute --types", "error: option \"--types\" needs a value"},
        {"check --quiet=yes SUMS", "error: option \"--quiet\" takes no value"},
        {"compute --types MD5,SHA3 a",
         "error: unknown hash type \"SHA3\" (known: CRC16, CRC32, Haval, MD4, MD5, RipeMD128, RipeMD160, SHA1, "
         "SHA256, SHA384, SHA512, Tiger, SHA224, SHA3-224, SHA3-256, SHA3-384, SHA3-512, BLAKE2b, BLAKE2s, BLAKE3, "
         "XXH128, or all)"},
        {"compute --case title a", "error: --case takes lower or upper, not \"title\""},
        {"compute --format gnu a", "error: --format takes table, tsv or json, not \"gnu\""},
        {"check --format table SUMS", "error: --format takes gnu, tsv or json, not \"table\""},
        {"check --types MD5,SHA1 SUMS", "error: check takes one type in --types, not \"MD5,SHA1\""},
        {"check --types all SUMS", "error: check takes one type in --types, not \"all\""},
        {"compute", "error: missing FILE"},
        {"compute --types MD5 --", "error: missing FILE"},
        {"generate a b", "error: too many operands"},
        {"verify x.mf a b", "error: too many operands"},
    };
    // Streaming the line into the failure message names which case failed, since all cases run
    // inside one test.
    for (const Case& c : cases)
        EXPECT_EQ(Parsed(Split(c.line)).toStdString(), c.parsed) << c.line;
}

// The reason comes first after the program's name, then a pointer to --help; the text has no
// trailing newline, while the process test sees one on standard error.
TEST(CliOptions, AUsageErrorIsTwoLines)
{
    EXPECT_EQ(UsageErrorText(QStringLiteral("unknown option '--formt'")),
              QStringLiteral("tessaly-cli: unknown option '--formt'\nTry 'tessaly-cli --help'."));
}

// The options of each command's table, as the help's option lines name them.
QStringList HelpOptions(const QString& Help)
{
    // Collects the first word of each line indented by exactly two spaces and starting with "--",
    // e.g. "  --types LIST ..." gives "--types"; lines indented deeper are not collected.
    QStringList names;
    for (const QString& line : Help.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("  --"))) names << line.mid(2).section(QLatin1Char(' '), 0, 0);
    return names;
}

TEST(CliOptions, HelpAndManPageDescribeEveryOptionTheParserTakes)
{
    const QString help = UsageText();
    // simplified folds every run of whitespace, line breaks included, into one space, so phrases
    // the help wraps across lines still match below.
    const QString unwrapped = help.simplified();
    const QString man = ManPageOptions();
    const QStringList described = HelpOptions(help);
    for (const char* name : {"--types", "--case", "--format", "--from-hash", "--ignore-missing", "--quiet", "--strict",
                             "--tag", "--recursive", "--output", "--", "--help", "--version"}) {
        EXPECT_TRUE(described.contains(QLatin1String(name))) << name;
        // The man page writes each hyphen as "\-", so "--types" is looked for as "\-\-types".
        EXPECT_TRUE(man.contains(QString::fromLatin1(name).replace(QLatin1Char('-'), QStringLiteral("\\-")))) << name;
    }
    // Every option the help describes is one the parser knows.
    for (const QString& name : described) {
        // These three are not ordinary options: "--" ends the options, "--help" wins anywhere and
        // "--version" after a command is an unknown option, so the probe below cannot judge them.
        if (name == QLatin1String("--") || name == QLatin1String("--help") || name == QLatin1String("--version"))
            continue;
        bool known = false;
        for (const char* verb : {"compute", "generate", "verify", "check", "sums"}) {
            QString error;
            // "MD5" serves as the value for options that take one and as an operand for flags,
            // e.g. "check --quiet MD5 f". An option counts as known when any command reports
            // something other than an unknown option; other usage errors still count. Only the
            // error text is used.
            ParseCommandLine({QLatin1String(verb), name, QStringLiteral("MD5"), QStringLiteral("f")}, error);
            known = known || !error.startsWith(QLatin1String("unknown option"));
        }
        EXPECT_TRUE(known) << name.toStdString();
    }
    // Defaults come from the catalogue and the first-run options.
    EXPECT_TRUE(unwrapped.contains(QLatin1String("on a first run CRC32,MD5,SHA1"))) << help.toStdString();
    EXPECT_TRUE(unwrapped.contains(QLatin1String("on a first run upper")));
    EXPECT_TRUE(unwrapped.contains(QLatin1String("default: SHA256")));
    // The whole catalogue, space-separated, in the same order that "--types all" parses to in the
    // first test.
    EXPECT_TRUE(unwrapped.contains(
        QLatin1String("CRC16 CRC32 Haval MD4 MD5 RipeMD128 RipeMD160 SHA1 SHA256 SHA384 SHA512 Tiger SHA224 SHA3-224 "
                      "SHA3-256 SHA3-384 SHA3-512 BLAKE2b BLAKE2s BLAKE3 XXH128")));
    // The help opens with the compute synopsis; the process test checks the same start.
    EXPECT_TRUE(help.startsWith(QLatin1String("Usage: tessaly-cli compute [--types LIST]")));
    // No help line may be longer than 100 characters, so the tables' wrapping stays under test.
    for (const QString& line : help.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 100) << line.toStdString();
}

} // namespace
