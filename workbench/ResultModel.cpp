// The result rows as a table model: adding, replacing, sorting and what each cell shows.
#include "ResultModel.h"
#include "PrintableText.h"

#include <algorithm>

// Both texts are lowered before the locale-aware comparison, so sorting ignores letter case.
TResultModel::TResultModel(QObject* Parent)
    : QAbstractTableModel(Parent)
    , fCompare([](const QString& a, const QString& b) { return QString::localeAwareCompare(a.toLower(), b.toLower()); })
{
}

// The model is a flat table: any valid parent has no children.
int TResultModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : Count();
}

int TResultModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

// Returns the raw text. Sort and FindListItem work on it as it is; escaping is applied only in
// data. A column outside the four gives an empty string.
QString TResultModel::Cell(const TResultRow& Row, int Column)
{
    switch (Column) {
    case colHashType:
        return Row.Caption;
    case colComputed:
        return Row.Computed;
    case colFiled:
        return Row.Filed;
    case colMismatch:
        return VerdictText(Row.Verdict);
    default:
        return {};
    }
}

// A row past the end gives an empty variant. For a tooltip, an empty cell gives none. The filed
// column adds a line "from <source>", followed by ", <note>" when a note is set; every part is
// escaped.
QVariant TResultModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= Count()) return {};
    const TResultRow& row = Row(Index.row());
    // A filed hash is read from a file anyone may have written: shown with its controls escaped.
    if (Role == Qt::DisplayRole) return PrintableText(Cell(row, Index.column()));
    // The whole text, for a cell too narrow to show it.
    if (Role == Qt::ToolTipRole) {
        const QString text = Cell(row, Index.column());
        if (text.isEmpty()) return {};
        // The filed hash says where it was read from: a companion hash file or a checksum list.
        if (Index.column() == colFiled && !row.FiledFrom.isEmpty())
            return QVariant(PrintableText(text) + QStringLiteral("\nfrom ") + PrintableText(row.FiledFrom) +
                            (row.FiledNote.isEmpty() ? QString() : QStringLiteral(", ") + row.FiledNote));
        return QVariant(PrintableText(text));
    }
    if (Role == ImageIndexRole) return VerdictImage(row.Verdict);
    return {};
}

QVariant TResultModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
    // The captions are taken by section number, so their order has to follow the column numbers
    // Cell switches on.
    static const char* const captions[] = {"Hash Type", "Hash (Computed)", "Hash (Filed)", "Mismatch"};
    return Section >= 0 && Section < ColumnCount ? QString::fromLatin1(captions[Section]) : QVariant();
}

void TResultModel::Clear()
{
    // An empty model returns early, so views see no reset for nothing.
    if (fRows.empty()) return;
    beginResetModel();
    fRows.clear();
    endResetModel();
}

// Rows are only ever appended at the end. The insert notification around push_back tells views of
// the new last row, and its index is returned.
int TResultModel::Add(const TResultRow& Row)
{
    const int index = Count();
    beginInsertRows({}, index, index);
    fRows.push_back(Row);
    endInsertRows();
    return index;
}

void TResultModel::SetRow(int Index, const TResultRow& Row)
{
    // at() throws std::out_of_range for an index outside the rows. The whole row is reported
    // changed, every column.
    fRows.at(static_cast<std::size_t>(Index)) = Row;
    emit dataChanged(index(Index, 0), index(Index, ColumnCount - 1));
}

// Matches the raw cell text exactly, letter case included. A negative Column searches every
// column; one past the last matches nothing. The first row in the current order wins, and -1 means
// none.
int TResultModel::FindListItem(const QString& Text, int Column) const
{
    for (int i = 0; i < Count(); ++i) {
        const TResultRow& row = Row(i);
        if (Column < 0) {
            for (int c = 0; c < ColumnCount; ++c)
                if (Cell(row, c) == Text) return i;
        } else if (Column < ColumnCount && Cell(row, Column) == Text) {
            return i;
        }
    }
    return -1;
}

void TResultModel::Sort(int Column, bool Ascending)
{
    if (Column < 0 || Column >= ColumnCount) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Sort a permutation so selections and other persistent indexes can follow their rows.
    std::vector<int> order(fRows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // The stable sort keeps rows with equal cells in their present order, in both directions,
    // because each direction tests strictly.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int result = fCompare(Cell(fRows[static_cast<std::size_t>(a)], Column),
                                    Cell(fRows[static_cast<std::size_t>(b)], Column));
        return Ascending ? result < 0 : result > 0;
    });
    std::vector<TResultRow> sorted;
    sorted.reserve(fRows.size());
    // newRowOf maps an old row to its new one: order {2, 0, 1} gives newRowOf[2] = 0, newRowOf[0]
    // = 1 and newRowOf[1] = 2.
    std::vector<int> newRowOf(fRows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(fRows[static_cast<std::size_t>(order[i])]));
        newRowOf[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    }
    fRows = std::move(sorted);
    // Persistent indexes still hold old row numbers after fRows is replaced. They are moved
    // through newRowOf before layoutChanged, or selections would point at other rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after << this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
