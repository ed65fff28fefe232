/*
 * Paints a cell text as a stack of offset passes: faint black copies build the shadow, each
 * replacing what it covers, then the green text goes over them with normal blending. The style
 * index picks the font size, the shadow table and the text's colour.
 */
#include "QVideoTextStyle.h"

#include <QPainter>
#include <QStaticText>
#include <QTextOption>

namespace {

struct Pass
{
    int alpha;
    QPoint offset;
};

// Each entry is one black copy at that alpha and offset; the text itself sits at (1, 1), so the
// shadow falls down and right.
const Pass kSmallShadow[] = {{16, {1, 2}}, {16, {2, 1}}, {32, {2, 2}}};
const Pass kLargeShadow[] = {{16, {4, 4}},  {16, {4, 3}},  {16, {3, 4}}, {32, {3, 3}},
                             {32, {3, 2}},  {32, {2, 3}},  {128, {2, 2}}};

} // namespace

int QVideoTextStyle::indexForHeight(int height)
{
    if (height <= 400)
        return 0;
    return height <= 800 ? 1 : 2;
}

int QVideoTextStyle::boxHeight(int index)
{
    // Index 0 gives 16 pixels, 1 gives 26 and 2 gives 36; other indexes are clamped first.
    return 16 + 10 * qBound(0, index, 2);
}

QVideoTextStyle::QVideoTextStyle(int index) : m_index(qBound(0, index, 2)), m_font(QStringLiteral("Arial"))
{
    m_font.setPixelSize(height() - 4);
}

void QVideoTextStyle::paint(QPainter& painter, const QString& text, int boxWidth, Qt::Alignment alignment) const
{
    QStaticText staticText(text);
    staticText.setTextFormat(Qt::PlainText);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    staticText.setTextOption(option);
    staticText.setTextWidth(boxWidth);
    painter.save();
    painter.setFont(m_font);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    staticText.prepare(QTransform(), m_font);
    // Overlapping shadow passes do not add up: the last pass to touch a pixel sets it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const auto draw = [&](const QColor& colour, const QPoint& offset) {
        painter.setPen(colour);
        painter.drawStaticText(offset, staticText);
    };
    if (m_index == 0) {
        for (const Pass& pass : kSmallShadow)
            draw(QColor(0, 0, 0, pass.alpha), pass.offset);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        draw(QColor(0, 176, 0, 255), QPoint(1, 1));
    } else {
        for (const Pass& pass : kLargeShadow)
            draw(QColor(0, 0, 0, pass.alpha), pass.offset);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        draw(QColor(0, 224, 0, 196), QPoint(1, 1));
    }
    painter.restore();
}
