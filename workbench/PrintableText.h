// Text that comes from files anyone may have written (a filed hash, a name), made safe to show:
// control characters and the bidirectional overrides that could break a table line or reach a
// terminal as a command are written as escapes.
#pragma once

#include <QString>

// "\\" for a backslash, "\t", "\n" and "\r", "\xHH" for the other C0 controls and DEL, "\xHH" in
// upper case for a byte of a name that is not UTF-8 (see filenames::Decode), "\uHHHH"
// for the C1 controls and the bidirectional embedding, override and isolate characters; every
// other character as it is.
QString PrintableText(const QString& Text);

// The C1 controls and the bidirectional controls: characters that are valid text in any format
// but can act on a terminal or reorder what it shows.
bool IsHiddenControl(char16_t Character);

// Text for a terminal that keeps its own line breaks and tabs: every other character that
// PrintableText escapes is escaped (a message that quotes a name with an escape sequence).
QString TerminalText(const QString& Text);
