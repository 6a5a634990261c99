// tessaly-cli check: verifies every entry of checksum lists (GNU, BSD tagged, SFV).
#pragma once

#include "CliOptions.h"

class TRegistryStores;

// Prints one line per entry on standard output and a summary per list on standard error.
// Exit status: 0 when every entry verified OK and at least one was verified, 1 when a hash
// differs, 2 when an entry is missing (unless ignored) or unreadable, nothing was verified, a
// list could not be read or held no entry, or (strict) a line was malformed. A list's signature is
// checked first (Stores gives the Trusted signers setting): a BAD one makes the status at least 1,
// and so does anything but a good one by a trusted signer when one is required.
int RunCheck(const TCheckOptions& Command, TRegistryStores& Stores);
