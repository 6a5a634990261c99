// Printing result rows as an aligned table, tab-separated lines or JSON.
#pragma once

#include "CliOptions.h"
#include "ResultRow.h"

#include <QString>

#include <vector>

QString FormatRows(const std::vector<TResultRow>& Rows, TOutputFormat Format);
