#include "QSchedulerItemConfigView.h"

#include "CoreObject.h"
#include "GlobalSettingsInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"

#include <QAbstractButton>

QSchedulerItemConfigView::QSchedulerItemConfigView(KovInterface* kov, const QString& viewName,
                                                   LocalSettingsInterface* local, GlobalSettingsInterface* global,
                                                   const QVariantHash& context, QWidget* parent)
    : QDialog(parent), m_kov(kov)
{
    Q_UNUSED(viewName);
    Q_UNUSED(context);
    delete local;
    delete global;
}

QSchedulerItemConfigView::~QSchedulerItemConfigView() = default;

void QSchedulerItemConfigView::loadConfig()
{
}

void QSchedulerItemConfigView::setTaskId(const QString& taskId)
{
    m_taskId = taskId;
}

void QSchedulerItemConfigView::setItemId(const QString& itemId)
{
    m_itemId = itemId;
}

void QSchedulerItemConfigView::setObjectId(const QString& objectId)
{
    m_objectId = objectId;
}

void QSchedulerItemConfigView::findProxy()
{
    m_proxy = queryCoreObject<IfObjectProxy>(m_kov ? m_kov->app() : nullptr, m_objectId);
}

void QSchedulerItemConfigView::loadFailed()
{
    if (m_okButton)
        m_okButton->setEnabled(false);
}
