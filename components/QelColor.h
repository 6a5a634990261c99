// Colours as the toolkit's font strings name them: a standard or system colour constant
// ("clRed", "clWindowText") or "$" and eight hexadecimal digits ($00BBGGRR).
#pragma once

#include "QelConvert.h"

#include <QString>

// $00BBGGRR for a colour of its own; system colours are $FF000000 plus the system index.
using TQelColor = qint32;

constexpr TQelColor clBlack = 0x000000;
constexpr TQelColor clMaroon = 0x000080;
constexpr TQelColor clGreen = 0x008000;
constexpr TQelColor clOlive = 0x008080;
constexpr TQelColor clNavy = 0x800000;
constexpr TQelColor clPurple = 0x800080;
constexpr TQelColor clTeal = 0x808000;
constexpr TQelColor clGray = 0x808080;
constexpr TQelColor clSilver = 0xC0C0C0;
constexpr TQelColor clRed = 0x0000FF;
constexpr TQelColor clLime = 0x00FF00;
constexpr TQelColor clYellow = 0x00FFFF;
constexpr TQelColor clBlue = 0xFF0000;
constexpr TQelColor clFuchsia = 0xFF00FF;
constexpr TQelColor clAqua = 0xFFFF00;
constexpr TQelColor clWhite = 0xFFFFFF;
constexpr TQelColor clWindowText = TQelColor(0xFF000008);
constexpr TQelColor clWindow = TQelColor(0xFF000005);
constexpr TQelColor clBtnFace = TQelColor(0xFF00000F);

// The constant's name, else "$" and eight upper-case hexadecimal digits.
QString QelColorToString(TQelColor Color);
// A constant's name (any case) or "$" and one to eight hexadecimal digits; raises EQelConvertError otherwise.
TQelColor QelStringToColor(const QString& Text);
