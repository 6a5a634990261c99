// The report list's sorting, sort arrows, find dialog and column layout.
#include "QelListView.h"

#include "QelWidgetPrompts.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QCollator>
#include <QDate>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

// The header shows the arrow image of the sorted column in front of its caption.
class TQelListViewHeader : public QHeaderView {
public:
    // Creates a horizontal header owned by the view and keeps the view so each section can ask it
    // which arrow image to show.
    TQelListViewHeader(TQelListView* View)
        : QHeaderView(Qt::Horizontal, View)
        , FView(View)
    {
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* Option, int LogicalIndex) const override
    {
        // The base class fills in the caption, state and alignment first; only the icon is added
        // on top. An image index outside ArrowImages() (or -1, no image) leaves the section
        // without an icon.
        QHeaderView::initStyleOptionForIndex(Option, LogicalIndex);
        const int Image = FView->HeaderImageIndex(LogicalIndex);
        if (Image >= 0 && Image < FView->ArrowImages().size()) Option->icon = QIcon(FView->ArrowImages().at(Image));
    }

private:
    TQelListView* FView;
};

// Grey used for every pixel of the up and down arrow triangles.
const QRgb ArrowGrey = qRgb(0xAC, 0xA8, 0x99);
// Background colour of the arrow images; MakeArrows turns each pixel of exactly this colour fully
// transparent.
const QRgb Magenta = qRgb(0xFF, 0x00, 0xFF);

// The first character of a locale format that is neither a field letter nor a blank.
QChar FormatSeparator(const QString& Format, const QString& FieldLetters, QChar Fallback)
{
    // Quote characters are skipped as well, so the first punctuation outside quoted text wins:
    // "dd/MM/yyyy" with the letters "dMy" gives '/', and "HH:mm" gives ':'.
    for (QChar C : Format)
        if (!FieldLetters.contains(C) && !C.isSpace() && !C.isLetter() && C != u'\'') return C;
    // Used when the format holds no separator at all.
    return Fallback;
}

// Everything the parsers below need from the locale, gathered so that parsing a cell never queries
// QLocale.
struct TLocaleSettings {
    QChar DateSeparator;
    QChar TimeSeparator;
    // Field order of a short date: 'd', 'M', 'y' in the order the user writes them.
    QString Order;
    QString AmText;
    QString PmText;
    // Number separators.
    QString Thousands;
    QString Decimal;
};

// The locale's separators and markers, read once for a sort rather than once per cell.
TLocaleSettings CurrentLocaleSettings()
{
    // A default-constructed QLocale is the application's current default locale, so changing that
    // default changes how later sorts read cells.
    const QLocale Locale;
    TLocaleSettings S;
    const QString DateFormat = Locale.dateFormat(QLocale::ShortFormat);
    S.DateSeparator = FormatSeparator(DateFormat, QStringLiteral("dMy"), u'/');
    S.TimeSeparator = FormatSeparator(Locale.timeFormat(QLocale::ShortFormat), QStringLiteral("hHmszaApPt"), u':');
    // Keeps the first occurrence of each field letter: "dd.MM.yyyy" gives "dMy" and "yyyy-MM-dd"
    // gives "yMd".
    for (QChar C : DateFormat)
        if ((C == u'd' || C == u'M' || C == u'y') && !S.Order.contains(C)) S.Order += C;
    // A format lacking one of the three fields cannot give the order, so month-day-year is
    // assumed.
    if (S.Order.size() != 3) S.Order = QStringLiteral("Mdy");
    S.AmText = Locale.amText();
    S.PmText = Locale.pmText();
    S.Thousands = Locale.groupSeparator();
    S.Decimal = Locale.decimalPoint();
    return S;
}

// An unsigned decimal number made of ASCII digits only; Digits receives its length.
std::optional<qint64> ParseDigits(QStringView Text, int* Digits = nullptr)
{
    // At most twelve digits keeps the value below 10^12, far from qint64 overflow. Empty text and
    // any sign or blank are rejected.
    if (Text.isEmpty() || Text.size() > 12) return std::nullopt;
    qint64 Value = 0;
    for (QChar C : Text) {
        if (C < u'0' || C > u'9') return std::nullopt;
        // Accumulates left to right: "042" gives 42 with Digits set to 3, so leading zeros still
        // count toward the length.
        Value = Value * 10 + (C.unicode() - u'0');
    }
    if (Digits) *Digits = static_cast<int>(Text.size());
    return Value;
}

constexpr qint64 MsPerDay = 86400000;

