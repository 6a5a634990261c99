// The program's own pictures: drawn for the size and screen scale asked, so they stay sharp on a
// high-density screen rather than being enlarged from a small bitmap.
#include "AppImages.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Share of the image's pixels that are not transparent.
double Covered(const QImage& Image)
{
    const QImage argb = Image.convertToFormat(QImage::Format_ARGB32);
    qint64 covered = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) > 0) ++covered;
    return double(covered) / (qint64(argb.width()) * argb.height());
}

// The mean saturation of the pixels that are mostly opaque.
int MeanSaturation(const QImage& Image)
{
    const QImage argb = Image.convertToFormat(QImage::Format_ARGB32);
    qint64 sum = 0, count = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (const QColor colour = QColor::fromRgba(argb.pixel(x, y)); colour.alpha() > 200) {
                sum += colour.hsvSaturation();
                ++count;
            }
    return count ? int(sum / count) : 0;
}

TEST(AppImages, PicturesAreDrawnForTheScaleOfTheScreen)
{
    struct TCase {
        const char* Name;
        QIcon Icon;
    };
    // The theme's icons are used where the desktop has them; these are always our own drawings.
    const TCase icons[] = {{"match", appimages::SharedImage(viMatch)},
                           {"mismatch", appimages::SharedImage(viMismatch)},
                           {"not available", appimages::SharedImage(viNotAvailable)},
                           {"check all", appimages::PopupImage(appimages::piCheckAll)},
                           {"application", appimages::ApplicationIcon()}};
    // Sizes the window asks for (list rows, picture buttons, window icons) at the common scales;
    // 24 at 250 % and 32 and 64 at 200 % need more pixels than a 48-pixel bitmap holds.
    const struct {
        int Side;
        qreal Scale;
    } sizes[] = {{16, 1.0}, {16, 2.0}, {24, 1.5}, {24, 2.5}, {32, 2.0}, {64, 2.0}};

    for (const TCase& icon : icons) {
        ASSERT_FALSE(icon.Icon.isNull()) << icon.Name;
        const double reference = Covered(icon.Icon.pixmap(QSize(16, 16), 1.0).toImage());
        for (const auto& size : sizes) {
            const QPixmap pixmap = icon.Icon.pixmap(QSize(size.Side, size.Side), size.Scale);
            const int device = qRound(size.Side * size.Scale);
            EXPECT_EQ(pixmap.size(), QSize(device, device)) << icon.Name << " " << size.Side << " at " << size.Scale;
            EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(size.Side, size.Side))
                << icon.Name << " " << size.Side << " at " << size.Scale;
            // The same drawing at every size: it covers the same share of the square.
            EXPECT_NEAR(Covered(pixmap.toImage()), reference, 0.12) << icon.Name << " " << device;
        }
    }
}

TEST(AppImages, DisabledPicturesAreGreyed)
{
    for (const QIcon& icon : {appimages::SharedImage(viMismatch), appimages::ApplicationIcon()}) {
        const QImage normal = icon.pixmap(QSize(32, 32), 2.0, QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(QSize(32, 32), 2.0, QIcon::Disabled).toImage();
        EXPECT_EQ(disabled.size(), normal.size());
        EXPECT_GT(MeanSaturation(normal), 100);
        EXPECT_LT(MeanSaturation(disabled), MeanSaturation(normal) / 2);
    }
}

} // namespace
