// The conversion error of the component library, and the strict number conversion that raises it.
#pragma once

#include <QString>

#include "TessalyError.h"

class EQelConvertError : public ETessalyError
{
public:
    explicit EQelConvertError(const QString& Message);
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// A decimal 32-bit signed integer: an optional sign and digits, nothing else (no spaces).
qint32 QelStrToInt(const QString& Text);