std::optional<qint64> ParseDate(QStringView Text, const TLocaleSettings& S)
{
    // Blanks around each part are trimmed again below, so "1 / 2 / 3" also gives three parts.
    const QList<QStringView> Parts = Text.trimmed().split(S.DateSeparator);
    if (Parts.size() != 3) return std::nullopt;
    int Day = 0, Month = 0, Year = 0, YearDigits = 0;
    // A first number of more than two digits can only be a year: read year, month, day.
    const QString Order = Parts[0].trimmed().size() > 2 ? QStringLiteral("yMd") : S.Order;
    for (int I = 0; I < 3; ++I) {
        int Digits = 0;
        const auto Value = ParseDigits(Parts[I].trimmed(), &Digits);
        // Each part must be plain digits; the 9999 cap keeps the casts to int exact.
        if (!Value || *Value > 9999) return std::nullopt;
        switch (Order[I].unicode()) {
        case u'd':
            Day = static_cast<int>(*Value);
            break;
        case u'M':
            Month = static_cast<int>(*Value);
            break;
        default:
            Year = static_cast<int>(*Value);
            YearDigits = Digits;
            break;
        }
    }
    // A one- or two-digit year is placed in the current century, and is moved one century forward
    // only when that placement lies more than fifty years before the current year.
    if (YearDigits <= 2) {
        // Two-digit years fall in the current century, or the next one when that would be
        // more than fifty years ago.
        const int CurrentYear = QDate::currentDate().year();
        Year += CurrentYear / 100 * 100;
        if (Year < CurrentYear - 50) Year += 100;
    }
    // QDate rejects impossible days such as month 13 or 31 April, so such text is not a date and
    // falls through to the other kinds.
    const QDate Date(Year, Month, Day);
    if (!Date.isValid() || Year < 1) return std::nullopt;
    // Counts whole days from 30 December 1899 and converts them to milliseconds, so a time of day
    // from ParseTime can simply be added. Earlier dates give negative values.
    return QDate(1899, 12, 30).daysTo(Date) * MsPerDay;
}

// Hours, minutes, seconds and milliseconds with an optional AM/PM marker after them.
std::optional<qint64> ParseTime(QStringView Text, const TLocaleSettings& S)
{
    // A copy, because a trailing AM/PM marker is chopped off it.
    QString Rest = Text.trimmed().toString();
    int Marker = 0; // 1 AM, 2 PM
    // Strips one trailing marker, ignoring case. An empty locale text is skipped, since every
    // string ends with an empty string.
    const auto TakeMarker = [&](const QString& Word, int Value) {
        if (!Word.isEmpty() && Rest.endsWith(Word, Qt::CaseInsensitive)) {
            Rest.chop(Word.size());
            Rest = Rest.trimmed();
            Marker = Value;
            return true;
        }
        return false;
    };
    // The chain stops at the first marker found: the locale's texts are tried before the English
    // ones.
    TakeMarker(S.AmText, 1) || TakeMarker(S.PmText, 2) || TakeMarker(QStringLiteral("AM"), 1) ||
        TakeMarker(QStringLiteral("PM"), 2);

    // One to three fields: "7" is an hour only, "7:05" adds minutes, "7:05:30" seconds.
    const QList<QStringView> Parts = QStringView(Rest).split(S.TimeSeparator);
    if (Parts.isEmpty() || Parts.size() > 3) return std::nullopt;
    qint64 Fields[4] = {0, 0, 0, 0};
    for (int I = 0; I < Parts.size(); ++I) {
        QStringView Part = Parts[I];
        // Only the third field may carry a fraction: "30.250" gives 30 seconds and 250
        // milliseconds. A dot in the hour or minute field makes ParseDigits fail.
        if (I == 2) {
            const qsizetype Dot = Part.indexOf(u'.');
            if (Dot >= 0) {
                const auto Ms = ParseDigits(Part.mid(Dot + 1));
                if (!Ms) return std::nullopt;
                Fields[3] = *Ms;
                Part = Part.left(Dot);
            }
        }
        const auto Value = ParseDigits(Part);
        if (!Value) return std::nullopt;
        Fields[I] = *Value;
    }
    qint64 Hour = Fields[0];
    // With a marker the hour is 1–12 and is mapped to 24-hour time: 12 AM gives 0, 12 PM gives 12,
    // 1 PM gives 13.
    if (Marker != 0) {
        if (Hour > 12) return std::nullopt;
        if (Hour == 12) Hour = 0;
        if (Marker == 2) Hour += 12;
    }
    if (Hour > 23 || Fields[1] > 59 || Fields[2] > 59 || Fields[3] > 999) return std::nullopt;
    // Example: 13:05:30.250 gives ((13*60+5)*60+30)*1000+250 = 47130250 milliseconds.
    return ((Hour * 60 + Fields[1]) * 60 + Fields[2]) * 1000 + Fields[3];
}

