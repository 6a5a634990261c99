#include "QelListView.h"
#include "QelWidgetPrompts.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

// A plain table of texts that sorts with whatever comparison the view gives it.
class TTableModel : public QAbstractTableModel {
public:
    TTableModel(QList<QStringList> Rows, int Columns, QObject* Parent)
        : QAbstractTableModel(Parent)
        , FRows(std::move(Rows))
        , FColumns(Columns)
    {
    }
    int rowCount(const QModelIndex& Parent = {}) const override
    {
        return Parent.isValid() ? 0 : static_cast<int>(FRows.size());
    }
    int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : FColumns; }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (Role != Qt::DisplayRole) return {};
        const QStringList& Row = FRows.at(Index.row());
        return Index.column() < Row.size() ? QVariant(Row.at(Index.column())) : QVariant();
    }
    void SortBy(int Column, bool Ascending, const std::function<int(const QString&, const QString&)>& Compare)
    {
        emit layoutAboutToBeChanged();
        std::stable_sort(FRows.begin(), FRows.end(), [&](const QStringList& A, const QStringList& B) {
            const int Order = Compare(A.value(Column), B.value(Column));
            return Ascending ? Order < 0 : Order > 0;
        });
        emit layoutChanged();
    }
    void AddRow(const QStringList& Row)
    {
        beginInsertRows({}, rowCount(), rowCount());
        FRows << Row;
        endInsertRows();
    }
    QStringList Column(int Column) const
    {
        QStringList Result;
        for (const QStringList& Row : FRows)
            Result << Row.value(Column);
        return Result;
    }

private:
    QList<QStringList> FRows;
    int FColumns;
};

class ListView : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Model = new TTableModel({{"b", "10", "x"}, {"A", "9", "z"}, {"c", "100", "y"}}, 3, &View);
        View.setModel(Model);
        // Wired as the main window wires the result model.
        View.SortRows = [this](int Column, bool Ascending) {
            Model->SortBy(Column, Ascending, [this](const QString& A, const QString& B) { return View.Compare(A, B); });
        };
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QString SelectedCaption() const
    {
        const QModelIndexList Rows = View.selectionModel()->selectedRows();
        return Rows.size() == 1 ? Rows.first().data().toString() : QStringLiteral("<none>");
    }

    QStringList Messages;
    // The find's results kept as "title|text".
    struct TRecordingPrompts : TQelWidgetPrompts {
        explicit TRecordingPrompts(QStringList& Messages)
            : FMessages(Messages)
        {
        }
        void InformOver(QWidget*, const QString& Title, const QString& Text) override
        {
            FMessages << Title + "|" + Text;
        }

    private:
        QStringList& FMessages;
    } Prompts{Messages};
    TQelListView View{Prompts};
    TTableModel* Model = nullptr;
};

struct TCompareCase {
    const char* A;
    const char* B;
    int Expected;
};

TEST_F(ListView, DefaultComparison)
{
    const TCompareCase Cases[] = {
        {"10", "9", 1},               // numbers, not text
        {"-2.5", "1e1", -1},          // sign and exponent
        {"1,234.5", "999", 1},        // user's thousands separator on the second try
        {"1E5", "200", 1},            // an exponent counts too
        {"10.0.0.10", "10.0.0.2", 1}, // address keys
        {"9.255.255.255", "10.0.0.0", -1},
        {"256.1.1.1", "30.1.1.1", -1},                    // group out of range: compared as text
        {"10.0.0.", "10.0.0.1", 0},                       // unreadable last group: the comparison gives up
        {"1/2/2024", "12/31/2023", 1},                    // dates in the user's order
        {"12/31/2023 10:15 PM", "12/31/2023 9:00 AM", 1}, // date and time
        {"2024/1/2", "2024/1/10", -1},                    // a leading four-digit year
        {"9:30", "10:00", -1},                            // times
        {"9:30", "abc", -1},                              // one side not a time: text
        {"b", "A", 1},                                    // text ignores case
        {"abc", "ABC", 0},
        {"", "a", -1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.A) + " <> " + Case.B);
        EXPECT_EQ(TQelListView::DefaultCompare(Case.A, Case.B), Case.Expected);
        EXPECT_EQ(TQelListView::DefaultCompare(Case.B, Case.A), -Case.Expected);
    }
}

