// The conversion error of the component library, and the strict number conversion that raises it.
#pragma once

#include <QString>

#include "TextError.h"

class EQelConvertError : public ETextError {
public:
    using ETextError::ETextError;
};

// A decimal 32-bit signed integer: an optional sign and digits, nothing else (no spaces).
qint32 QelStrToInt(const QString& Text);
