// Lines of a VMware OVF package manifest (".mf"): TYPE(name)= hash.
#pragma once

#include "HashCatalogue.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace manifest {

// The name a line lists: between its first "(" and its first ")"; nothing without both.
std::optional<QString> ListedName(const QString& Line);

// The names the lines list, each once (letter case ignored), in the order they first appear.
QStringList ListedNames(const QStringList& Lines);

// When Line begins with Type + "(" + Name + ")" or Type + " (" + Name + ")" (case-sensitive, at
// the first character) for MD5, SHA1 or SHA256: the hash after the first "=", every space
// removed, not yet in the configured case.
std::optional<QString> MatchHash(const QString& Line, THashType Type, const QString& Name);

// The manifest's types, in the order a line is tested.
inline constexpr THashType ManifestTypes[] = {htMD5, htSHA1, htSHA256};

// The manifest's lines, decoded and split as a hash file's; none for a missing or non-regular
// file. Raises EQelFileError when the file exists but cannot be read.
QStringList LoadLines(const QString& FileName);

} // namespace manifest
