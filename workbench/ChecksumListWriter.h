// Lines of checksum lists as the common tools write them, so that `sha256sum -c` and the others
// accept what we write.
#pragma once

#include "HashCatalogue.h"

#include <QString>

namespace checksumlist {

// "HASH  NAME" (a "\" first, and the name's "\", line feed and carriage return escaped, when the
// name holds one of them), ended by a line feed.
QString GnuLine(const QString& Hash, const QString& Name);

// "TAG (NAME) = HASH" with the tag the common tools use for the type (SHA256, RIPEMD160, ...),
// escaped the same way, ended by a line feed.
QString TaggedLine(THashType Type, const QString& Hash, const QString& Name);

} // namespace checksumlist
