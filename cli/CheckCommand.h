// tessaly-cli check: verifies every entry of checksum lists (GNU, BSD tagged, SFV).
#pragma once

#include "CliOptions.h"

// Prints one line per entry on standard output and a summary per list on standard error.
// Exit status: 0 when every entry verified OK and at least one was verified, 1 when a hash
// differs, 2 when an entry is missing (unless ignored) or unreadable, nothing was verified, a
// list could not be read or held no entry, or (strict) a line was malformed.
int RunCheck(const TCheckOptions& Command);
