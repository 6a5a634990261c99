// Drawing the program's images where the icon theme has none.
#include "AppImages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <functional>

namespace appimages {

namespace {

using TDraw = std::function<void(QPainter&)>;

// Paints a drawing made on a 16 x 16 grid at whatever size is asked, device pixels included,
// so the pictures stay sharp at any screen scale instead of being enlarged from a bitmap.
class TDrawnIconEngine : public QIconEngine {
public:
    // Keeps its own copy of the drawing function; clone() hands that copy to a new engine, so each
    // engine owns its callable.
    explicit TDrawnIconEngine(TDraw Draw)
        : fDraw(std::move(Draw))
    {
    }

    // Asks pixmap() for device pixels and tags the result with the ratio, so drawPixmap fits it
    // back into the logical Rect: a 16 x 16 Rect on a ratio-2 screen gets a 32 x 32 picture drawn
    // at full sharpness.
    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override
    {
        const qreal ratio = Painter->device() ? Painter->device()->devicePixelRatioF() : 1.0;
        QPixmap picture = pixmap(Rect.size() * ratio, Mode, State);
        picture.setDevicePixelRatio(ratio);
        Painter->drawPixmap(Rect, picture);
    }

    // Draws on the largest square that fits Size, with the 16-unit grid scaled to it: for 24 x 24
    // the scale is 1.5, so Disc's circle from 1.5 to 14.5 lands at 2.25 to 21.75. State is
    // ignored, so on and off look alike.
    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override
    {
        Q_UNUSED(State);
        const int side = std::min(Size.width(), Size.height());
        // An empty or negative size gives a null pixmap rather than a zero-sided picture.
        if (side <= 0) return {};
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 16.0, side / 16.0);
        fDraw(painter);
        // The painter is finished before the picture is greyed or returned, so nothing is still
        // painting on it when it is handed on.
        painter.end();
        // Only Disabled is altered; without an application style the plain picture is returned
        // even then, and every other mode gets it as drawn.
        if (Mode == QIcon::Disabled) {
            // Greyed the way the style greys every other picture of the window.
            QStyleOption option;
            option.palette = QApplication::palette();
            if (QStyle* style = QApplication::style())
                return style->generatedIconPixmap(QIcon::Disabled, picture, &option);
        }
        return picture;
    }

    // Reports the same square that pixmap() draws: 32 x 20 asked gives 20 x 20.
    QSize actualSize(const QSize& Size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(Size.width(), Size.height());
        return {side, side};
    }

