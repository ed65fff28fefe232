#include "QPtzControlViewAction.h"

#include "AppActionSupport.h"
#include "KovInterface.h"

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
    // LATER (PTZ control view, issue 43): showAndActivate the root's PTZ
    // control view while it exists (the root keeps one only while connected).
}