// A whole text as a number with "." as the decimal point; blanks around it are allowed. The text
// is checked in place: most cells are no number, and copying each one would cost more than
// reading it.
std::optional<double> ParseFloat(const QString& Text)
{
    const QStringView Trimmed = QStringView(Text).trimmed();
    const qsizetype End = Trimmed.size();
    qsizetype P = 0;
    // Reading past the end yields 0, which matches no digit, sign or letter, so every lookahead
    // below needs no bounds check.
    const auto At = [&](qsizetype I) { return I < End ? Trimmed[I].unicode() : char16_t(0); };
    const auto IsDigit = [&](qsizetype I) { return At(I) >= u'0' && At(I) <= u'9'; };
    // Optional sign, integer digits, then an optional fraction. At least one digit is needed
    // overall: ".5" and "5." pass, "." and "-" fail.
    if (At(P) == u'+' || At(P) == u'-') ++P;
    int Digits = 0;
    for (; IsDigit(P); ++P)
        ++Digits;
    if (At(P) == u'.') {
        ++P;
        for (; IsDigit(P); ++P)
            ++Digits;
    }
    if (Digits == 0) return std::nullopt;
    // An exponent must have a digit after its optional sign: "1e5" passes, "1e" and "1e+" fail.
    if (At(P) == u'e' || At(P) == u'E') {
        ++P;
        if (At(P) == u'+' || At(P) == u'-') ++P;
        if (!IsDigit(P)) return std::nullopt;
        while (IsDigit(P))
            ++P;
    }
    // Anything left over rejects the whole text, so "12 kg" or "3.4.5" is no number.
    if (P != End) return std::nullopt;
    // The grammar above admits only ASCII characters, so the Latin-1 bytes hold exactly the
    // checked text for strtod to read.
    const QByteArray Bytes = Trimmed.toLatin1();
    const double Value = std::strtod(Bytes.constData(), nullptr);
    // Text that passes the grammar but overflows, such as "1e999", is rejected here.
    if (!std::isfinite(Value)) return std::nullopt;
    return Value;
}

// None: not an address; Key: all four groups read; Error: looks like an address but the last group
// is empty.
enum class TAddress { None, Key, Error };

TAddress AddressKey(const QString& Text, qint64& Key)
{
    // Cheap shape test first: exactly three dots, 7 to 15 characters, and only digits and dots.
    if (Text.count(u'.') != 3 || Text.size() < 7 || Text.size() > 15) return TAddress::None;
    for (QChar C : Text)
        if (C != u'.' && (C < u'0' || C > u'9')) return TAddress::None;
    const QStringList Groups = Text.split(u'.');
    Key = 0;
    for (int I = 0; I < 3; ++I) {
        const auto Value = ParseDigits(Groups[I]);
        if (!Value || *Value > 255) return TAddress::None;
        Key = Key * 1000 + *Value;
    }
    // The last group is read without a range check; an empty one cannot be read at all.
    const auto Last = ParseDigits(Groups[3]);
    // "1.2.3." has an empty last group and gives Error, while an empty earlier group gives None.
    if (!Last) return TAddress::Error;
    Key = Key * 1000 + *Last;
    return TAddress::Key;
}

int Sign(qint64 Value)
{
    return Value < 0 ? -1 : (Value > 0 ? 1 : 0);
}

// The user's collation, ignoring case; made again only when the locale changes.
QCollator& TextCollator()
{
    // One collator per thread, kept between sorts because building one is costly.
    thread_local QCollator Collator;
    thread_local QString CollatorLocale;
    const QLocale Locale;
    // Also rebuilt when the returned reference had its case sensitivity changed by a caller.
    if (CollatorLocale != Locale.name() || Collator.caseSensitivity() != Qt::CaseInsensitive) {
        Collator = QCollator(Locale);
        Collator.setCaseSensitivity(Qt::CaseInsensitive);
        CollatorLocale = Locale.name();
    }
    return Collator;
}

// Text after the collation: a collation that does not ignore case by itself still treats A and
// a as equal here.
int TextOrder(int Collated, const QString& A, const QString& B)
{
    // Collation results are reduced to -1 or 1. A tie is broken by a case-insensitive code-point
    // comparison, so texts that collate equal but differ in more than case still get a definite
    // order.
    if (Collated != 0) return Collated < 0 ? -1 : 1;
    return Sign(QString::compare(A, B, Qt::CaseInsensitive));
}

std::optional<qint64> DateTimeIn(const QString& Text, const TLocaleSettings& S)
{
    // The separator counts and the length choose what to try, so most cells are never parsed at
    // all.
    const qsizetype D = Text.count(S.DateSeparator);
    const qsizetype T = Text.count(S.TimeSeparator);
    const qsizetype L = Text.size();
    std::optional<qint64> Value;
    // Both a date and a time: the text is split at its first blank and both halves must parse,
    // their sum being the value.
    if ((T == 1 || T == 2) && D == 2 && L < 23) {
        const QString Trimmed = Text.trimmed();
        const qsizetype Blank = Trimmed.indexOf(u' ');
        if (Blank > 0) {
            const auto Date = ParseDate(QStringView(Trimmed).left(Blank), S);
            const auto Time = ParseTime(QStringView(Trimmed).mid(Blank + 1), S);
            if (Date && Time) Value = *Date + *Time;
        }
    } else if (D == 2 && L <= 10) {
        Value = ParseDate(Text, S);
    } else if ((T == 1 || T == 2) && L < 12) {
        Value = ParseTime(Text, S);
    }
    // A value of exactly zero (30 December 1899 at midnight, or a time of 0:00) counts as no date
    // or time.
    if (Value && *Value == 0) return std::nullopt;
    return Value;
}

