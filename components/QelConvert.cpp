// Strict decimal conversion: digits with an optional sign, anything else raises.
#include "QelConvert.h"

#include <limits>

qint32 QelStrToInt(const QString& Text)
{
    qsizetype i = 0;
    bool Negative = false;
    // At most one leading sign is taken. "--5" or "+-5" then fails in the digit loop.
    if (i < Text.size() && (Text.at(i) == QLatin1Char('-') || Text.at(i) == QLatin1Char('+'))) {
        Negative = Text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Empty text or a lone sign is refused here, before any digit is read.
    if (i >= Text.size()) throw EQelConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    qint64 Value = 0;
    for (; i < Text.size(); ++i) {
        const char16_t U = Text.at(i).unicode();
        if (U < '0' || U > '9') throw EQelConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
        Value = Value * 10 + (U - '0');
        // The running total may reach 2^31 only so that -2147483648 can pass. Anything larger
        // raises at once, which also keeps a long digit string from overflowing the 64-bit total.
        if (Value > qint64(1) << 31)
            throw EQelConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    }
    if (Negative) Value = -Value;
    // A positive 2^31 passes the loop but not this check. So "+2147483648" raises while
    // "-2147483648" returns.
    if (Value > std::numeric_limits<qint32>::max())
        throw EQelConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return qint32(Value);
}