TEST_F(ListView, TypedValues)
{
    // A bare midnight converts to zero and so is no time.
    EXPECT_FALSE(TQelListView::DateTimeValue("0:00"));
    EXPECT_TRUE(TQelListView::DateTimeValue("0:01"));
    EXPECT_FALSE(TQelListView::DateTimeValue("13/1/2024"));
    EXPECT_FALSE(TQelListView::DateTimeValue("1/2/2024 25:00"));
    EXPECT_TRUE(TQelListView::DateTimeValue("12/31/2023 10:15:30 PM"));
    EXPECT_FALSE(TQelListView::DateTimeValue("12/31/2023 10:15:30.5 PM")); // longer than 22 characters
    EXPECT_EQ(*TQelListView::DateTimeValue("12/31/1899"), 86400000);
    EXPECT_EQ(*TQelListView::DateTimeValue("1:30 PM"), (13 * 60 + 30) * 60000);

    EXPECT_EQ(TQelListView::NumberValue(" 12.5 "), 12.5);
    EXPECT_FALSE(TQelListView::NumberValue("12.5.1"));
    EXPECT_FALSE(TQelListView::NumberValue("1e"));
    EXPECT_FALSE(TQelListView::NumberValue("."));
    EXPECT_FALSE(TQelListView::NumberValue("1e999"));

    EXPECT_EQ(TQelListView::IPv4Key("192.168.1.20"), 192168001020LL);
    EXPECT_EQ(TQelListView::IPv4Key("1.2.3.4000"), 1002003000LL + 4000); // last group not range-checked
    EXPECT_EQ(TQelListView::IPv4Key("0.0.0.0"), 0);                      // a key of 0 does not sort as an address
    EXPECT_FALSE(TQelListView::IPv4Key("1..2.3"));
    EXPECT_FALSE(TQelListView::IPv4Key("1.2.3"));
    EXPECT_FALSE(TQelListView::IPv4Key("1.2.3.4a"));
    EXPECT_FALSE(TQelListView::IPv4Key("1.2.3.4567890123"));

    // Another user's separators: "." groups thousands, "," is the decimal point, dates are d.M.y.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TQelListView::NumberValue("1.234,5"), 1234.5);
    EXPECT_EQ(TQelListView::DefaultCompare("2.1.2024", "31.12.2023"), 1);
}

TEST_F(ListView, HeaderClicksSortAndMoveTheArrow)
{
    EXPECT_EQ(View.LastSortIndex(), -1);
    EXPECT_TRUE(View.LastSortAscending());
    View.header()->sectionClicked(1);
    EXPECT_EQ(Model->Column(1), QStringList({"9", "10", "100"}));
    EXPECT_EQ(View.HeaderImageIndex(1), View.IndexUp());
    View.header()->sectionClicked(1);
    EXPECT_EQ(Model->Column(1), QStringList({"100", "10", "9"}));
    EXPECT_EQ(View.HeaderImageIndex(1), View.IndexDown());
    EXPECT_FALSE(View.LastSortAscending());

    View.header()->sectionClicked(0);
    EXPECT_EQ(Model->Column(0), QStringList({"A", "b", "c"}));
    EXPECT_EQ(View.HeaderImageIndex(0), View.IndexUp());
    EXPECT_EQ(View.HeaderImageIndex(1), -1);
    EXPECT_EQ(View.LastSortIndex(), 0);
    EXPECT_TRUE(View.LastSortAscending());

    // An owner's click handler replaces the click sorting.
    int Clicked = -1;
    View.OnColumnClick = [&](QObject*, int Column) { Clicked = Column; };
    View.header()->sectionClicked(2);
    EXPECT_EQ(Clicked, 2);
    EXPECT_EQ(View.LastSortIndex(), 0);
}

