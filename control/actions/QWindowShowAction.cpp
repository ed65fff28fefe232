/*
 * Binds the action at construction to one window widget and toggles that widget between minimised
 * and shown; the action is disabled once the widget is destroyed.
 */
#include "QWindowShowAction.h"

#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "ShownText.h"
#include "WindowManagerInterface.h"

#include <QWidget>

QWindowShowAction::QWindowShowAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                     QObject* parent)
    : QAction(parent)
    , m_kov(kov)
    , m_iconName(QStringLiteral("monitor"))
    , m_windowName(id)
{
    Q_UNUSED(params)
    WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr;
    if (windows) {
        m_title = windows->title(m_windowName);
        // Looked up once only, so a window made later under this name is never picked up.
        m_window = qobject_cast<QWidget*>(windows->window(m_windowName));
    }
    setText(ShownText::cut(m_title));
    if (IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr)
        setIcon(icons->icon(m_iconName, 0));
    setEnabled(!m_window.isNull());
    if (m_window) {
        connect(this, &QAction::triggered, this, &QWindowShowAction::showWindow);
        // Keeps the enabled flag in line with the guarded pointer once the widget goes.
        connect(m_window.data(), &QObject::destroyed, this, &QWindowShowAction::onWindowDestroyed);
    }
}

void QWindowShowAction::showWindow()
{
    QWidget* window = m_window.data();
    if (!window)
        return;
    // Any state that is not minimised, full screen or maximised included, counts as shown and is
    // minimised; a minimised window is restored to normal.
    if (!(window->windowState() & Qt::WindowMinimized)) {
        window->showMinimized();
        return;
    }
    window->showNormal();
    window->activateWindow();
}

void QWindowShowAction::onWindowDestroyed()
{
    setEnabled(false);
}
