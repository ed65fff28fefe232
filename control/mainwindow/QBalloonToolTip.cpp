#include "QBalloonToolTip.h"

#include <QBitmap>
#include <QPainter>
#include <QtMath>

namespace {

const int Width = 250;
const int Height = 110;

QPen outlinePen(const QColor& colour, int width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

QBalloonToolTip::QBalloonToolTip(QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , m_textRect(10, 40, 230, 60)
{
    setShape(Height);
    m_text.setTextFormat(Qt::RichText);
    m_text.setTextWidth(m_textRect.width());
}

void QBalloonToolTip::setShape(int height)
{
    resize(Width, height);
    m_textRect.setHeight(height - 50);

    // A body from y 30 to the bottom with corners of radius 5, and a tail
    // whose tip is the top right corner.
    const int bottom = height;
    m_outline = QPainterPath();
    m_outline.moveTo(250, 0);
    m_outline.lineTo(240, 30);
    m_outline.arcTo(QRectF(240, 30, 10, 10), 90, -90);
    m_outline.lineTo(250, bottom - 10);
    m_outline.arcTo(QRectF(240, bottom - 10, 10, 10), 0, -90);
    m_outline.lineTo(10, bottom);
    m_outline.arcTo(QRectF(0, bottom - 10, 10, 10), -90, -90);
    m_outline.lineTo(0, 40);
    m_outline.arcTo(QRectF(0, 30, 10, 10), -180, -90);
    m_outline.lineTo(220, 30);
    m_outline.closeSubpath();

    QBitmap mask(Width, height);
    mask.fill(Qt::color0);
    {
        QPainter painter(&mask);
        painter.setPen(outlinePen(Qt::color1, 1));
        painter.setBrush(QBrush(Qt::color1, Qt::SolidPattern));
        painter.drawPath(m_outline);
    }
    setMask(mask);
}

QBalloonToolTip::~QBalloonToolTip() = default;

void QBalloonToolTip::setText(const QString& text)
{
    m_text.setText(text);
    // The body grows downwards until every line of the text fits, with the
    // margin it has at the top; it never shrinks below its usual size.
    m_text.prepare(QTransform(), font());
    const int needed = m_textRect.top() + qCeil(m_text.size().height()) + 10;
    setShape(qMax(Height, needed));
}

void QBalloonToolTip::showAt(const QPoint& globalPoint)
{
    move(globalPoint.x() - width(), globalPoint.y());
    show();
}

void QBalloonToolTip::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(outlinePen(Qt::black, 2));
    painter.setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
    painter.drawPath(m_outline);
    painter.drawStaticText(m_textRect.topLeft(), m_text);
}
