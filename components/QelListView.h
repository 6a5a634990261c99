// TQelListView: a report-style list that sorts itself on header clicks, shows an arrow in the
// sorted column's header, compares cells by type (date and time, number, IPv4 address, text) and
// finds rows containing a text.
//
// The view works with any QAbstractItemModel: a row's caption is column 0 and its sub-items are
// the following columns (display texts). A view cannot reorder another model's rows by itself, so
// it asks SortRows to do it; by default that calls the model's own sort(). A model that sorts with
// this view's rules asks SortOrder for the order of its rows (a large one), or takes Compare as
// its comparison and sorts in the direction it is given.
#pragma once

#include <QDialog>
#include <QHash>
#include <QHeaderView>
#include <QModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;

enum TFindOption { foCaseSensitive, foIgnoreAccentedChars };

// A set of TFindOption.
class TFindOptions {
public:
    TFindOptions() = default;
    TFindOptions(std::initializer_list<TFindOption> Options)
    {
        for (TFindOption Option : Options)
            Include(Option);
    }
    bool Contains(TFindOption Option) const { return (FBits & Bit(Option)) != 0; }
    void Include(TFindOption Option) { FBits |= Bit(Option); }
    void Exclude(TFindOption Option) { FBits &= ~Bit(Option); }
    bool operator==(const TFindOptions&) const = default;

private:
    static unsigned Bit(TFindOption Option) { return 1u << static_cast<unsigned>(Option); }
    unsigned FBits = 0;
};

// (Sender, ColumnIndex, Str1, Str2, var Res, var Handled)
using TQelOnCustomSort = std::function<void(QObject* Sender, int ColumnIndex, const QString& Str1, const QString& Str2,
                                            int& Res, bool& Handled)>;
// (Sender, Item, FindText, var Res, var Handled); Item is the row's index in column 0.
using TQelOnCustomFind =
    std::function<void(QObject* Sender, const QModelIndex& Item, const QString& FindText, bool& Res, bool& Handled)>;
// (Sender, Column): a header click.
using TQelOnColumnClick = std::function<void(QObject* Sender, int Column)>;
// Reorders the rows of the view's model by one column.
using TQelSortRows = std::function<void(int ColumnIndex, bool Ascending)>;

// The modeless find dialog: a text field and a Find Next button.
class IQelWidgetPrompts;

class TQelFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TQelFindDialog(QWidget* Parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString& Text);
    QLineEdit* FindEdit() const { return FFindEdit; }
    QPushButton* FindButton() const { return FFindButton; }

signals:
    // The Find Next button was pressed.
    void FindRequested();

private:
    QLineEdit* FFindEdit;
    QPushButton* FFindButton;
};

class TQelListView : public QTreeView {
    Q_OBJECT

public:
    // Prompts shows the find's results; it must outlive the view.
    explicit TQelListView(IQelWidgetPrompts& Prompts, QWidget* Parent = nullptr);
    ~TQelListView() override;

    // The width a column needs to show every cell whole.
    int ContentWidth(int Column) const { return sizeHintForColumn(Column); }

    // Sorts by ColumnIndex (0 = captions); nothing when the view has no columns.
    void Sort(int ColumnIndex, bool SortAscending);
    // Repeats the last sort, if one was ever done.
    void SortAsIs();
    int LastSortIndex() const { return FLastSortIndex; }
    bool LastSortAscending() const { return FLastSortAscending; }

    // The row comparison in ascending order for the column being sorted (LastSortIndex):
    // OnCustomSort when it handles the pair, else DefaultCompare. The direction is left to the
    // sorting model, which reverses the order for a descending sort.
    int Compare(const QString& Str1, const QString& Str2) const;
    int Compare(int ColumnIndex, const QString& Str1, const QString& Str2) const;
    // The order of rows whose cells in ColumnIndex read Texts (Order[i] is the row that comes
    // i-th), with Compare's rule and the direction applied; rows that compare equal keep their
    // order. Each cell is read once, so a large list sorts in well under a second.
    std::vector<std::size_t> SortOrder(int ColumnIndex, const std::vector<QString>& Texts, bool Ascending) const;
    // -1, 0 or 1: dates and times, then numbers, then IPv4 addresses, then text ignoring case.
    static int DefaultCompare(const QString& Str1, const QString& Str2);

