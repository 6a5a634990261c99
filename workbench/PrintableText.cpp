// Escaping the characters of outside text that could act on a terminal or break a line.
#include "PrintableText.h"

#include "FileNames.h"

// The three ranges are the C1 controls U+0080 to U+009F, the embeddings and overrides U+202A to
// U+202E, and the isolates U+2066 to U+2069.
bool IsHiddenControl(char16_t Character)
{
    const char16_t c = Character;
    return (c >= 0x80 && c < 0xA0) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

namespace {

QString Escaped(const QString& Text, bool KeepLayout)
{
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar ch = Text[i];
        const char16_t c = ch.unicode();
        if (KeepLayout && (c == u'\\' || c == u'\t' || c == u'\n' || c == u'\r')) {
            out += ch;
            continue;
        }
        switch (c) {
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        default:
            break;
        }
        // A low surrogate right after a high one is half of a valid pair, so it is kept whatever
        // EscapedByte says of it.
        const bool paired = ch.isLowSurrogate() && i > 0 && Text[i - 1].isHighSurrogate();
        if (const int byte = filenames::EscapedByte(c); byte >= 0 && !paired)
            out += QLatin1String("\\x") + QString::number(byte, 16).toUpper();
        else if (c < 0x20 || c == 0x7F)
            out += QStringLiteral("\\x%1").arg(unsigned(c), 2, 16, QLatin1Char('0'));
        else if (IsHiddenControl(c))
            out += QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

} // namespace

QString PrintableText(const QString& Text)
{
    return Escaped(Text, false);
}

QString TerminalText(const QString& Text)
{
    return Escaped(Text, true);
}
