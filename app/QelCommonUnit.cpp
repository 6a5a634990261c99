// The standard font rule applied to forms and their controls.
#include "QelCommonUnit.h"

#include "QelAppUpdate.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

QFont QelStandardFont()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

QFont QelTextFont()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

void QelSetStandardFont(QFont& Font, TQelFontChoice Choice)
{
    const QFont chosen = Choice == fcText ? QelTextFont() : QelStandardFont();
    // families() can be empty when the chosen font names a single family, so family() is used
    // instead and Font always receives at least one family name.
    Font.setFamilies(chosen.families().isEmpty() ? QStringList{chosen.family()} : chosen.families());
    // Only the unit the chosen font was sized in is positive, the other reads -1, so its size is
    // copied in that unit; if neither is set, Font keeps its own size.
    if (chosen.pointSizeF() > 0)
        Font.setPointSizeF(chosen.pointSizeF());
    else if (chosen.pixelSize() > 0)
        Font.setPixelSize(chosen.pixelSize());
}

void QelSetStandardFont(QWidget* Widget, TQelFontChoice Choice)
{
    if (!Widget) return;
    if (Choice == fcAutomatic) {
        // Multi-line text controls get the text role and every other widget the standard role.
        const bool multiLine = qobject_cast<QPlainTextEdit*>(Widget) || qobject_cast<QTextEdit*>(Widget);
        Choice = multiLine ? fcText : fcStandard;
    }
    QFont font = Widget->font();
    QelSetStandardFont(font, Choice);
    Widget->setFont(font);
}

void QelSetStandardFont(TQelAppUpdateFont& Font, TQelFontChoice Choice)
{
    // A font record has no widget to inspect, so the automatic choice falls back to the standard
    // role here.
    QelSetStandardFont(Font.Font, Choice == fcText ? fcText : fcStandard);
}

void QelSetStandardFont(TQelAppUpdate& AppUpdate)
{
    // Each font is edited in a local variable and then handed back through its setter; editing the
    // local alone would leave AppUpdate unchanged.
    TQelAppUpdateFont font = AppUpdate.Font();
    QelSetStandardFont(font, fcStandard);
    AppUpdate.SetFont(font);
    TQelAppUpdateFont readme = AppUpdate.FontReadme();
    QelSetStandardFont(readme, fcText);
    AppUpdate.SetFontReadme(readme);
}
