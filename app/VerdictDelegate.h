// The look of a list of verdicts, shared by the main list and the files window: each row in its
// verdict's colour, the verdict's picture in the first column, and every row as high as one with
// a picture, whichever columns are scrolled into view.
#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

#include <functional>

class TVerdictDelegate : public QStyledItemDelegate {
public:
    // Colour gives a row's text colour; ImageRole is the model's role for the verdict's picture
    // index (TVerdictImage).
    using TColour = std::function<QColor(const QModelIndex& Index, const QPalette& Palette)>;
    TVerdictDelegate(TColour Colour, int ImageRole, QObject* Parent);

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;

private:
    TColour fColour;
    int fImageRole;
    QIcon fImages[3]; // by TVerdictImage, drawn once: every paint of every row asks for one
};
