// Command-line parsing of tessaly-cli.
#pragma once

#include "HashCatalogue.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <optional>

enum class TOutputFormat { Table, Tsv, Json };

struct TComputeOptions {
    std::bitset<HashTypeCount> Types;
    bool UpperCase = true;
    TOutputFormat Format = TOutputFormat::Table;
    QString Path;
};

struct TCliCommand {
    enum { Compute, Help, Version } Kind = Help;
    TComputeOptions Compute_;
};

// Parses the arguments after the program name; on a usage error returns nothing and sets Error.
std::optional<TCliCommand> ParseCommandLine(const QStringList& Arguments, QString& Error);

// Parses a comma-separated list of type names (case-insensitive) or "all".
std::optional<std::bitset<HashTypeCount>> ParseTypeList(const QString& List, QString& Error);

QString UsageText();
