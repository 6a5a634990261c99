// Colour values as the toolkit paints them; the values themselves need no display (QelColor.h).
#pragma once

#include "QelColor.h"

#include <QColor>
#include <QPalette>

// The colour to paint with; system colours come from the palette.
QColor QelColorToQColor(TQelColor Color, const QPalette& Palette = QPalette());
TQelColor QelColorFromQColor(const QColor& Color);