TEST_F(ListView, SortAndSortAsIs)
{
    View.SortAsIs(); // never sorted: nothing happens
    EXPECT_EQ(Model->Column(0), QStringList({"b", "A", "c"}));
    EXPECT_EQ(View.HeaderImageIndex(0), -1);

    View.Sort(2, false);
    EXPECT_EQ(Model->Column(2), QStringList({"z", "y", "x"}));
    EXPECT_EQ(View.HeaderImageIndex(2), View.IndexDown());
    View.Sort(2, true);
    EXPECT_EQ(View.HeaderImageIndex(2), View.IndexUp());

    Model->AddRow({"d", "1", "a"});
    View.SortAsIs();
    EXPECT_EQ(Model->Column(2), QStringList({"a", "x", "y", "z"}));
    EXPECT_EQ(View.LastSortIndex(), 2);

    View.Sort(7, true); // no such column
    EXPECT_EQ(View.LastSortIndex(), 2);

    TQelListView Empty(Prompts);
    Empty.Sort(0, false);
    EXPECT_EQ(Empty.LastSortIndex(), -1);
    EXPECT_TRUE(Empty.LastSortAscending());
}

TEST_F(ListView, CustomSortHandlerAndDirection)
{
    QList<int> Columns;
    // Handles column 2 by reversing the text order; leaves the others to the default rules.
    View.OnCustomSort = [&](QObject* Sender, int Column, const QString& A, const QString& B, int& Res, bool& Handled) {
        EXPECT_EQ(Sender, &View);
        EXPECT_EQ(Res, 0);
        EXPECT_FALSE(Handled);
        Columns << Column;
        if (Column == 2) {
            Res = QString::compare(B, A);
            Handled = true;
        } else {
            Res = 42; // ignored: not handled
        }
    };
    View.Sort(2, true);
    EXPECT_EQ(Model->Column(2), QStringList({"z", "y", "x"}));
    View.Sort(2, false); // the handler's result is reversed as well
    EXPECT_EQ(Model->Column(2), QStringList({"x", "y", "z"}));
    View.Sort(1, true);
    EXPECT_EQ(Model->Column(1), QStringList({"9", "10", "100"}));
    EXPECT_TRUE(Columns.contains(1) && Columns.contains(2));
}

// A header sort reads each cell once; its order must be the one comparing the rows pair by pair
// gives, kinds of cells mixed, ties kept in their order in both directions, in locales whose
// separators differ (the German date separator is the address dot, its decimal point a comma).
TEST_F(ListView, SortOrderIsThePairwiseOrder)
{
    const QStringList Cells = {
        "12/31/2023",
        "1/2/2024",
        "31.12.2023",
        "2.1.2024",
        "9:30",
        "10:00",
        "12/31/2023 10:15 PM",
        "10",
        "9",
        "-2.5",
        "1e1",
        "1,234.5",
        "1.234,5",
        "0",
        "",
        " ",
        "10.0.0.10",
        "10.0.0.2",
        "256.1.1.1",
        "10.0.0.",
        "0.0.0.0",
        "abc",
        "ABC",
        "Abc",
        "b",
        "B",
        "\u00e9t\u00e9",
        "ete",
        "SHA256",
        "sha256",
        "MD5",
        "Mismatch",
        "Match",
        "dir/a.iso",
        "dir/B.iso",
        "e3b0c44298fc1c149afbf4c8996fb924",
        "1234567890123",
        "Z",
        "z",
        "\u00c4pfel",
        "Apfel",
    };
    // Repeated and shuffled, so that ties are many and the sort merges long runs.
    std::vector<QString> Texts;
    std::mt19937 Random(7);
    for (int Round = 0; Round < 12; ++Round)
        for (const QString& Cell : Cells)
            Texts.push_back(Cell);
    std::shuffle(Texts.begin(), Texts.end(), Random);

    const QLocale Locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany), QLocale::c()};
    for (const QLocale& Locale : Locales) {
        QLocale::setDefault(Locale);
        for (const bool Ascending : {true, false}) {
            SCOPED_TRACE(Locale.name().toStdString() + (Ascending ? " ascending" : " descending"));
            std::vector<std::size_t> Expected(Texts.size());
            std::iota(Expected.begin(), Expected.end(), std::size_t(0));
            std::stable_sort(Expected.begin(), Expected.end(), [&](std::size_t A, std::size_t B) {
                const int Res = TQelListView::DefaultCompare(Texts[A], Texts[B]);
                return Ascending ? Res < 0 : Res > 0;
            });
            EXPECT_EQ(View.SortOrder(0, Texts, Ascending), Expected);
        }
    }

    // A custom handler still decides the pairs it handles.
    View.OnCustomSort = [](QObject*, int Column, const QString& A, const QString& B, int& Res, bool& Handled) {
        if (Column == 1 && (A.isEmpty() || B.isEmpty())) {
            Res = A.isEmpty() - B.isEmpty(); // empty cells last
            Handled = true;
        }
    };
    const std::vector<QString> Few = {"", "b", "10", "", "A", "9"};
    EXPECT_EQ(View.SortOrder(1, Few, true), (std::vector<std::size_t>{5, 2, 4, 1, 0, 3}));
    EXPECT_EQ(View.SortOrder(0, Few, true), (std::vector<std::size_t>{0, 3, 5, 2, 4, 1}));
}