std::optional<double> NumberIn(const QString& Text, const TLocaleSettings& S)
{
    // Most cells (names, hashes, words) hold no digit, and no number is read without one.
    if (std::none_of(Text.cbegin(), Text.cend(), [](QChar C) { return C >= u'0' && C <= u'9'; })) return std::nullopt;
    // Text already using "." as its point is read as it stands before any locale conversion.
    if (const auto Value = ParseFloat(Text)) return Value;
    const bool Grouped = !S.Thousands.isEmpty() && Text.contains(S.Thousands);
    const bool OtherPoint = !S.Decimal.isEmpty() && S.Decimal != QLatin1String(".") && Text.contains(S.Decimal);
    if (!Grouped && !OtherPoint) return std::nullopt; // nothing to convert: read as it is above
    // The group separator is removed and the locale's point turned into ".": with "." grouping and
    // "," as the point, "1.234,5" becomes "1234.5".
    QString Converted = Text;
    if (!S.Thousands.isEmpty()) Converted.remove(S.Thousands);
    if (!S.Decimal.isEmpty() && S.Decimal != QLatin1String(".")) Converted.replace(S.Decimal, QStringLiteral("."));
    return ParseFloat(Converted);
}

// What the comparison reads in a cell. A sort reads it once per cell, so that comparing two rows
// costs no parsing: a header click on 300,000 rows would otherwise parse each cell some forty
// times.
struct TCellKey {
    // Milliseconds from DateTimeIn, when the cell reads as a date, a time or both.
    std::optional<qint64> DateTime;
    // The value from NumberIn, always finite when set.
    std::optional<double> Number;
    TAddress Address = TAddress::None;
    // The packed value from AddressKey, meaningful only when Address is Key.
    qint64 AddressValue = 0;
    // The cell's own text, compared when no other kind applies to both cells.
    QString Text;
    // The text's place among the texts of a sort, when one is being made; texts that compare
    // equal share it.
    qint64 TextRank = -1;
};

TCellKey CellKey(const QString& Text, const TLocaleSettings& S)
{
    // Every kind is computed up front; CompareKeys later picks the first kind both cells share.
    TCellKey Key;
    Key.DateTime = DateTimeIn(Text, S);
    Key.Number = NumberIn(Text, S);
    Key.Address = AddressKey(Text, Key.AddressValue);
    Key.Text = Text;
    return Key;
}

// Ranks the keys' texts. The text order (collation, then case) is a total order, unlike the
// whole comparison, so a rank per text compares exactly as the texts do; the texts are sorted
// once, with the collation's sort keys, instead of collated in every comparison of rows.
void RankTexts(std::vector<TCellKey>& Keys, const QCollator& Collator)
{
    // In the C locale Qt's sort keys keep the case its comparison ignores; there the texts are
    // compared directly, which without a collation is cheap.
    const bool UseSortKeys = Collator.locale().language() != QLocale::C;
    // One sort key per entry of Keys, at the same index.
    std::vector<QCollatorSortKey> SortKeys;
    if (UseSortKeys) {
        SortKeys.reserve(Keys.size());
        for (const TCellKey& Key : Keys)
            SortKeys.push_back(Collator.sortKey(Key.Text));
    }
    // Compares two entries of Keys by index, giving -1, 0 or 1.
    const auto Compare = [&](std::size_t A, std::size_t B) {
        const int Collated =
            UseSortKeys ? SortKeys[A].compare(SortKeys[B]) : Collator.compare(Keys[A].Text, Keys[B].Text);
        return TextOrder(Collated, Keys[A].Text, Keys[B].Text);
    };
    // The indices of Keys, sorted by text order.
    std::vector<std::size_t> ByText(Keys.size());
    std::iota(ByText.begin(), ByText.end(), std::size_t(0));
    std::sort(ByText.begin(), ByText.end(), [&](std::size_t A, std::size_t B) { return Compare(A, B) < 0; });
    // The rank grows only between neighbours that differ, so texts equal in this order share a
    // rank. Example: "b", "A", "a" give A and a rank 0 and b rank 1.
    qint64 Rank = 0;
    for (std::size_t I = 0; I < ByText.size(); ++I) {
        if (I > 0 && Compare(ByText[I - 1], ByText[I]) != 0) ++Rank;
        Keys[ByText[I]].TextRank = Rank;
    }
}

