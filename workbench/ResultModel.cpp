#include "ResultModel.h"

#include <algorithm>

TResultModel::TResultModel(QObject* Parent)
    : QAbstractTableModel(Parent)
    , fCompare([](const QString& a, const QString& b) { return QString::localeAwareCompare(a.toLower(), b.toLower()); })
{
}

int TResultModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : Count(); }

int TResultModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : ColumnCount; }

QString TResultModel::Cell(const TResultRow& Row, int Column)
{
    switch (Column) {
    case colHashType: return Row.Caption;
    case colComputed: return Row.Computed;
    case colFiled: return Row.Filed;
    case colMismatch: return Row.Mismatch;
    default: return {};
    }
}

QVariant TResultModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= Count()) return {};
    const TResultRow& row = Row(Index.row());
    if (Role == Qt::DisplayRole) return Cell(row, Index.column());
    if (Role == ImageIndexRole) return row.ImageIndex;
    return {};
}

QVariant TResultModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
    static const char* const captions[] = {"Hash Type", "Hash (Computed)", "Hash (Filed)", "Mismatch"};
    return Section >= 0 && Section < ColumnCount ? QString::fromLatin1(captions[Section]) : QVariant();
}

void TResultModel::Clear()
{
    if (fRows.empty()) return;
    beginResetModel();
    fRows.clear();
    endResetModel();
}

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
    fRows.at(static_cast<std::size_t>(Index)) = Row;
    emit dataChanged(index(Index, 0), index(Index, ColumnCount - 1));
}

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
    emit layoutAboutToBeChanged();
    std::stable_sort(fRows.begin(), fRows.end(), [&](const TResultRow& a, const TResultRow& b) {
        const int order = fCompare(Cell(a, Column), Cell(b, Column));
        return Ascending ? order < 0 : order > 0;
    });
    emit layoutChanged();
}
