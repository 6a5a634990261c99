// 8-bit text as the whole program reads it where no byte-order mark says otherwise: UTF-8 when
// the bytes are valid UTF-8, else Windows-1252 (the settings store, shortcuts, text files).
#pragma once

#include <QByteArray>
#include <QString>

// The Unicode character of a Windows-1252 code; the five undefined codes map to themselves.
char16_t Windows1252ToUnicode(unsigned char Code);

QString DecodeUtf8OrWindows1252(const QByteArray& Bytes);
