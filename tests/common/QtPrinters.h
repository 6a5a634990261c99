// Readable Qt strings in test failure output, for every suite that includes it.
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

inline void PrintTo(const QStringList& List, std::ostream* Out)
{
    *Out << '{';
    for (qsizetype I = 0; I < List.size(); ++I)
        *Out << (I ? ", \"" : "\"") << List[I].toStdString() << '"';
    *Out << '}';
}
