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

    using TCompare = std::function<int(const QString&, const QString&)>;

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

    // Sorts by a column's text with the view's comparison (sizes by their number); rows that
    // compare equal keep their order, so a file's types stay together in catalogue order.
    void Sort(int Column, bool Ascending);
    void SetCompare(TCompare Compare) { fCompare = std::move(Compare); }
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
    TCompare fCompare;
};
