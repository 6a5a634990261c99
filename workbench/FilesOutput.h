// What the files window writes: a checksum list of its rows that the common tools' check modes
// accept, and the companion hash file of each row by the Generate rules.
#pragma once

#include "FilesRun.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace filesoutput {

// The list's usual name: "SHA256SUMS", "MD5SUMS", ... for one type, "CHECKSUMS" for several.
QString DefaultListName(const std::vector<THashType>& Types);

// Whether the rows hold several types, so the list needs the tagged form.
bool NeedsTags(const TFileRows& Rows);

// The list of Rows in their order: GNU lines for one type, BSD tagged lines for several; names
// relative to ListFile's folder, written as the disk spells them and escaped as sha256sum escapes
// them; hashes in lower case. Rows without a computed hash are left out (Left counts them).
QByteArray ListText(const TFileRows& Rows, const QString& ListFile, int& Left);

// Writes the list as a whole or not at all. Raises EQelFileError naming ListFile and the reason.
void SaveList(const TFileRows& Rows, const QString& ListFile);

// The companion hash file a row's computed hash is written to.
QString CompanionOf(const TFileRow& Row);

struct TWriteFailure {
    QString HashFile;
    QString Reason;
};

// Writes the companion of every row with a computed hash (Generate's rules: the file's name when
// IncludeFileName, binary mode unless IgnoreBinaryMode, the old file kept as a backup). A row
// whose file was written shows its hash as filed there; the others are left as they were and
// their failures returned, in row order.
std::vector<TWriteFailure> GenerateHashFiles(TFileRows& Rows, bool IncludeFileName, bool IgnoreBinaryMode);

} // namespace filesoutput
