// Colours as the toolkit paints them: system colour constants resolved against the palette.
#include "QelColorPaint.h"

QColor QelColorToQColor(TQelColor Color, const QPalette& Palette)
{
    const auto Value = quint32(Color);
    // The top byte alone picks the branch: all ones means a system colour, whose low byte is the
    // system index looked up in the palette. For example, clWindow (0xFF000005) gives the
    // palette's Base colour.
    if ((Value & 0xFF000000u) == 0xFF000000u) {
        switch (Value & 0xFFu) {
        case 5:
            return Palette.color(QPalette::Base);
        case 7:
        case 8:
            return Palette.color(QPalette::WindowText);
        case 13:
        case 29:
            return Palette.color(QPalette::Highlight);
        case 14:
            return Palette.color(QPalette::HighlightedText);
        case 15:
            return Palette.color(QPalette::Button);
        case 16:
            return Palette.color(QPalette::Dark);
        case 17:
            return Palette.color(QPalette::Disabled, QPalette::Text);
        case 18:
            return Palette.color(QPalette::ButtonText);
        case 20:
            return Palette.color(QPalette::Light);
        case 21:
            return Palette.color(QPalette::Shadow);
        case 22:
            return Palette.color(QPalette::Midlight);
        case 23:
            return Palette.color(QPalette::ToolTipText);
        case 24:
            return Palette.color(QPalette::ToolTipBase);
        case 26:
            return Palette.color(QPalette::Link);
        default:
            // Any system index without a case of its own, such as 0 or 27, paints with the
            // palette's Window colour.
            return Palette.color(QPalette::Window);
        }
    }
    // For a colour of its own, the low byte is red, the next is green and the third is blue. For
    // example, clRed (0x0000FF) becomes QColor(255, 0, 0).
    return QColor(int(Value & 0xFF), int((Value >> 8) & 0xFF), int((Value >> 16) & 0xFF));
}

TQelColor QelColorFromQColor(const QColor& Color)
{
    // Converts to RGB first so that an HSV or CMYK QColor still gives its red, green and blue
    // parts. Alpha is dropped and the top byte stays zero, so a system colour never comes back
    // from this.
    const QColor Rgb = Color.toRgb();
    return TQelColor(unsigned(Rgb.red()) | (unsigned(Rgb.green()) << 8) | (unsigned(Rgb.blue()) << 16));
}
