// Colour names and constants to and from the toolkit's font strings, without a display.
#include "QelColor.h"

#include <cctype>

namespace {

struct TColorName {
    TQelColor Color;
    const char* Name;
};

// Builds a system colour as the header describes: all ones in the top byte and the index in the
// low bits. For example, System(13) is 0xFF00000D.
constexpr TQelColor System(int Index)
{
    return TQelColor(0xFF000000u | unsigned(Index));
}

// Standard colours, then the system colours by their system index.
constexpr TColorName ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {System(0), "clScrollBar"},
    {System(1), "clBackground"},
    {System(2), "clActiveCaption"},
    {System(3), "clInactiveCaption"},
    {System(4), "clMenu"},
    {System(5), "clWindow"},
    {System(6), "clWindowFrame"},
    {System(7), "clMenuText"},
    {System(8), "clWindowText"},
    {System(9), "clCaptionText"},
    {System(10), "clActiveBorder"},
    {System(11), "clInactiveBorder"},
    {System(12), "clAppWorkSpace"},
    {System(13), "clHighlight"},
    {System(14), "clHighlightText"},
    {System(15), "clBtnFace"},
    {System(16), "clBtnShadow"},
    {System(17), "clGrayText"},
    {System(18), "clBtnText"},
    {System(19), "clInactiveCaptionText"},
    {System(20), "clBtnHighlight"},
    {System(21), "cl3DDkShadow"},
    {System(22), "cl3DLight"},
    {System(23), "clInfoText"},
    {System(24), "clInfoBk"},
    {System(26), "clHotLight"},
    {System(27), "clGradientActiveCaption"},
    {System(28), "clGradientInactiveCaption"},
    {System(29), "clMenuHighlight"},
    {System(30), "clMenuBar"},
    {0x1FFFFFFF, "clNone"},
    {0x20000000, "clDefault"},
};

} // namespace

// The table is searched in order, so the first entry with an equal value gives the name.
QString QelColorToString(TQelColor Color)
{
    for (const TColorName& Entry : ColorNames)
        if (Entry.Color == Color) return QString::fromLatin1(Entry.Name);
    // A value that is in no entry, such as System(25) or 0x123456, prints as "$FF000019" or
    // "$00123456". The width of eight and the cast to quint32 keep leading zeros and the top byte.
    return QStringLiteral("$%1").arg(quint32(Color), 8, 16, QLatin1Char('0')).toUpper();
}

TQelColor QelStringToColor(const QString& Text)
{
    // A name wins over hex, and case is ignored, so "CLRED" gives clRed.
    for (const TColorName& Entry : ColorNames)
        if (Text.compare(QLatin1String(Entry.Name), Qt::CaseInsensitive) == 0) return Entry.Color;
    // A "$" needs one to eight digits. "$" alone or more than eight digits falls through to the
    // error.
    if (Text.startsWith(QLatin1Char('$')) && Text.size() >= 2 && Text.size() <= 9) {
        bool Ok = true;
        for (qsizetype i = 1; i < Text.size(); ++i)
            Ok = Ok && isxdigit(Text.at(i).unicode() < 128 ? int(Text.at(i).unicode()) : 'x');
        // Fewer than eight digits are read as the low digits, so "$FF" gives 0x000000FF (clRed).
        // Eight digits with a top bit set wrap into a negative qint32, which is how system colours
        // are stored.
        if (Ok) return TQelColor(Text.mid(1).toUInt(nullptr, 16));
    }
    throw EQelConvertError(QStringLiteral("'%1' is not a valid colour").arg(Text));
}
