// Command-line parsing of tessaly-cli.
#pragma once

#include "HashCatalogue.h"
#include "ResultRow.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <optional>

// Gnu: the "NAME: OK" lines of check.
enum class TOutputFormat { Table, Tsv, Json, Gnu };

struct TCliCommand {
    enum TKind { Compute, Generate, Verify, Check, Sums, Help, Version } Kind = Help;
    // Overrides of the stored settings for this run.
    std::optional<std::bitset<HashTypeCount>> Types;
    std::optional<THashCase> Case;
    TOutputFormat Format = TOutputFormat::Table;
    QString Path;
    std::optional<QString> FromHash; // generate: the hash to file instead of the computed one
    std::optional<QString> Name;     // verify: the manifest entry to check
    QStringList Operands;            // check: the lists
    bool IgnoreMissing = false;      // check: a listed file that is not there is skipped
    bool Quiet = false;              // check: no line for an entry that is OK
    bool Strict = false;             // check: a malformed line fails the run
    THashType ForcedType = htUndefined; // check: the type of every untagged line
    bool Tag = false;                // sums: BSD tagged lines
    bool Recursive = false;          // sums: folders stand for the files below them
    std::optional<QString> Output;   // sums: the list file to write instead of standard output
};

// Parses the arguments after the program name; on a usage error returns nothing and sets Error.
std::optional<TCliCommand> ParseCommandLine(const QStringList& Arguments, QString& Error);

// Parses a comma-separated list of type names (case-insensitive) or "all".
std::optional<std::bitset<HashTypeCount>> ParseTypeList(const QString& List, QString& Error);

QString UsageText();
// "tessaly-cli (Tessaly) 1.0.0", the copyright and the licence, one per line.
QString VersionText();
