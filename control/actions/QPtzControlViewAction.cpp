#include "QPtzControlViewAction.h"

#include "AppActionSupport.h"
#include "KovInterface.h"
#include "QKov.h"
#include "QPtzControlView.h"

QPtzControlViewAction::QPtzControlViewAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                             QObject* parent)
    : QAction(parent)
    , m_kov(kov)
{
    Q_UNUSED(id)
    Q_UNUSED(params)
    setText(tr("PTZ Control"));
    setIcon(appActionIcon(kov, QStringLiteral("ptz"), 0));
    connect(this, &QAction::triggered, this, &QPtzControlViewAction::showPtzControlView);
}

void QPtzControlViewAction::showPtzControlView()
{
    // The root keeps the window only while a server is connected; asked at
    // each trigger, so an action made before connecting finds it.
    if (auto* root = dynamic_cast<QKov*>(m_kov))
        showAndActivate(root->ptzControlView());
}
