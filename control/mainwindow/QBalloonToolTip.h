#pragma once

#include <QPainterPath>
#include <QRect>
#include <QStaticText>
#include <QWidget>

// A yellow speech balloon with its tail's tip at the top right corner,
// showing a short rich-text hint next to a control. A pop-up: it closes at
// the next click outside it.
class QBalloonToolTip : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QBalloonToolTip)

public:
    explicit QBalloonToolTip(QWidget* parent);
    ~QBalloonToolTip() override;

    void setText(const QString& text);
    // Shows the balloon with the tail's tip at the global point.
    void showAt(const QPoint& globalPoint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Outline, mask and text room for a balloon of the height.
    void setShape(int height);

    QStaticText m_text;
    QRect m_textRect;
    QPainterPath m_outline;
};