    // The typed values the comparison recognises, with the user's locale settings.
    // Date-time values count milliseconds from 30 December 1899 at midnight.
    static std::optional<qint64> DateTimeValue(const QString& Text);
    static std::optional<double> NumberValue(const QString& Text);
    // The key of an address (g1*10^9 + g2*10^6 + g3*10^3 + g4); nothing when the text is no address.
    static std::optional<qint64> IPv4Key(const QString& Text);

    // The find text normalisation: accents removed with the find table, then A-Z lowered.
    static QString NormalizeFindText(const QString& Text, TFindOptions Options);

    // Opens a new, empty find dialog (modeless).
    void Find();
    // Searches for Text without showing the dialog.
    void FindText(const QString& Text);
    // Searches again for the dialog's text.
    void FindNext();
    // The next search starts at the selected row.
    void FindRefresh();
    // Whether the row matches FindText with the find options and OnCustomFind.
    bool RowMatches(int Row, const QString& FindText) const;

    TFindOptions FindOptions() const { return FFindOptions; }
    void SetFindOptions(TFindOptions Value) { FFindOptions = Value; }
    TQelFindDialog* FindDialog() const { return FFindDialog; }

    // The arrow images: a transparent one, the up arrow and the down arrow, 16 x 16.
    const QList<QPixmap>& ArrowImages() const { return FArrows; }
    int IndexUp() const { return FIndexUp; }
    int IndexDown() const { return FIndexDown; }
    // The image index shown in a column's header, -1 for none.
    int HeaderImageIndex(int Column) const { return FHeaderImages.value(Column, -1); }
    // The 9 x 6 arrow bitmaps "ARROW_UP" and "ARROW_DOWN" (grey on magenta); null for another name.
    static QImage ArrowBitmap(const QString& Name);

    // The column-click handler that sorts; OnColumnClick calls it unless the owner replaces it.
    void ColumnClick(int Column);

    TQelOnCustomSort OnCustomSort;
    TQelOnCustomFind OnCustomFind;
    TQelOnColumnClick OnColumnClick;
    TQelSortRows SortRows;

    // A row is what is selected: bringing it into view scrolls up or down, never sideways to the
    // cell that was clicked (which would hide the row's first columns).
    void scrollTo(const QModelIndex& Index, ScrollHint Hint = EnsureVisible) override;

protected:
    // Shift+F10, the popup-menu key of keyboards without a Menu key, opens the popup menu at the
    // current row, as the Menu key does.
    void keyPressEvent(QKeyEvent* Event) override;

private:
    // OnCustomSort's verdict on a pair; false when there is no handler or it passes.
    bool CustomCompare(int ColumnIndex, const QString& Str1, const QString& Str2, int& Res) const;
    void SortItems();
    void SetHeaderImage(int Column, int ImageIndex);
    int ColumnCount() const;
    QString CellText(int Row, int Column) const;
    void PrepareFind(const QString& Text);
    void Search();
    void MakeArrows();

    IQelWidgetPrompts& FPrompts;
    QList<QPixmap> FArrows;
    QPointer<TQelFindDialog> FFindDialog;
    int FFindOldStartPos = -1;
    TFindOptions FFindOptions{foIgnoreAccentedChars};
    int FFindStartPos = 0;
    int FIndexDown = -1;
    int FIndexUp = -1;
    bool FLastSortAscending = true;
    int FLastSortIndex = -1;
    QHash<int, int> FHeaderImages;
};
