#pragma once

#include "QConnectionAddress.h"

#include <QPixmap>
#include <QPoint>
#include <QWidget>

class KovInterface;
class QConnectionListWidget;
class QPropertyAnimation;

// One tile of the start screen's profile list: a profile's picture and
// description with a delete button, or the "Add new profile ..." tile. It
// fades in after a staggered delay, lights up under the mouse and turns
// clicks (left press and release less than 10 pixels apart) into signals.
class QConnectionListItemWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha)
    Q_PROPERTY(qreal buttonAlpha READ buttonAlpha WRITE setButtonAlpha)
    Q_DISABLE_COPY(QConnectionListItemWidget)

public:
    // Each fades in after delayMs; a negative delay means its fade-in began
    // that long ago (a tile made again for a row that is shown already).
    // The add tile.
    QConnectionListItemWidget(KovInterface* kov, QConnectionListWidget* list, int delayMs);
    // A profile tile.
    QConnectionListItemWidget(KovInterface* kov, QConnectionListWidget* list, const QConnectionAddress& address,
                              int delayMs);

    bool isAddItem() const { return m_isAddItem; }
    QConnectionAddress address() const { return m_address; }
    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);
    qreal buttonAlpha() const { return m_buttonAlpha; }
    void setButtonAlpha(qreal alpha);
    // The delete button's square near the bottom right corner; empty for the
    // add tile.
    QRect deleteButtonRect() const;

signals:
    void deleteTriggered(QConnectionAddress address);
    void configTriggered(QConnectionAddress address);
    void connectTriggered(QConnectionAddress address);
    void addItemTriggered();

public slots:
    void showItem();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setUp(int delayMs);
    QPixmap iconPixmap(const char* name, int size) const;
    void showContextMenu();

    KovInterface* m_kov;
    QConnectionListWidget* m_list;
    bool m_isAddItem;
    qreal m_alpha = 0.0;
    qreal m_buttonAlpha = 0.0;
    QPoint m_pressPos;
    QPixmap m_picture;
    QPixmap m_deleteIcon;
    QConnectionAddress m_address;
    QPropertyAnimation* m_fadeIn = nullptr;
    QPropertyAnimation* m_hover = nullptr;
};
