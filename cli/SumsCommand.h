// tessaly-cli sums: writes a checksum list of files (GNU form for one type, BSD tagged form for any
// number) that the common tools' check modes accept.
#pragma once

#include "CliOptions.h"

// Exit status 0 when every file was hashed (and the list written), 2 otherwise; entries that are no
// files (FIFOs, sockets, devices met in a folder) are skipped with a warning and do not count. With
// --output nothing is written unless every file was hashed, so a list never silently lacks a file.
int RunSums(const TSumsOptions& Command);
