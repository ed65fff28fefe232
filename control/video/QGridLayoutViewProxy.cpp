/*
 * Frames one grid area around an embedded view. The constructor makes a flat delete button whose
 * click emits closed with this frame's id. setWidget adopts the view beneath that button, and
 * setArea and resizeEvent keep the view filling the frame and the button in the top-right corner.
 * The frame paints its window colour behind both.
 */
#include "QGridLayoutViewProxy.h"

#include "IconManagerInterface.h"
#include "KovInterface.h"

#include <QPainter>
#include <QPushButton>

namespace {

const int ButtonSide = 24;

} // namespace

QGridLayoutViewProxy::QGridLayoutViewProxy(KovInterface* kov, QWidget* parent, int id, bool floating)
    : QWidget(parent), m_id(id), m_floating(floating), m_deleteButton(new QPushButton(this))
{
    // Without a kov or icon manager the button has no icon but still emits closed.
    if (IconManagerInterface* icons = kov ? kov->iconManager() : nullptr)
        m_deleteButton->setIcon(icons->icon(QStringLiteral("button_delete"), 0));
    m_deleteButton->setIconSize(QSize(20, 20));
    m_deleteButton->setFlat(true);
    m_deleteButton->raise();
    connect(m_deleteButton, &QPushButton::clicked, this, &QGridLayoutViewProxy::onClose);
}

void QGridLayoutViewProxy::setWidget(QWidget* widget)
{
    m_widget = widget;
    if (!widget)
        return;
    // The view must first become a child of this frame: stackUnder only orders siblings, and it
    // keeps the delete button clickable above the view.
    widget->setParent(this);
    widget->setGeometry(rect());
    widget->stackUnder(m_deleteButton);
    widget->show();
}

void QGridLayoutViewProxy::setArea(const QRect& rect)
{
    setGeometry(rect);
    // For a 300-wide area the 24-pixel button spans x 276 to 299 at the top.
    m_deleteButton->setGeometry(rect.width() - ButtonSide, 0, ButtonSide, ButtonSide);
}

void QGridLayoutViewProxy::setDeleteButtonVisible(bool visible)
{
    m_deleteButton->setVisible(visible);
}

void QGridLayoutViewProxy::onClose()
{
    emit closed(m_id);
}

void QGridLayoutViewProxy::resizeEvent(QResizeEvent*)
{
    if (m_widget)
        m_widget->setGeometry(rect());
    m_deleteButton->setGeometry(width() - ButtonSide, 0, ButtonSide, ButtonSide);
}

void QGridLayoutViewProxy::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}
