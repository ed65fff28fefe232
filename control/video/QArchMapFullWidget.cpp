/*
 * Stacks the archive timeline: a frameless scroll area holding the map bar fills the widget above
 * a kScaleHeight-px strip where the scale widget sits. init creates both children, gives each the
 * same archive and player, and relays the bar's messages and scroll requests; setOrientation does
 * nothing before it.
 */
#include "QArchMapFullWidget.h"

#include "QArchMapBarWidget.h"
#include "QArchMapScaleWidget.h"

#include <QResizeEvent>

QArchMapFullWidget::QArchMapFullWidget(QWidget* parent)
    : QWidget(parent)
    , m_area(this)
{
    m_area.setFrameStyle(0);
    m_area.setLineWidth(0);
    m_area.setWidgetResizable(true);
}

void QArchMapFullWidget::init(KovInterface* kov, IfDeviceManager* deviceManager, IfObjectManager* objectManager,
                              ArchiveInterface* archive, int playerNumber)
{
    m_kov = kov;
    // Parentless here; setWidget below makes the scroll area its owner.
    m_bar = new QArchMapBarWidget(kov, nullptr);
    m_scale = new QArchMapScaleWidget(this);
    m_area.setWidget(m_bar);
    m_area.setWidgetResizable(true);
    m_area.setFrameStyle(0);
    m_area.setLineWidth(0);
    m_bar->show();
    connect(m_bar, &QArchMapBarWidget::showMessage, this, &QArchMapFullWidget::onShowMessage);
    connect(m_bar, &QArchMapBarWidget::ensureVisibleSelectedBarAt, this,
            &QArchMapFullWidget::onEnsureVisibleSelectedBarAt);
    m_bar->setDeviceManager(deviceManager);
    m_bar->setArchive(archive);
    m_scale->setArchive(archive);
    m_bar->setObjectManager(objectManager);
    m_bar->setPlayer(playerNumber);
    m_scale->setPlayer(playerNumber);
    m_bar->onDeviceChanged();
    m_scale->show();
    // Places the children for the current size at once; with no event the base handler is skipped.
    resizeEvent(nullptr);
}

void QArchMapFullWidget::setOrientation(int orientation)
{
    if (m_bar)
        m_bar->setOrientation(orientation);
}

void QArchMapFullWidget::onShowMessage(const QString& message)
{
    emit showMessage(message);
}

void QArchMapFullWidget::onEnsureVisibleSelectedBarAt(const QPoint& pos)
{
    m_area.ensureVisible(pos.x(), pos.y(), 5, 5);
}

void QArchMapFullWidget::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    const QRect r = rect();
    // A height of 200 gives the area rows 0 to 164 and the scale rows 165 to 199.
    m_area.setGeometry(r.left(), r.top(), r.width(), r.height() - kScaleHeight);
    if (m_scale)
        m_scale->setGeometry(r.left(), m_area.geometry().bottom() + 1, r.width(), kScaleHeight);
}