    QIconEngine* clone() const override { return new TDrawnIconEngine(fDraw); }
    QString key() const override { return QStringLiteral("TDrawnIconEngine"); }

private:
    TDraw fDraw;
};

// The QIcon takes ownership of the engine it is given.
QIcon Drawn(const TDraw& Draw)
{
    return QIcon(new TDrawnIconEngine(Draw));
}

// The theme is asked at each call; a theme without Name, or no theme at all, gives the drawing.
QIcon Themed(const char* Name, const TDraw& Draw)
{
    const QIcon themed = QIcon::fromTheme(QLatin1String(Name));
    return themed.isNull() ? Drawn(Draw) : themed;
}

// The grey of line drawings, lighter under a dark colour scheme where dark grey would vanish;
// read at every drawing, so a change of scheme shows at the next repaint.
QColor Ink()
{
    // Lightness runs from 0 to 255, so anything below 128 counts as a dark window.
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return dark ? QColor(200, 200, 200) : QColor(80, 80, 80);
}

// The half-unit offsets put the 1-wide outline on pixel centres at 16 pixels; darker(130) makes
// the rim about 1/1.3 as bright as the fill.
void Disc(QPainter& p, const QColor& Fill)
{
    p.setPen(QPen(Fill.darker(130), 1));
    p.setBrush(Fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

// An open check mark; the brush is cleared so the path is not filled as a triangle.
void Tick(QPainter& p, const QColor& Colour, qreal Width)
{
    p.setPen(QPen(Colour, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(4.5, 8.5);
    path.lineTo(7, 11);
    path.lineTo(11.5, 5);
    p.drawPath(path);
}

// A sheet whose top right corner is cut from (9.5, 1.5) to (12.5, 4.5), filled white over anything
// drawn before it.
void Page(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    QPainterPath path;
    path.moveTo(3.5, 1.5);
    path.lineTo(9.5, 1.5);
    path.lineTo(12.5, 4.5);
    path.lineTo(12.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    p.drawPath(path);
}

void Box(QPainter& p, bool Checked)
{
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (Checked) Tick(p, QColor(30, 120, 30), 2);
}

} // namespace

// Indexes outside the verdict images and siBrowse give a null icon. The verdict pictures are
// always drawn, never taken from the theme, so they look the same on every desktop.
QIcon SharedImage(int Index)
{
    switch (Index) {
    case viMatch:
        return Drawn([](QPainter& p) {
            Disc(p, QColor(46, 160, 67));
            Tick(p, Qt::white, 2);
        });
    case viMismatch:
        return Drawn([](QPainter& p) {
            Disc(p, QColor(210, 40, 40));
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
            p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        });
    case viNotAvailable:
        return Drawn([](QPainter& p) {
            Disc(p, QColor(160, 160, 160));
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5, 8), QPointF(11, 8));
        });
    case siBrowse:
        return Themed("document-open", [](QPainter& p) {
            p.setPen(QPen(QColor(150, 110, 30), 1));
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(QRectF(1.5, 4.5, 13, 9));
            p.drawRect(QRectF(1.5, 2.5, 5, 2));
        });
    default:
        return {};
    }
}

// Indexes follow TPopupImage; any other index gives a null icon.
QIcon PopupImage(int Index)
{
    switch (Index) {
    case piCopy:
        return Themed("edit-copy", [](QPainter& p) {
            // Translations add up: the back page sits 1.5 left and 1 up, then translate(3, 2) puts
            // the front page 1.5 right and 1 down, over it.
            p.translate(-1.5, -1);
            Page(p);
            p.translate(3, 2);
            Page(p);
        });
    case piGenerate:
        return Themed("document-save", [](QPainter& p) {
            Page(p);
            p.setPen(QPen(QColor(40, 90, 180), 1.2));
            for (qreal y : {6.0, 8.5, 11.0})
                p.drawLine(QPointF(5, y), QPointF(11, y));
        });
    case piCheckAll:
        return Drawn([](QPainter& p) { Box(p, true); });
    case piUncheckAll:
        return Drawn([](QPainter& p) { Box(p, false); });
    default:
        return {};
    }
}

QIcon AdvancedOptionsImage()
{
    return Themed("preferences-system", [](QPainter& p) {
        p.setPen(QPen(Ink(), 1.5, Qt::SolidLine, Qt::RoundCap));
        // Three rails, one for each knob drawn below at x 5, 11 and 7.
        for (qreal y : {4.0, 8.0, 12.0})
            p.drawLine(QPointF(2, y), QPointF(14, y));
        p.setBrush(QColor(70, 130, 200));
        p.setPen(QPen(QColor(40, 80, 140), 1));
        p.drawEllipse(QPointF(5, 4), 2, 2);
        p.drawEllipse(QPointF(11, 8), 2, 2);
        p.drawEllipse(QPointF(7, 12), 2, 2);
    });
}

QIcon CheckForUpdatesImage()
{
    return Themed("system-software-update", [](QPainter& p) {
        p.setPen(QPen(QColor(30, 120, 200), 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: the arc starts at 30 degrees and runs 280, leaving
        // an 80-degree gap on the right; the arrowhead sits at the arc's upper end.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 280 * 16);
        p.setBrush(QColor(30, 120, 200));
        p.setPen(Qt::NoPen);
        QPainterPath head;
        head.moveTo(15, 2.5);
        head.lineTo(14.5, 8);
        head.lineTo(9.5, 5.5);
        head.closeSubpath();
        p.drawPath(head);
    });
}

QIcon AboutImage()
{
    return Themed("help-about", [](QPainter& p) {
        Disc(p, QColor(40, 100, 190));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 4.8), 1.2, 1.2);
        p.drawRect(QRectF(7, 7, 2, 5.5));
    });
}

QIcon ApplicationIcon()
{
    // A hash sign over a document: a file and its digest.
    return Drawn([](QPainter& p) {
        p.setPen(QPen(QColor(30, 70, 130), 1));
        p.setBrush(QColor(60, 120, 200));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6.5, 3), QPointF(5.5, 13));
        p.drawLine(QPointF(10.5, 3), QPointF(9.5, 13));
        p.drawLine(QPointF(3, 6.5), QPointF(13, 6.5));
        p.drawLine(QPointF(3, 10), QPointF(13, 10));
    });
}

// Darkness is judged on Base, the list's background, where Ink judges Window. Any index but
// viMismatch and viNotAvailable, viMatch included, gets the last line's colour.
QColor VerdictColour(int Image, const QPalette& Palette)
{
    const bool dark = Palette.color(QPalette::Base).lightness() < 128;
    if (Image == viMismatch) return dark ? QColor(255, 110, 110) : QColor(Qt::red);
    if (Image == viNotAvailable) return QColor(Qt::gray);
    return dark ? Palette.color(QPalette::Text) : QColor(Qt::black);
}

} // namespace appimages
