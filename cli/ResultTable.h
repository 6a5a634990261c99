// Printing result rows as an aligned table, tab-separated lines or JSON.
#pragma once

#include "CliOptions.h"
#include "ResultRow.h"

#include <QJsonArray>
#include <QString>

#include <vector>

QString FormatRows(const std::vector<TResultRow>& Rows, TOutputFormat Format);

// The rows as JSON objects: type, computed, filed, mismatch, filedFrom.
QJsonArray RowsJson(const std::vector<TResultRow>& Rows);

// The array as indented JSON with every character that could act on a terminal escaped.
QString TerminalSafeJson(const QJsonArray& Array);