TEST_F(ListView, FindNormalisation)
{
    const TFindOptions Default{foIgnoreAccentedChars};
    const TFindOptions Both{foIgnoreAccentedChars, foCaseSensitive};
    struct {
        QString Text;
        TFindOptions Options;
        QString Expected;
    } Cases[] = {
        {QString::fromUtf8("École"), Default, "ecole"},
        {QString::fromUtf8("École"), Both, "Ecole"},
        {QString::fromUtf8("École"), TFindOptions{}, QString::fromUtf8("École")}, // É is not A-Z
        {QString::fromUtf8("àáâãäå ç èéêë íîï ñ òóôõöø ùûü"), Default, "aaaaaa c eeee iii n oooooo uuu"},
        {QString::fromUtf8("ÀÁÂÃÄÅ Ç ÈÉÊË ÍÎÏ Ñ ÒÓÔÕÖØ ÙÛÜ"), Both, "AAAAAA C EEEE III N OOOOOO UUU"},
        {QString::fromUtf8("ìúÌÚýÿ"), Default, QString::fromUtf8("ìúÌÚýÿ")}, // outside the table
        {QString::fromUtf8("`´‘’"), Default, "''''"},
        {"ABC xyz", TFindOptions{foCaseSensitive}, "ABC xyz"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text.toStdString());
        EXPECT_EQ(TQelListView::NormalizeFindText(Case.Text, Case.Options), Case.Expected);
    }
}

TEST_F(ListView, FindRowsAndMessages)
{
    Model->AddRow({QString::fromUtf8("École"), "1", "w"});
    Model->AddRow({"last", "2", QString::fromUtf8("ÉCOLE du soir")});
    QSignalSpy Clicks(&View, &QAbstractItemView::clicked);

    View.FindText("ecole");
    EXPECT_EQ(SelectedCaption(), QString::fromUtf8("École"));
    EXPECT_EQ(View.currentIndex().row(), 3);
    EXPECT_EQ(Clicks.size(), 1);
    View.FindNext(); // a sub-item matches too
    EXPECT_EQ(SelectedCaption(), "last");
    EXPECT_TRUE(Messages.isEmpty());

    View.FindNext(); // no wrap-around, and the start stays behind the last hit
    View.FindNext();
    EXPECT_EQ(Messages, QStringList({"Search Results|No more instances of \"ecole\" found.",
                                     "Search Results|No more instances of \"ecole\" found."}));
    EXPECT_EQ(SelectedCaption(), "last");

    Messages.clear();
    View.FindText("ecole"); // a new search starts over
    EXPECT_EQ(SelectedCaption(), QString::fromUtf8("École"));

    View.SetFindOptions({foIgnoreAccentedChars, foCaseSensitive});
    View.FindText("ecole");
    EXPECT_EQ(Messages, QStringList({"Search Results|Search string \"ecole\" not found."}));
    View.FindNext(); // after a miss the search restarts from the top and misses again
    EXPECT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages.last(), "Search Results|Search string \"ecole\" not found.");

    // FindRefresh starts the next search at the selected row itself.
    View.SetFindOptions({foIgnoreAccentedChars});
    View.FindText("c");
    EXPECT_EQ(SelectedCaption(), "c");
    View.FindRefresh();
    View.FindNext();
    EXPECT_EQ(SelectedCaption(), "c");
    View.selectionModel()->clearSelection();
    View.FindRefresh();
    View.FindNext();
    EXPECT_EQ(SelectedCaption(), "c"); // from row 0: "b", "A" do not contain c

    // An empty text searches nothing.
    Messages.clear();
    View.FindText("");
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(ListView, CustomFindHandler)
{
    // Handled: its answer stands; not handled: the default test, else the handler's answer.
    View.OnCustomFind = [&](QObject*, const QModelIndex& Item, const QString& Text, bool& Res, bool& Handled) {
        EXPECT_EQ(Text, "Q");
        const QString Caption = Item.data().toString();
        if (Caption == "b") {
            Handled = true;
            Res = false;
        } else if (Caption == "c") {
            Res = true;
        }
    };
    View.FindText("Q");
    EXPECT_EQ(SelectedCaption(), "c");
    View.OnCustomFind = [&](QObject*, const QModelIndex& Item, const QString&, bool& Res, bool& Handled) {
        Handled = true;
        Res = Item.data().toString() == "A";
    };
    View.FindText("b"); // the default test would hit "b" first
    EXPECT_EQ(SelectedCaption(), "A");
}

