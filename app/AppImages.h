// The program's pictures: the desktop theme's icon where it has a fitting one, else our own
// drawing, so the program looks the same without any icon theme installed.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>

#include "ResultRow.h"

namespace appimages {

// The shared image list: the verdict images (TVerdictImage) first, then the file box's browse
// button.
inline constexpr int siBrowse = viNotAvailable + 1;
QIcon SharedImage(int Index);

// The text colour of a verdict (a TVerdictImage) on Palette: black, red or grey; on a dark
// palette the palette's own text colour and a lighter red, which stay readable there.
QColor VerdictColour(int Image, const QPalette& Palette);

// The popup image list: 0 copy, 1 generate, 2 check all, 3 uncheck all.
enum TPopupImage { piCopy = 0, piGenerate = 1, piCheckAll = 2, piUncheckAll = 3 };
QIcon PopupImage(int Index);

QIcon AdvancedOptionsImage();
QIcon CheckForUpdatesImage();
QIcon AboutImage();
QIcon ApplicationIcon();

} // namespace appimages
