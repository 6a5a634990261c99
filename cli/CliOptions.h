// Command-line parsing of tessaly-cli.
#pragma once

#include "HashCatalogue.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <optional>

enum class TOutputFormat { Table, Tsv, Json };

struct TCliCommand {
    enum TKind { Compute, Generate, Verify, Help, Version } Kind = Help;
    // Overrides of the stored settings for this run.
    std::optional<std::bitset<HashTypeCount>> Types;
    std::optional<bool> UpperCase;
    TOutputFormat Format = TOutputFormat::Table;
    QString Path;
    std::optional<QString> FromHash; // generate: the hash to file instead of the computed one
    std::optional<QString> Name;     // verify: the manifest entry to check
};

// Parses the arguments after the program name; on a usage error returns nothing and sets Error.
std::optional<TCliCommand> ParseCommandLine(const QStringList& Arguments, QString& Error);

// Parses a comma-separated list of type names (case-insensitive) or "all".
std::optional<std::bitset<HashTypeCount>> ParseTypeList(const QString& List, QString& Error);

QString UsageText();
// "tessaly-cli (Tessaly) 1.0.0", the copyright and the licence, one per line.
QString VersionText();
