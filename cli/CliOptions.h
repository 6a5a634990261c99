// Command-line parsing of tessaly-cli: one option table per command feeds the parser, the help and
// the man page's option list.
#pragma once

#include "HashCatalogue.h"
#include "ResultRow.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <optional>
#include <variant>
#include <vector>

// Gnu: the "NAME: OK" lines of check.
enum class TOutputFormat { Table, Tsv, Json, Gnu };

using THashTypeSet = std::bitset<HashTypeCount>;

// Signatures of lists and files: which one, the keys and signers to trust, and whether one is required.
struct TSignatureOptions {
    QString Signature;    // the signature file; empty: looked for
    QStringList KeyFiles; // signify and minisign public keys
    QStringList Signers;  // pinned OpenPGP fingerprints, as signing::NormalFingerprint gives them
    bool Require = false; // anything but a good signature by a trusted signer fails the run
};

// compute, generate and verify run the workbench: their options override the stored settings.
struct TWorkbenchOptions {
    std::optional<THashTypeSet> Types;
    std::optional<THashCase> Case;
    TOutputFormat Format = TOutputFormat::Table;
};

struct TComputeOptions : TWorkbenchOptions {
    TSignatureOptions Signing; // for the signature beside each file
    QStringList Paths;
};

struct TGenerateOptions : TWorkbenchOptions {
    std::optional<QString> FromHash; // the hash to file instead of the computed one
    QString Path;
};

struct TVerifyOptions : TWorkbenchOptions {
    QString Manifest;
    std::optional<QString> Name; // the entry to check; without it the names are listed
};

struct TCheckOptions {
    THashType ForcedType = htUndefined; // the type of every untagged line
    std::optional<THashCase> Case;      // taken, as by every command, though a verdict has no case
    TOutputFormat Format = TOutputFormat::Gnu;
    bool IgnoreMissing = false; // a listed file that is not there is skipped
    bool Quiet = false;         // no line for an entry that is OK
    bool Strict = false;        // a malformed line fails the run
    TSignatureOptions Signing;
    QStringList Lists;
};

struct TSumsOptions {
    static constexpr THashType DefaultType = htSHA256;
    std::optional<THashTypeSet> Types;
    std::optional<THashCase> Case;
    TOutputFormat Format = TOutputFormat::Table; // taken, as by every command; a list has one form
    bool Tag = false;                            // BSD tagged lines
    bool Recursive = false;                      // folders stand for the files below them
    std::optional<QString> Output;               // the list file to write instead of standard output
    QStringList Paths;
};

struct THelpRequest {};
struct TVersionRequest {};

using TCliCommand = std::variant<THelpRequest, TVersionRequest, TComputeOptions, TGenerateOptions, TVerifyOptions,
                                 TCheckOptions, TSumsOptions>;

// What the help, the man page and the shell completions say of an option.
struct TOptionDoc {
    const char* Name;
    QString Value; // empty for a flag
    QString Help;
};

// A command as the help lists it: its verb, what it does and its options.
struct TCommandDoc {
    const char* Verb;
    QString Description;
    std::vector<TOptionDoc> Options;
};

// The commands in the order the help lists them, from the same tables as the parser.
std::vector<TCommandDoc> CommandDocs();
// The options every command takes (--, --help, --version).
const std::vector<TOptionDoc>& GeneralOptionDocs();

// Parses the arguments after the program name; on a usage error returns nothing and sets Error.
std::optional<TCliCommand> ParseCommandLine(const QStringList& Arguments, QString& Error);

// Parses a comma-separated list of type names (case-insensitive) or "all".
std::optional<THashTypeSet> ParseTypeList(const QString& List, QString& Error);

// What a usage error prints on standard error: the reason and where to read more.
QString UsageErrorText(const QString& Error);
QString UsageText();
// The OPTIONS section of the man page, in roff.
QString ManPageOptions();
