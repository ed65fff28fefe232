/*
 * Makes one named window the window manager's current window; the action is labelled with the
 * window's shortened title and the monitor icon.
 */
#include "QWindowCurrAction.h"

#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "ShownText.h"
#include "WindowManagerInterface.h"

QWindowCurrAction::QWindowCurrAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                     QObject* parent)
    : QAction(parent)
    , m_kov(kov)
    , m_iconName(QStringLiteral("monitor"))
    , m_windowName(id.section(QLatin1Char('.'), 1))
{
    Q_UNUSED(params)
    WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr;
    if (windows)
        m_title = windows->title(m_windowName);
    setText(ShownText::cut(m_title));
    if (IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr)
        setIcon(icons->icon(m_iconName, 0));
    // Enabled only when the window exists at construction; a trigger then looks up the manager
    // again rather than keeping a pointer to it.
    if (windows && windows->window(m_windowName)) {
        setEnabled(true);
        connect(this, &QAction::triggered, this, &QWindowCurrAction::setCurrent);
    } else {
        setEnabled(false);
    }
}

void QWindowCurrAction::setCurrent()
{
    if (WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr)
        windows->setCurrent(m_windowName);
}
