/*
 * Toggles the top-level window that holds the window manager's current window between full screen
 * and normal, but only when that window is a main application window widget.
 */
#include "QShowFullScreenAction.h"

#include "AppActionSupport.h"
#include "KovInterface.h"
#include "MainApplicationWindowInterface.h"
#include "WindowManagerInterface.h"

#include <QWidget>

QShowFullScreenAction::QShowFullScreenAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                             QObject* parent)
    : QAction(parent)
    , m_kov(kov)
{
    Q_UNUSED(id)
    Q_UNUSED(params)
    // Kept untranslated, as operators know it.
    setText(QStringLiteral("Show full screen"));
    setIcon(appActionIcon(kov, QStringLiteral("monitor"), 0));
    connect(this, &QAction::triggered, this, &QShowFullScreenAction::showFullScreen);
}

void QShowFullScreenAction::showFullScreen()
{
    WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr;
    QObject* object = windows ? windows->window(windows->current()) : nullptr;
    // The current window must implement the main application window interface and must also be a
    // widget; anything else leaves the screen as it is.
    if (!object || !qobject_cast<MainApplicationWindowInterface*>(object))
        return;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return;
    // An embedded frame switches the top-level window that holds it.
    QWidget* top = widget->window();
    // The state is read on each trigger, so changes made elsewhere are followed.
    if (top->isFullScreen())
        top->showNormal();
    else
        top->showFullScreen();
}
