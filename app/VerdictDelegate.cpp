// Drawing verdict rows: colour, picture, and one row height.
#include "VerdictDelegate.h"

#include "AppImages.h"
#include "ResultRow.h"

TVerdictDelegate::TVerdictDelegate(TColour Colour, int ImageRole, QObject* Parent)
    : QStyledItemDelegate(Parent)
    , fColour(std::move(Colour))
    , fImageRole(ImageRole)
{
    for (int i = viMatch; i <= viNotAvailable; ++i)
        fImages[i] = appimages::SharedImage(i);
}

void TVerdictDelegate::initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    Option->palette.setColor(QPalette::Text, fColour(Index, Option->palette));
    if (Index.column() == 0) {
        Option->features |= QStyleOptionViewItem::HasDecoration;
        const int image = Index.data(fImageRole).toInt();
        Option->icon = image >= viMatch && image <= viNotAvailable ? fImages[image] : QIcon();
        Option->decorationSize = QSize(16, 16);
    }
}

QSize TVerdictDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    // A list of uniform rows takes its height from the columns in view: scrolled sideways past the
    // pictures, the rows would shrink and the pictures touch once they are back.
    QSize size = QStyledItemDelegate::sizeHint(Option, Index);
    if (Index.column() != 0)
        size.setHeight(
            std::max(size.height(), QStyledItemDelegate::sizeHint(Option, Index.siblingAtColumn(0)).height()));
    return size;
}
