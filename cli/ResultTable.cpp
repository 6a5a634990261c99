// The result rows of tessaly-cli as an aligned table, tab-separated lines or json.
#include "ResultTable.h"
#include "PrintableText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// Filed hashes come from files anyone may have written: in the line formats they are escaped, so
// they can neither split a field nor reach the terminal as a control sequence.
std::array<QString, 4> Cells(const TResultRow& row)
{
    return {PrintableText(row.Caption), PrintableText(row.Computed), PrintableText(row.Filed),
            PrintableText(VerdictText(row.Verdict))};
}

QString Table(const std::vector<TResultRow>& rows)
{
    const std::array<QString, 4> header = {QStringLiteral("Hash Type"), QStringLiteral("Hash (Computed)"),
                                           QStringLiteral("Hash (Filed)"), QStringLiteral("Mismatch")};
    std::array<qsizetype, 4> width{};
    for (int c = 0; c < 4; ++c)
        width[c] = header[c].size();
    for (const TResultRow& row : rows) {
        const auto cells = Cells(row);
        for (int c = 0; c < 4; ++c)
            width[c] = std::max(width[c], cells[c].size());
    }
    auto line = [&](const std::array<QString, 4>& cells) {
        QString text;
        for (int c = 0; c < 4; ++c)
            text += c < 3 ? cells[c].leftJustified(width[c] + 2) : cells[c];
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text + QLatin1Char('\n');
    };
    QString out = line(header);
    for (const TResultRow& row : rows)
        out += line(Cells(row));
    return out;
}

QString Tsv(const std::vector<TResultRow>& rows)
{
    QString out;
    for (const TResultRow& row : rows) {
        const auto cells = Cells(row);
        out += QStringList(cells.begin(), cells.end()).join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

QJsonArray RowsJson(const std::vector<TResultRow>& Rows)
{
    QJsonArray array;
    for (const TResultRow& row : Rows)
        array.append(QJsonObject{{QStringLiteral("type"), row.Caption},
                                 {QStringLiteral("computed"), row.Computed},
                                 {QStringLiteral("filed"), row.Filed},
                                 {QStringLiteral("mismatch"), VerdictText(row.Verdict)},
                                 {QStringLiteral("filedFrom"), row.FiledFrom}});
    return array;
}

QString TerminalSafeJson(const QJsonArray& Array)
{
    // JSON escapes the C0 controls itself; the C1 controls and bidirectional overrides, valid JSON
    // as they are, are escaped too so that printing the document to a terminal is harmless.
    const QString json = QString::fromUtf8(QJsonDocument(Array).toJson(QJsonDocument::Indented));
    QString out;
    out.reserve(json.size());
    for (const QChar ch : json) {
        if (IsHiddenControl(ch.unicode()))
            out += QStringLiteral("\\u%1").arg(unsigned(ch.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

QString FormatRows(const std::vector<TResultRow>& Rows, TOutputFormat Format)
{
    switch (Format) {
    case TOutputFormat::Tsv:
        return Tsv(Rows);
    case TOutputFormat::Json:
        return TerminalSafeJson(RowsJson(Rows));
    case TOutputFormat::Table:
    case TOutputFormat::Gnu:
        break;
    }
    return Table(Rows);
}
