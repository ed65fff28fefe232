/*
 * Implements the shared base of the held PTZ motions. The action is checkable and its toggled
 * signal drives performAction, which subclasses override to send direction times speed on check
 * and zero on uncheck. The speed starts at the manager's value, or 400 without a manager, and then
 * follows speedChanged.
 */
#include "QPtzAction.h"

#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "PTZManagerInterface.h"
#include "QPtzManager.h"

QPtzAction::QPtzAction(KovInterface* kov, const QString& param, const QVariantHash& params, QObject* parent)
    : QAction(parent)
    , m_kov(kov)
    , m_param(param)
{
    Q_UNUSED(params)
    if (IconManagerInterface* icons = kov ? kov->iconManager() : nullptr)
        setIcon(icons->icon(param, 0));
    setCheckable(true);
    // The slot is virtual, so the subclass's override runs even though the base makes the
    // connection.
    connect(this, &QAction::toggled, this, &QPtzAction::performAction);
    if (QPtzManager* manager = kov ? kov->ptz() : nullptr)
        connect(manager, &QPtzManager::speedChanged, this, &QPtzAction::onSpeedChanged);
    if (PTZManagerInterface* manager = ptz())
        m_speed = manager->speed();
}

void QPtzAction::performAction(bool ok)
{
    Q_UNUSED(ok)
}

void QPtzAction::onSpeedChanged(int speed)
{
    m_speed = speed;
}

int QPtzAction::directionOf(const QString& plus, const QString& plusText, const QString& minus,
                            const QString& minusText)
{
    if (m_param == plus) {
        setText(plusText);
        return 1;
    }
    if (m_param == minus) {
        setText(minusText);
        return -1;
    }
    markUnknown();
    return 0;
}

void QPtzAction::markUnknown()
{
    setText(QString());
    setEnabled(false);
}

void QPtzAction::stopIfHeld()
{
    if (isChecked())
        performAction(false);
}

PTZManagerInterface* QPtzAction::ptz() const
{
    return m_kov ? m_kov->ptzManager() : nullptr;
}

void QPtzAction::runDirected(void (PTZManagerInterface::*operation)(int), int direction, bool ok)
{
    PTZManagerInterface* manager = ptz();
    if (direction != 0 && manager)
        (manager->*operation)(ok ? direction * m_speed : 0);
}
