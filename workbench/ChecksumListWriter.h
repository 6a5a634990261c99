// Lines of checksum lists as the common tools write them, so that `sha256sum -c` and the others
// accept what we write. Names are bytes, as the disk spells them (filenames::Encode).
#pragma once

#include "HashCatalogue.h"

#include <QByteArray>
#include <QByteArrayView>

namespace checksumlist {

// Appends "HASH  NAME" to List, ended by a line feed. As GNU sha256sum writes it, a name holding
// "\", a line feed or a carriage return has exactly those escaped ("\\", "\n", "\r") and the line
// starts with "\"; every other byte stays as it is.
void AppendGnuLine(QByteArray& List, QByteArrayView Hash, QByteArrayView Name);

// Appends "TAG (NAME) = HASH" with the tag the common tools use for the type (SHA256, RIPEMD160,
// BLAKE2b, SHA3-256, ...), escaped the same way, ended by a line feed.
void AppendTaggedLine(QByteArray& List, THashType Type, QByteArrayView Hash, QByteArrayView Name);

} // namespace checksumlist