// The comparison: dates and times, then numbers, then IPv4 addresses, then text ignoring case.
// A pair is compared as the first kind both of its cells are.
int CompareKeys(const TCellKey& A, const TCellKey& B, const QCollator& Collator)
{
    // Dates and times outrank every other kind, so "1/2/3" compares as a date even though part of
    // it is numeric.
    if (A.DateTime && B.DateTime) return Sign(*A.DateTime - *B.DateTime);
    if (A.Number && B.Number) return *A.Number < *B.Number ? -1 : (*A.Number > *B.Number ? 1 : 0);
    // A cell whose address has an empty last group compares equal to any cell that is not caught
    // by the date or number pairs above.
    if (A.Address == TAddress::Error) return 0;
    if (A.Address == TAddress::Key && A.AddressValue > 0) {
        if (B.Address == TAddress::Error) return 0;
        if (B.Address == TAddress::Key && B.AddressValue > 0) return Sign(A.AddressValue - B.AddressValue);
    }
    // Ranks exist only during SortOrder; elsewhere both are -1 and the collator compares the texts
    // directly.
    if (A.TextRank >= 0 && B.TextRank >= 0) return Sign(A.TextRank - B.TextRank);
    return TextOrder(Collator.compare(A.Text, B.Text), A.Text, B.Text);
}

