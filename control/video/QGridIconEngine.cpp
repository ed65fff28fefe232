/*
 * Draws the outlines of a grid's areas into small square pictures and serves them through Qt's
 * icon engine interface. A request goes through pixmap: sideFor picks one of the three drawn
 * sides, and drawn returns that picture from the cache or draws it first. The picture is then
 * scaled to actualSize, and for the Disabled and Active modes the application style derives it.
 * The engine keeps its own grid and areas, so a changed grid needs a new engine.
 */
#include "QGridIconEngine.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

// The out-of-class definition lets the range-for loops and std::find take the array's address
// under language rules before C++17.
constexpr std::array<int, 3> QGridIconEngine::Sides;

QGridIconEngine::QGridIconEngine(const QSize& grid, const QList<QRect>& rects)
    : m_grid(grid)
    , m_rects(rects)
{
}

QPixmap QGridIconEngine::picture(const QSize& grid, const QList<QRect>& rects, int side, const QColor& colour)
{
    // One pixel larger than the side, so that the last outline lands inside. For example, side 16
    // on a 4-wide grid gives sx = 4, and an area in column 3 ends at x = 16, the 17th pixel.
    QImage image(side + 1, side + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!grid.isEmpty()) {
        QPainter painter(&image);
        painter.setPen(colour);
        const qreal sx = qreal(side) / grid.width();
        const qreal sy = qreal(side) / grid.height();
        for (const QRect& rect : rects) {
            if (!rect.isNull())
                painter.drawRect(QRectF(rect.left() * sx, rect.top() * sy, rect.width() * sx, rect.height() * sy));
        }
    }
    return QPixmap::fromImage(image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void QGridIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const QPixmap pm = pixmap(rect.size(), mode, state);
    painter->drawPixmap(rect.x() + (rect.width() - pm.width()) / 2, rect.y() + (rect.height() - pm.height()) / 2, pm);
}

QSize QGridIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    const int side = sideFor(size);
    // For example, 100 x 50 asks for 5000 pixels, which gives side 64. Bounded, that is 64 x 50,
    // and it is kept square as 50 x 50.
    return QSize(side, side).scaled(size.boundedTo(QSize(side, side)), Qt::KeepAspectRatio);
}

QPixmap QGridIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    if (size.isEmpty())
        return QPixmap();
    QPixmap pm = drawn(sideFor(size), mode == QIcon::Selected);
    const QSize actual = actualSize(size, mode, state);
    if (pm.size() != actual)
        pm = pm.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Disabled and Active pictures are made from the Normal ones by the style.
    if (mode == QIcon::Disabled || mode == QIcon::Active) {
        // Only a widget application has a style; otherwise the picture is returned unchanged.
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option(0);
            option.palette = QApplication::palette();
            const QPixmap generated = app->style()->generatedIconPixmap(mode, pm, &option);
            if (!generated.isNull())
                pm = generated;
        }
    }
    return pm;
}

QIconEngine* QGridIconEngine::clone() const
{
    return new QGridIconEngine(*this);
}

QString QGridIconEngine::key() const
{
    return QStringLiteral("QGridIconEngine");
}

QList<QSize> QGridIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) const
{
    QList<QSize> sizes;
    if (state == QIcon::Off && (mode == QIcon::Normal || mode == QIcon::Selected)) {
        for (const int side : Sides)
            sizes.append(QSize(side, side));
    }
    return sizes;
}

void QGridIconEngine::virtual_hook(int id, void* data)
{
    // The icon counts as not null even before any picture is drawn.
    if (id == QIconEngine::IsNullHook) {
        *static_cast<bool*>(data) = false;
        return;
    }
    QIconEngine::virtual_hook(id, data);
}

int QGridIconEngine::sideFor(const QSize& size)
{
    // Widened so that a huge request cannot overflow. For example, 24 x 24 = 576 exceeds 256 but
    // not 1024, so side 32 is chosen.
    const qint64 wanted = qint64(size.width()) * size.height();
    for (const int side : Sides) {
        if (qint64(side) * side >= wanted)
            return side;
    }
    return Sides.back();
}

const QPixmap& QGridIconEngine::drawn(int side, bool selected)
{
    // Two slots per side. For example, side 32 Selected gives 1 * 2 + 1 = 3; sideFor only returns
    // members of Sides.
    const int index = int(std::find(Sides.begin(), Sides.end(), side) - Sides.begin()) * 2 + (selected ? 1 : 0);
    QPixmap& pm = m_pictures[index];
    if (pm.isNull())
        pm = picture(m_grid, m_rects, side, selected ? QColor(Qt::white) : QColor(Qt::darkGray));
    return pm;
}