TEST_F(ListView, FindDialog)
{
    View.Find();
    TQelFindDialog* Dialog = View.FindDialog();
    ASSERT_NE(Dialog, nullptr);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_FALSE(Dialog->isModal());
    EXPECT_TRUE(Dialog->FindText().isEmpty());
    EXPECT_FALSE(Dialog->FindButton()->isEnabled());
    Dialog->SetFindText("100");
    Dialog->FindButton()->click();
    EXPECT_EQ(SelectedCaption(), "c");
    EXPECT_FALSE(Dialog->isVisible());

    View.Find(); // a new dialog replaces the old one
    EXPECT_NE(View.FindDialog(), nullptr);
    EXPECT_TRUE(View.FindDialog()->FindText().isEmpty());
}

// Pixels of the arrow's grey inside one header section.
int ArrowPixels(QHeaderView* Header, int Section)
{
    const QImage Image = Header->grab().toImage();
    const int Left = Header->sectionViewportPosition(Section);
    int Count = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = Left; X < Left + Header->sectionSize(Section) && X < Image.width(); ++X)
            Count += (Image.pixel(X, Y) & 0xFFFFFF) == 0xACA899;
    return Count;
}

TEST_F(ListView, HeaderPaintsTheArrow)
{
    View.resize(400, 200);
    View.show();
    View.Sort(1, true);
    EXPECT_GT(ArrowPixels(View.header(), 1), 0);
    EXPECT_EQ(ArrowPixels(View.header(), 0), 0);
    View.Sort(0, false);
    EXPECT_GT(ArrowPixels(View.header(), 0), 0);
    EXPECT_EQ(ArrowPixels(View.header(), 1), 0);
}

TEST(ListViewImages, ArrowBitmapsAndImages)
{
    const QImage Up = TQelListView::ArrowBitmap("ARROW_UP");
    const QImage Down = TQelListView::ArrowBitmap("ARROW_DOWN");
    ASSERT_EQ(Up.size(), QSize(9, 6));
    const QRgb Grey = qRgb(0xAC, 0xA8, 0x99);
    const auto Row = [&](const QImage& Image, int Y) {
        int Count = 0;
        for (int X = 0; X < 9; ++X)
            Count += Image.pixel(X, Y) == Grey;
        return Count;
    };
    for (int Y = 0; Y < 6; ++Y) {
        EXPECT_EQ(Row(Up, Y), (Y < 5 ? 2 * Y + 1 : 0));
        EXPECT_EQ(Row(Down, Y), (Y > 0 ? 11 - 2 * Y : 0));
    }
    EXPECT_EQ(Up.pixel(4, 0), Grey);
    EXPECT_EQ(Up.pixel(0, 0), qRgb(0xFF, 0, 0xFF));
    EXPECT_TRUE(TQelListView::ArrowBitmap("OTHER").isNull());

    TQelWidgetPrompts Prompts;
    TQelListView View(Prompts);
    ASSERT_EQ(View.ArrowImages().size(), 3);
    EXPECT_EQ(View.IndexUp(), 1);
    EXPECT_EQ(View.IndexDown(), 2);
    const QImage Cell = View.ArrowImages().at(1).toImage();
    EXPECT_EQ(Cell.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(Cell.pixel(0, 0)), 0);                         // magenta became transparent
    EXPECT_EQ(Cell.pixel(3 + 4, 5), qRgba(0xAC, 0xA8, 0x99, 0xFF)); // apex, centred
    EXPECT_EQ(qAlpha(View.ArrowImages().at(0).toImage().pixel(8, 8)), 0);
}

} // namespace
