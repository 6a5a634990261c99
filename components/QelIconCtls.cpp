// The icon list box: reading a file's icons into one item each.
#include "QelIconCtls.h"

#include "QelIconExtract.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

bool QelIconFileExists(const QString& FileName)
{
    const QFileInfo Info(FileName);
    return !FileName.isEmpty() && Info.exists() && !Info.isDir();
}

namespace {

// Fills the cell and draws the item's icon centred in it; the index text is not drawn.
class TIconItemDelegate : public QStyledItemDelegate {
public:
    explicit TIconItemDelegate(TQelIconListBox* ListBox)
        : QStyledItemDelegate(ListBox)
        , FListBox(ListBox)
    {
    }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const bool Selected = Option.state & QStyle::State_Selected;
        const QPalette::ColorGroup Group = Option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        Painter->fillRect(Option.rect, Option.palette.brush(Group, Selected ? QPalette::Highlight : QPalette::Base));
        const QIcon Icon = FListBox->Icon(Index.row());
        if (Icon.isNull()) return;
        const int Side = FListBox->SystemIconSize();
        const QRect Target(Option.rect.center().x() - Side / 2 + 1, Option.rect.center().y() - Side / 2 + 1, Side,
                           Side);
        Icon.paint(Painter, Target, Qt::AlignCenter, Group == QPalette::Disabled ? QIcon::Disabled : QIcon::Normal);
        if (Option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect Focus;
            Focus.QStyleOption::operator=(Option);
            Focus.backgroundColor = Option.palette.color(Group, Selected ? QPalette::Highlight : QPalette::Base);
            FListBox->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Focus, Painter, FListBox);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {FListBox->ColumnWidth(), FListBox->ItemHeight()};
    }

private:
    TQelIconListBox* FListBox;
};

// The hourglass while every image of a file is read at once.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TQelIconListBox::TQelIconListBox(QWidget* AOwner)
    : QListWidget(AOwner)
{
    // Items run down a column and on into the next, scrolling sideways.
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TIconItemDelegate(this));
    UpdateLayout();
    UpdateEnabled();
}

TQelIconListBox::~TQelIconListBox() = default;

int TQelIconListBox::SystemIconSize() const
{
    return style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
}

int TQelIconListBox::ItemHeight() const
{
    return SystemIconSize() + FMargin;
}

int TQelIconListBox::ColumnWidth() const
{
    return SystemIconSize() + FMargin;
}

void TQelIconListBox::UpdateLayout()
{
    QFont ItemFont(QStringLiteral("Arial"));
    ItemFont.setPixelSize(std::max(1, ItemHeight()));
    setFont(ItemFont);
    setGridSize(QSize(ColumnWidth(), ItemHeight()));
    doItemsLayout();
}

void TQelIconListBox::SetMargin(qint32 Value)
{
    // A negative margin would shrink the cells below the icons they hold.
    Value = std::max(0, Value);
    if (Value == FMargin) return;
    FMargin = Value;
    UpdateLayout();
}

void TQelIconListBox::SetFileName(const QString& Value)
{
    if (Value == FFileName) return;
    FFileName = Value;
    LoadIcons();
    if (FOnFileChange) FOnFileChange(this);
}

void TQelIconListBox::SetAutoDisable(bool Value)
{
    FAutoDisable = Value;
    UpdateEnabled();
}

void TQelIconListBox::SetEnableCaching(bool Value)
{
    if (Value == FEnableCaching) return;
    FEnableCaching = Value;
    if (!FEnableCaching) LoadIcons();
}

void TQelIconListBox::UpdateEnabled()
{
    setEnabled(!FAutoDisable || QelIconFileExists(FFileName));
}

void TQelIconListBox::LoadIcons()
{
    FImages.clear();
    clear();
    FIconFile.reset();
    FNumberOfIcons = -1;
    UpdateEnabled();
    if (!QelIconFileExists(FFileName)) return;
    FIconFile = std::make_unique<TQelIconFile>(FFileName);
    FNumberOfIcons = FIconFile->Count();
    FImages.resize(size_t(FNumberOfIcons));
    for (int I = 0; I < FNumberOfIcons; ++I)
        addItem(QString::number(I));
    if (!FEnableCaching) {
        TWaitCursor Wait;
        for (int I = 0; I < FNumberOfIcons; ++I)
            Icon(I);
    }
    if (FNumberOfIcons > 0) setCurrentRow(0);
}

QIcon TQelIconListBox::Icon(int Index)
{
    if (Index < 0 || size_t(Index) >= FImages.size() || !FIconFile) return {};
    auto& Slot = FImages[size_t(Index)];
    // An item keeps its icon at the size it is drawn, not every image of it, so a file of
    // thousands of icons costs a small image per item. An unreadable image is remembered as
    // null, so it is not read again on every paint.
    if (!Slot) {
        const QIcon Full = FIconFile->Icon(Index);
        const int Side = SystemIconSize();
        Slot = Full.isNull() ? QIcon() : QIcon(Full.pixmap(QSize(Side, Side), devicePixelRatioF()));
    }
    return *Slot;
}

bool TQelIconListBox::HasIcon(int Index) const
{
    return Index >= 0 && size_t(Index) < FImages.size() && FImages[size_t(Index)].has_value();
}
