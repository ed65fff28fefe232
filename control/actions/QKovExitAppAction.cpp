/*
 * Builds the exit action with a fixed translated text and the "close" icon, and on each trigger
 * asks the operator before closing through the root.
 */
#include "QKovExitAppAction.h"

#include "AppActionSupport.h"
#include "ConfirmQuestion.h"
#include "QKov.h"

QKovExitAppAction::QKovExitAppAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                     QObject* parent)
    : QAction(parent)
    , m_kov(kov)
    , m_text(tr("Exit application"))
{
    Q_UNUSED(id)
    Q_UNUSED(params)
    setText(m_text);
    setIcon(appActionIcon(kov, QStringLiteral("close"), 0));
    setEnabled(true);
    // The id and params play no part, so every id of the family makes the same action.
    connect(this, &QAction::triggered, this, &QKovExitAppAction::exitApp);
}

void QKovExitAppAction::exitApp()
{
    if (!confirmQuestion(this, tr("KOV"), tr("Close the application?")))
        return;
    // Only the control's own root can close the application.
    if (auto* root = dynamic_cast<QKov*>(m_kov))
        root->closeApplication();
}