QChar PlainLetter(QChar C)
{
    // Maps the accented letters of the Latin-1 range to the plain letter each returns, and four
    // quote-like characters to an apostrophe. Any other character is returned unchanged.
    const char16_t U = C.unicode();
    if (U >= 224 && U <= 229) return u'a';
    if (U == 231) return u'c';
    if (U >= 232 && U <= 235) return u'e';
    if (U >= 237 && U <= 239) return u'i';
    if (U == 241) return u'n';
    if ((U >= 242 && U <= 246) || U == 248) return u'o';
    if (U == 249 || U == 251 || U == 252) return u'u';
    if (U >= 192 && U <= 197) return u'A';
    if (U == 199) return u'C';
    if (U >= 200 && U <= 203) return u'E';
    if (U >= 205 && U <= 207) return u'I';
    if (U == 209) return u'N';
    if ((U >= 210 && U <= 214) || U == 216) return u'O';
    if (U == 217 || U == 219 || U == 220) return u'U';
    if (U == 96 || U == 180 || U == 8216 || U == 8217) return u'\'';
    return C;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Find dialog

TQelFindDialog::TQelFindDialog(QWidget* Parent)
    : QDialog(Parent)
{
    setWindowTitle(tr("Find"));
    auto* Label = new QLabel(tr("Fi&nd what:"), this);
    FFindEdit = new QLineEdit(this);
    Label->setBuddy(FFindEdit);
    FFindButton = new QPushButton(tr("&Find Next"), this);
    auto* CancelButton = new QPushButton(tr("Cancel"), this);
    FFindButton->setDefault(true);
    // Stays disabled until the edit holds text, so a search is never started with an empty string.
    FFindButton->setEnabled(false);

    auto* Row = new QHBoxLayout;
    Row->addWidget(Label);
    Row->addWidget(FFindEdit);
    auto* Buttons = new QVBoxLayout;
    Buttons->addWidget(FFindButton);
    Buttons->addWidget(CancelButton);
    Buttons->addStretch();
    auto* Layout = new QHBoxLayout(this);
    Layout->addLayout(Row, 1);
    Layout->addLayout(Buttons);

    connect(FFindEdit, &QLineEdit::textChanged, this,
            [this](const QString& Text) { FFindButton->setEnabled(!Text.isEmpty()); });
    // FindRequested is connected to the view's Search in PrepareFind.
    connect(FFindButton, &QPushButton::clicked, this, &TQelFindDialog::FindRequested);
    // Cancel only closes the dialog; the view keeps it, so FindNext can search again with the same
    // text.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::close);
}

QString TQelFindDialog::FindText() const
{
    return FFindEdit->text();
}

void TQelFindDialog::SetFindText(const QString& Text)
{
    FFindEdit->setText(Text);
}

// ---------------------------------------------------------------------------------------
// List view

TQelListView::TQelListView(IQelWidgetPrompts& Prompts, QWidget* Parent)
    : QTreeView(Parent)
    , FPrompts(Prompts)
{
    // The custom header draws the sort arrows as section icons, which is why the built-in
    // indicator is hidden just below.
    setHeader(new TQelListViewHeader(this));
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The selection stays visible when the view loses the focus.
    QPalette Palette = palette();
    // Copies the active highlight colours into the inactive group.
    Palette.setColor(QPalette::Inactive, QPalette::Highlight, Palette.color(QPalette::Active, QPalette::Highlight));
    Palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     Palette.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(Palette);

    // The arrow images must exist before the first header click asks for them.
    MakeArrows();
    // The default click handler sorts by the column. sectionClicked goes through OnColumnClick, so
    // replacing it replaces the sorting too.
    OnColumnClick = [this](QObject*, int Column) { ColumnClick(Column); };
    connect(header(), &QHeaderView::sectionClicked, this, [this](int Column) {
        if (OnColumnClick) OnColumnClick(this, Column);
    });
}

void TQelListView::scrollTo(const QModelIndex& Index, ScrollHint Hint)
{
    // Rows are selected whole, so only vertical scrolling is wanted; the horizontal position is
    // put back after the base class scrolls.
    const int x = horizontalScrollBar()->value();
    QTreeView::scrollTo(Index, Hint);
    if (selectionBehavior() == QAbstractItemView::SelectRows) horizontalScrollBar()->setValue(x);
}

void TQelListView::keyPressEvent(QKeyEvent* Event)
{
    // Shift+F10 sends a keyboard context-menu event at the centre of the current row, or at the
    // viewport's top-left corner when there is no current row.
    if (Event->key() == Qt::Key_F10 && Event->modifiers() == Qt::ShiftModifier) {
        const QRect row = visualRect(currentIndex());
        const QPoint at = row.isValid() ? row.center() : QPoint(0, 0);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(this, &menu);
        return;
    }
    QTreeView::keyPressEvent(Event);
}

TQelListView::~TQelListView()
{
    // The find dialog is recreated by each PrepareFind and is deleted with the view.
    delete FFindDialog;
}

QImage TQelListView::ArrowBitmap(const QString& Name)
{
    const bool Up = Name == QLatin1String("ARROW_UP");
    // Only these two names have a bitmap; any other name yields a null image.
    if (!Up && Name != QLatin1String("ARROW_DOWN")) return {};
    QImage Image(9, 6, QImage::Format_RGB32);
    Image.fill(Magenta);
    // Widths of the triangle row by row: apex at the top for the up arrow, at the bottom for the down arrow.
    static const int UpWidths[6] = {1, 3, 5, 7, 9, 0};
    // A width of 0 leaves the row blank, which puts the triangle in the top five rows for the up
    // arrow and the bottom five for the down arrow.
    static const int DownWidths[6] = {0, 9, 7, 5, 3, 1};
    for (int Y = 0; Y < 6; ++Y) {
        const int Width = Up ? UpWidths[Y] : DownWidths[Y];
        // Centres each row: width 5 covers X 2 to 6, width 9 covers X 0 to 8, width 1 covers only
        // X 4.
        for (int X = (9 - Width) / 2; X < (9 + Width) / 2; ++X)
            Image.setPixel(X, Y, ArrowGrey);
    }
    return Image;
}

void TQelListView::MakeArrows()
{
    const int Size = 16;
    const auto Cell = [&](const QImage& Bitmap) {
        QImage Image(Size, Size, QImage::Format_ARGB32);
        Image.fill(Magenta);
        if (!Bitmap.isNull()) {
            QPainter Painter(&Image);
            // A 9×6 bitmap lands at (3, 5), centred in the 16×16 cell.
            Painter.drawImage((Size - Bitmap.width()) / 2, (Size - Bitmap.height()) / 2, Bitmap);
        }
        // Magenta is the transparent colour.
        for (int Y = 0; Y < Size; ++Y)
            for (int X = 0; X < Size; ++X)
                if (Image.pixel(X, Y) == Magenta) Image.setPixel(X, Y, qRgba(0, 0, 0, 0));
        return QPixmap::fromImage(Image);
    };
    // Index 0 is a blank transparent cell, 1 the up arrow and 2 the down arrow; FIndexUp and
    // FIndexDown name the two arrows.
    FArrows = {Cell({}), Cell(ArrowBitmap(QStringLiteral("ARROW_UP"))),
               Cell(ArrowBitmap(QStringLiteral("ARROW_DOWN")))};
    FIndexUp = 1;
    FIndexDown = 2;
}

int TQelListView::ColumnCount() const
{
    // Zero without a model, so every column check below fails and nothing is sorted or read.
    return model() ? model()->columnCount(rootIndex()) : 0;
}

QString TQelListView::CellText(int Row, int Column) const
{
    if (!model() || Column < 0 || Column >= ColumnCount()) return {};
    return model()->index(Row, Column, rootIndex()).data(Qt::DisplayRole).toString();
}

void TQelListView::SetHeaderImage(int Column, int ImageIndex)
{
    // A negative index removes the column's image. Only the header viewport is repainted, since
    // the images exist only in the header.
    if (ImageIndex < 0)
        FHeaderImages.remove(Column);
    else
        FHeaderImages.insert(Column, ImageIndex);
    header()->viewport()->update();
}

void TQelListView::ColumnClick(int Column)
{
    if (Column < 0 || Column >= ColumnCount()) return;
    // The previous column loses its arrow, but only when it is still a column of the model.
    if (FLastSortIndex >= 0 && FLastSortIndex != Column && FLastSortIndex < ColumnCount())
        SetHeaderImage(FLastSortIndex, -1);
    // A new column starts ascending; a second click on the same column reverses the direction.
    FLastSortAscending = Column != FLastSortIndex ? true : !FLastSortAscending;
    FLastSortIndex = Column;
    SetHeaderImage(Column, FLastSortAscending ? FIndexUp : FIndexDown);
    SortItems();
}

void TQelListView::Sort(int ColumnIndex, bool SortAscending)
{
    const int Count = ColumnCount();
    // Unlike ColumnClick, the direction is given rather than toggled.
    if (Count == 0 || ColumnIndex < 0 || ColumnIndex >= Count) return;
    if (FLastSortIndex >= 0 && FLastSortIndex != ColumnIndex && FLastSortIndex < Count)
        SetHeaderImage(FLastSortIndex, -1);
    FLastSortAscending = SortAscending;
    FLastSortIndex = ColumnIndex;
    SetHeaderImage(ColumnIndex, SortAscending ? FIndexUp : FIndexDown);
    SortItems();
}

void TQelListView::SortAsIs()
{
    // Reapplies the last sort, for example after rows were added; nothing happens before a first
    // sort.
    if (FLastSortIndex >= 0) Sort(FLastSortIndex, FLastSortAscending);
}

void TQelListView::SortItems()
{
    // A SortRows callback, when set, does the sorting instead of the model's own sort.
    if (SortRows)
        SortRows(FLastSortIndex, FLastSortAscending);
    else if (model())
        model()->sort(FLastSortIndex, FLastSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int TQelListView::Compare(const QString& Str1, const QString& Str2) const
{
    return Compare(FLastSortIndex, Str1, Str2);
}

bool TQelListView::CustomCompare(int ColumnIndex, const QString& Str1, const QString& Str2, int& Res) const
{
    // OnCustomSort may set Res and Handled; when it leaves Handled false, Compare falls back to
    // DefaultCompare.
    bool Handled = false;
    if (OnCustomSort) OnCustomSort(const_cast<TQelListView*>(this), ColumnIndex, Str1, Str2, Res, Handled);
    return Handled;
}

int TQelListView::Compare(int ColumnIndex, const QString& Str1, const QString& Str2) const
{
    int Res = 0;
    if (CustomCompare(ColumnIndex, Str1, Str2, Res)) return Res;
    return DefaultCompare(Str1, Str2);
}

std::vector<std::size_t> TQelListView::SortOrder(int ColumnIndex, const std::vector<QString>& Texts,
                                                 bool Ascending) const
{
    // Locale and collator are read once for the whole sort, not once per comparison.
    const TLocaleSettings Settings = CurrentLocaleSettings();
    const QCollator& Collator = TextCollator();
    // A cell repeated in many rows (a file's name in each of its types' rows, a type's name in
    // thousands) is read once.
    std::vector<TCellKey> Keys;
    // KeyOf maps each row to its shared entry in Keys.
    std::vector<std::size_t> KeyOf(Texts.size());
    QHash<QString, std::size_t> Seen;
    Seen.reserve(qsizetype(Texts.size()));
    for (std::size_t Row = 0; Row < Texts.size(); ++Row) {
        auto Found = Seen.constFind(Texts[Row]);
        if (Found == Seen.cend()) {
            Found = Seen.insert(Texts[Row], Keys.size());
            Keys.push_back(CellKey(Texts[Row], Settings));
        }
        KeyOf[Row] = *Found;
    }
    RankTexts(Keys, Collator);
    std::vector<std::size_t> Order(Texts.size());
    std::iota(Order.begin(), Order.end(), std::size_t(0));
    // stable_sort keeps rows that compare equal in their current order, so a sort on one column
    // keeps the order left by the previous one. The custom comparison is still asked for every
    // pair, using the raw texts.
    std::stable_sort(Order.begin(), Order.end(), [&](std::size_t A, std::size_t B) {
        int Res = 0;
        if (!CustomCompare(ColumnIndex, Texts[A], Texts[B], Res)) {
            const std::size_t KeyA = KeyOf[A], KeyB = KeyOf[B];
            // The same text compares equal to itself in every kind.
            Res = KeyA == KeyB ? 0 : CompareKeys(Keys[KeyA], Keys[KeyB], Collator);
        }
        // Descending order takes the greater cell first rather than reversing the result, so equal
        // rows keep their order in both directions.
        return Ascending ? Res < 0 : Res > 0;
    });
    return Order;
}

std::optional<qint64> TQelListView::DateTimeValue(const QString& Text)
{
    return DateTimeIn(Text, CurrentLocaleSettings());
}

std::optional<double> TQelListView::NumberValue(const QString& Text)
{
    return NumberIn(Text, CurrentLocaleSettings());
}

std::optional<qint64> TQelListView::IPv4Key(const QString& Text)
{
    qint64 Key = 0;
    // An address with an empty last group (Error) also gives no key.
    if (AddressKey(Text, Key) != TAddress::Key) return std::nullopt;
    return Key;
}

int TQelListView::DefaultCompare(const QString& Str1, const QString& Str2)
{
    const TLocaleSettings Settings = CurrentLocaleSettings();
    // The keys are built for this call only and carry no text rank, so the collator compares the
    // texts directly.
    return CompareKeys(CellKey(Str1, Settings), CellKey(Str2, Settings), TextCollator());
}

QString TQelListView::NormalizeFindText(const QString& Text, TFindOptions Options)
{
    // Accents are stripped before the case is folded, so an accented capital ends as the plain
    // lower-case letter; only A–Z are lowered.
    QString Result = Text;
    for (QChar& C : Result) {
        if (Options.Contains(foIgnoreAccentedChars)) C = PlainLetter(C);
        if (!Options.Contains(foCaseSensitive) && C >= u'A' && C <= u'Z') C = QChar(C.unicode() + 32);
    }
    return Result;
}

bool TQelListView::RowMatches(int Row, const QString& FindText) const
{
    // A row matches when any column's normalised text contains the normalised search text.
    const auto DefaultTest = [&] {
        const QString Needle = NormalizeFindText(FindText, FFindOptions);
        const int Count = ColumnCount();
        for (int Column = 0; Column < Count; ++Column)
            if (NormalizeFindText(CellText(Row, Column), FFindOptions).contains(Needle)) return true;
        return false;
    };
    if (OnCustomFind) {
        bool Res = false;
        bool Handled = false;
        OnCustomFind(const_cast<TQelListView*>(this), model()->index(Row, 0, rootIndex()), FindText, Res, Handled);
        // When the custom test does not handle the row, the row matches if either the default test
        // or the custom result says so.
        if (Handled) return Res;
        return DefaultTest() || Res;
    }
    return DefaultTest();
}

void TQelListView::Search()
{
    if (!model() || !FFindDialog) return;
    const QString Text = FFindDialog->FindText();
    const int Rows = model()->rowCount(rootIndex());
    int Hit = -1;
    // The scan starts at FFindStartPos and never wraps to the top.
    for (int Row = qMax(FFindStartPos, 0); Row < Rows; ++Row) {
        if (RowMatches(Row, Text)) {
            Hit = Row;
            break;
        }
    }
    FFindDialog->close();
    if (Hit >= 0) {
        const QModelIndex Index = model()->index(Hit, 0, rootIndex());
        selectionModel()->clearSelection();
        // The hit becomes the current and only selected row, and clicked is emitted as if the user
        // had clicked it.
        selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(Index, QAbstractItemView::EnsureVisible);
        emit clicked(Index);
        // The next search starts just after the hit; FFindOldStartPos records that this search has
        // found something.
        FFindStartPos = Hit + 1;
        FFindOldStartPos = Hit + 1;
    } else if (FFindOldStartPos < 0) {
        FFindStartPos = 0;
        FFindOldStartPos = -1;
        FPrompts.InformOver(this, QStringLiteral("Search Results"),
                            QStringLiteral("Search string \"%1\" not found.").arg(Text));
    } else {
        // Earlier hits exist, so the end of the list is reported and the start position is kept.
        FPrompts.InformOver(this, QStringLiteral("Search Results"),
                            QStringLiteral("No more instances of \"%1\" found.").arg(Text));
    }
    setFocus();
}

void TQelListView::PrepareFind(const QString& Text)
{
    // Each new search starts from row 0 with a fresh non-modal dialog, replacing any earlier one.
    FFindStartPos = 0;
    FFindOldStartPos = -1;
    delete FFindDialog;
    FFindDialog = new TQelFindDialog(this);
    FFindDialog->setWindowFlag(Qt::Dialog);
    FFindDialog->setModal(false);
    FFindDialog->SetFindText(Text);
    connect(FFindDialog, &TQelFindDialog::FindRequested, this, &TQelListView::Search);
}

void TQelListView::Find()
{
    PrepareFind(QString());
    FFindDialog->show();
}

void TQelListView::FindText(const QString& Text)
{
    PrepareFind(Text);
    FindNext();
}

void TQelListView::FindNext()
{
    // Searches again with the dialog's text; without a dialog or with empty text nothing happens.
    if (FFindDialog && !FFindDialog->FindText().isEmpty()) Search();
}

void TQelListView::FindRefresh()
{
    const QModelIndexList Selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    int First = -1;
    for (const QModelIndex& Index : Selected)
        if (First < 0 || Index.row() < First) First = Index.row();
    // The next search starts at the lowest selected row itself, so that row is tested again; with
    // no selection it starts at row 0.
    FFindStartPos = First < 0 ? 0 : First;
}
