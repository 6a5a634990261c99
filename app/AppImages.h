// The program's pictures: the desktop theme's icon where it has a fitting one, else our own
// drawing, so the program looks the same without any icon theme installed.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>

namespace appimages {

// The shared image list: 0 match, 1 mismatch, 2 not available (the verdict images), 3 the
// file box's browse button.
enum TSharedImage { siMatch = 0, siMismatch = 1, siNotAvailable = 2, siBrowse = 3 };
QIcon SharedImage(int Index);

// The text colour of a verdict (a shared image index) on Palette: black, red or grey; on a dark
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
