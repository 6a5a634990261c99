// The rows of the files window as a table model: appended a batch at a time (one insert for many
// rows), sorted only when asked, so a run of 100,000 files neither re-sorts nor re-lays out the
// view per row.
#pragma once

#include "FilesRun.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class TFilesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colFile, colSize, colType, colComputed, colFiled, colMismatch, colFiledFrom, ColumnCount };
    // The row's verdict image index (0 match, 1 mismatch, 2 not available), as the main list's.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    // The order of rows whose cells in Column read Texts (Order[i] is the row that comes i-th),
    // stable, in the direction asked.
    using TSortOrder =
        std::function<std::vector<std::size_t>(int Column, const std::vector<QString>& Texts, bool Ascending)>;

    explicit TFilesModel(QObject* Parent = nullptr);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

    int Count() const { return int(fRows.size()); }
    const TFileRow& Row(int Index) const { return fRows.at(std::size_t(Index)); }
    const TFileRows& Rows() const { return fRows; }

    // Moves Rows to the end of the list, in one insertion.
    void Append(TFileRows& Rows);
    void SetRow(int Index, const TFileRow& Row);
    void Clear();

    // Sorts by a column's text in the view's order (sizes by their number); rows that compare
    // equal keep their order, so a file's types stay together in catalogue order.
    void Sort(int Column, bool Ascending);
    void SetSortOrder(TSortOrder SortOrder) { fSortOrder = std::move(SortOrder); }
    // Puts the rows in the order the walk found their files (each file's types in catalogue order).
    void SortByWalk();

    // The text a cell shows.
    static QString Cell(const TFileRow& Row, int Column);
    // The row's cells joined by tabs, for the clipboard.
    QString RowText(int Index) const;

private:
    // Puts the rows in Order (Order[i] is the row that comes i-th); selections follow their rows.
    void Reorder(const std::vector<std::size_t>& Order);

    TFileRows fRows;
    TSortOrder fSortOrder;
};
