// The files window's rows, batched in and sorted on demand.
#include "FilesModel.h"

#include "PrintableText.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

TFilesModel::TFilesModel(QObject* Parent)
    : QAbstractTableModel(Parent)
{
}

int TFilesModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : Count();
}

int TFilesModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

// Gives one column's text for a row and is shared by display, tooltip, sorting and RowText, so
// they all show the same; a negative size shows empty, and the last column shows the reason
// instead of the source for an unreadable row.
QString TFilesModel::Cell(const TFileRow& Row, int Column)
{
    switch (Column) {
    case colFile:
        return PrintableText(Row.File);
    case colSize:
        return Row.Size < 0 ? QString() : QLocale().toString(Row.Size);
    case colType:
        return GetHashNameFromHashType(Row.Type);
    case colComputed:
        return Row.Computed;
    case colFiled:
        return PrintableText(Row.Filed);
    case colMismatch:
        return VerdictText(Row.Verdict);
    case colFiledFrom:
        return PrintableText(Row.Unreadable() ? Row.Reason : Row.FiledFrom);
    }
    return {};
}

QVariant TFilesModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= Count()) return {};
    const TFileRow& row = Row(Index.row());
    switch (Role) {
    case Qt::DisplayRole:
        return Cell(row, Index.column());
    case Qt::ToolTipRole:
        // A cell too narrow for its text shows it whole here.
        return Index.column() == colSize || Index.column() == colType ? QVariant() : Cell(row, Index.column());
    case Qt::TextAlignmentRole:
        if (Index.column() == colSize) return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case ImageIndexRole:
        return VerdictImage(row.Verdict);
    }
    return {};
}

QVariant TFilesModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
    switch (Section) {
    case colFile:
        return QStringLiteral("File");
    case colSize:
        return QStringLiteral("Size");
    case colType:
        return QStringLiteral("Hash Type");
    case colComputed:
        return QStringLiteral("Hash Computed");
    case colFiled:
        return QStringLiteral("Hash Filed");
    case colMismatch:
        return QStringLiteral("Mismatch");
    case colFiledFrom:
        return QStringLiteral("Filed In / Reason");
    }
    return {};
}

// Moves the batch in under one insert signal and empties Rows so the caller can refill it; an
// empty batch returns before beginInsertRows, whose last row would then fall before its first.
void TFilesModel::Append(TFileRows& Rows)
{
    if (Rows.empty()) return;
    beginInsertRows({}, Count(), Count() + int(Rows.size()) - 1);
    for (TFileRow& row : Rows)
        fRows.push_back(std::move(row));
    endInsertRows();
    Rows.clear();
}

void TFilesModel::SetRow(int Index, const TFileRow& Row)
{
    // An index outside the rows is ignored; otherwise every column of that row is reported
    // changed.
    if (Index < 0 || Index >= Count()) return;
    fRows[std::size_t(Index)] = Row;
    emit dataChanged(index(Index, 0), index(Index, ColumnCount - 1));
}

void TFilesModel::Clear()
{
    beginResetModel();
    fRows.clear();
    endResetModel();
}

// Puts rows back in WalkOrder; when they already are, it returns without emitting layout signals,
// and the stable sort keeps rows of equal WalkOrder as they stand.
void TFilesModel::SortByWalk()
{
    std::vector<qint64> walk(fRows.size());
    for (std::size_t i = 0; i < fRows.size(); ++i)
        walk[i] = fRows[i].WalkOrder;
    if (std::is_sorted(walk.begin(), walk.end())) return;
    std::vector<std::size_t> order(fRows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&walk](std::size_t a, std::size_t b) { return walk[a] < walk[b]; });
    Reorder(order);
}

void TFilesModel::Sort(int Column, bool Ascending)
{
    if (Column < 0 || Column >= ColumnCount || fRows.empty()) return;
    std::vector<std::size_t> order(fRows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    const auto sort = [&](const auto& compare) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int c = compare(a, b);
            // Descending inverts the comparison rather than reversing the result, so the stable
            // sort keeps rows that compare equal in their present order either way.
            return Ascending ? c < 0 : c > 0;
        });
    };
    if (Column == colSize) {
        sort([this](std::size_t a, std::size_t b) {
            // Sizes compare as numbers giving -1, 0 or 1, so an unknown size of -1 comes first
            // when ascending.
            return (fRows[a].Size > fRows[b].Size) - (fRows[a].Size < fRows[b].Size);
        });
    } else {
        // Each cell's text is made once, not once per comparison.
        std::vector<QString> texts(fRows.size());
        for (std::size_t i = 0; i < fRows.size(); ++i)
            texts[i] = Cell(fRows[i], Column);
        // A fSortOrder, when set, is handed the texts and the direction and returns the whole
        // order itself; otherwise the texts compare in the locale's order.
        if (fSortOrder)
            order = fSortOrder(Column, texts, Ascending);
        else
            sort([&texts](std::size_t a, std::size_t b) { return texts[a].localeAwareCompare(texts[b]); });
    }
    Reorder(order);
}

// Order[i] is the old index of the row that goes to place i; newRow inverts it to move persistent
// indexes. Each cycle is followed with one row held aside: for Order {2,0,1}, row 0 is held, place
// 0 takes row 2, place 2 takes row 1, and place 1 gets the held row 0, giving rows 2, 0, 1.
void TFilesModel::Reorder(const std::vector<std::size_t>& Order)
{
    const std::vector<std::size_t>& order = Order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are read before the rows move, so each old row can be mapped through
    // newRow to its new place.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> newRow(fRows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        newRow[order[i]] = int(i);
    // In place, cycle by cycle: rows are large, and a second copy of 100,000 of them costs more
    // than the sort.
    std::vector<bool> placed(fRows.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start]) continue;
        TFileRow held = std::move(fRows[start]);
        std::size_t at = start;
        while (order[at] != start) {
            fRows[at] = std::move(fRows[order[at]]);
            placed[at] = true;
            at = order[at];
        }
        fRows[at] = std::move(held);
        placed[at] = true;
    }
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after << this->index(newRow[std::size_t(index.row())], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Gives the row's cells as displayed, separated by tabs.
QString TFilesModel::RowText(int Index) const
{
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column)
        cells << Cell(Row(Index), column);
    return cells.join(QLatin1Char('\t'));
}
