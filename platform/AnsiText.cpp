// Decoding 8-bit text: UTF-8 when it is valid, else Windows-1252.
#include "AnsiText.h"

#include <QStringDecoder>

namespace {

// Codes 128 to 159 of Windows-1252; the five undefined ones keep their own value.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t Windows1252ToUnicode(unsigned char Code)
{
    return Code >= 0x80 && Code < 0xA0 ? Windows1252High[Code - 0x80] : char16_t(Code);
}

QString DecodeUtf8OrWindows1252(const QByteArray& Bytes)
{
    QStringDecoder Utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString Text = Utf8.decode(Bytes);
    if (!Utf8.hasError()) return Text;
    Text.resize(Bytes.size());
    for (qsizetype I = 0; I < Bytes.size(); ++I)
        Text[I] = QChar(Windows1252ToUnicode(static_cast<unsigned char>(Bytes[I])));
    return Text;
}
