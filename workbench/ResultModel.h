// The result rows of the Compute command, as a table model the desktop list view shows.
#pragma once

#include "ResultRow.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class TResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { colHashType, colComputed, colFiled, colMismatch, ColumnCount };
    // The row's image index (0 match, 1 mismatch, 2 not available), for the view's verdict image.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    using TCompare = std::function<int(const QString&, const QString&)>;

    explicit TResultModel(QObject* Parent = nullptr);

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

    int Count() const { return static_cast<int>(fRows.size()); }
    const TResultRow& Row(int Index) const { return fRows.at(static_cast<std::size_t>(Index)); }
    const std::vector<TResultRow>& Rows() const { return fRows; }

    void Clear();
    int Add(const TResultRow& Row);
    void SetRow(int Index, const TResultRow& Row);

    // The first row whose column holds Text exactly: column 0 the caption, column c > 0 the
    // sub-item c - 1, a negative column any of them; -1 when none.
    int FindListItem(const QString& Text, int Column) const;

    // Sorts by one column's text with the view's comparison (locale-aware, ignoring case, unless
    // the view sets its own).
    void Sort(int Column, bool Ascending);
    void SetCompare(TCompare Compare) { fCompare = std::move(Compare); }

private:
    static QString Cell(const TResultRow& Row, int Column);

    std::vector<TResultRow> fRows;
    TCompare fCompare;
};
