// The standard font rule: two font roles, a standard font for controls and a text font for
// multi-line text, applied to forms and components when they are created.
#pragma once

#include <QFont>

class QWidget;
class TQelAppUpdate;
struct TQelAppUpdateFont;

enum TQelFontChoice { fcAutomatic, fcStandard, fcText };

// The desktop's general font; the two roles keep their names where the desktop has one font.
QFont QelStandardFont();
QFont QelTextFont();

// Sets the family and size of Font to the chosen role.
void QelSetStandardFont(QFont& Font, TQelFontChoice Choice);
// A widget's font: the automatic choice takes the text font for multi-line text controls and
// the standard font for everything else.
void QelSetStandardFont(QWidget* Widget, TQelFontChoice Choice = fcAutomatic);
void QelSetStandardFont(TQelAppUpdateFont& Font, TQelFontChoice Choice);
// The update checker's box font (standard) and readme font (text).
void QelSetStandardFont(TQelAppUpdate& AppUpdate);
