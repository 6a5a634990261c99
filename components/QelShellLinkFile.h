// The shell shortcut file format (".lnk", the binary shell-link format): description, target,
// working directory, arguments, show command, hot key and icon location. Needs nothing beyond
// Qt Core, so programs without a display read shortcuts too.
//
// The reader takes the Unicode form of every string the file holds, so no character of a
// target is lost. The target comes from the link-info block (the network path first, else the
// local path), else from the environment-variable block, else from the relative path resolved
// against the shortcut's folder; a target held only in the shell ID list is not decoded.
// Paths in Windows form (a drive letter, "\\server\share", or a relative path with "\" and no
// "/") come back with "/" separators; a path starting with "/" is kept as stored.
//
// The writer stores the target in a link-info block with a local base path (8-bit and UTF-16
// forms) and every string in UTF-16; it writes no ID list.
#pragma once

#include "QelLangType.h"

#include <QString>

#include "TextError.h"

class EQelShellLink : public ETextError {
public:
    using ETextError::ETextError;
};

// The show commands the format stores.
inline constexpr quint32 QelShowNormal = 1;
inline constexpr quint32 QelShowMaximized = 3;
inline constexpr quint32 QelShowMinNoActive = 7;

// Files larger than this are not shortcuts; the reader refuses them unread.
inline constexpr qint64 QelShellLinkMaxFileSize = qint64(1) << 20;

// What a shortcut file holds, paths already in "/" form.
struct TQelShellLinkData {
    QString Target;
    QString Description;
    QString WorkingDir;
    QString Arguments;
    QString IconFileName;
    qint32 IconIndex = 0;
    quint32 ShowCommand = 0;
    quint16 HotKey = 0; // virtual key in the low byte; 1 Shift, 2 Ctrl, 4 Alt in the high byte
};

// The language of the messages below, shared by every shortcut reader and writer.
void QelSetShellLinkLangType(TLangType Value);

// Raises "Link not found." when no file is there and "Read error." when it cannot be read or is
// not a well-formed shortcut.
TQelShellLinkData QelReadShellLink(const QString& FileName);
// Replaces FileName atomically; raises "Write error.".
void QelWriteShellLink(const QString& FileName, const TQelShellLinkData& Link);
