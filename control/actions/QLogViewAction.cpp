/*
 * Looks up the root's log window once, at construction, and connects the trigger only when that
 * window exists and is top-level; otherwise triggering does nothing.
 */
#include "QLogViewAction.h"

#include "AppActionSupport.h"
#include "QKov.h"

#include <QWidget>

QLogViewAction::QLogViewAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent)
    : QAction(parent)
{
    Q_UNUSED(id)
    Q_UNUSED(params)
    if (auto* root = dynamic_cast<QKov*>(kov))
        m_logView = root->logWindow();
    setText(tr("Application logs"));
    setIcon(appActionIcon(kov, QStringLiteral("log"), 0));
    setEnabled(true);
    // m_logView is a QPointer, so a window deleted later leaves it null rather than dangling.
    if (m_logView && m_logView->isWindow())
        connect(this, &QAction::triggered, this, &QLogViewAction::showLogView);
}

void QLogViewAction::showLogView()
{
    showAndActivate(m_logView);
}
