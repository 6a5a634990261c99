// Where a data file's filed hash of one type comes from, as the main window and the files window
// both find it: a list the user opened the file from, else its companion hash file, else the
// checksum lists beside it (lists that disagree make a mismatch).
#pragma once

#include "ChecksumList.h"
#include "ResultRow.h"

#include <QString>
#include <QStringList>

struct TFiledHash {
    QString Hash; // in the case asked for; empty when none was found
    QString From; // the hash file or list(s) it was read from
    bool ListsDisagree = false;
};

namespace filedhash {

// The hash a hash file holds, in Case; empty for a missing file. Raises EQelFileError when the
// file exists but cannot be read.
QString ReadHashFile(const QString& FileName, THashCase Case);

// The filed hash of Type: HashFile is the companion found for it (empty: none), NamedList the list
// the user opened the file from (empty: none). A companion or list that is there but cannot be
// read adds its message to ReadErrors, once.
TFiledHash Find(THashType Type, const QString& HashFile, checksumlist::TListLookup& Lists, const QString& NamedList,
                THashCase Case, QStringList& ReadErrors);

// Fills Row's filed hash, source and verdict from Filed.
void Apply(const TFiledHash& Filed, TResultRow& Row);

} // namespace filedhash
