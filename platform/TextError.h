// The exceptions with a text message: the message is kept once, in what() as the bytes a terminal shows,
// and Message() gives it back as text. Names in a message keep bytes that are not UTF-8, so the
// two forms convert through filenames:: rather than plain UTF-8.
#pragma once

#include "FileNames.h"
#include "TessalyError.h"

#include <QString>

class ETextError : public ETessalyError {
public:
    explicit ETextError(const QString& Message)
        : ETessalyError(filenames::Encode(Message).toStdString())
    {
    }
    QString Message() const { return filenames::Decode(QByteArrayView(what())); }
};
