#include "QViewWidget.h"

#include "GlobalSettingsInterface.h"
#include "LocalSettingsInterface.h"

QViewWidget::QViewWidget(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                         GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QWidget(parent)
    , m_kov(kov)
    , m_viewName(viewName)
    , m_context(context)
{
    if (local) {
        m_localSettings = local;
        local->setParent(this);
    }
    if (global) {
        m_globalSettings = global;
        global->setParent(this);
        global->setObserver(this);
    }
}

QViewWidget::~QViewWidget()
{
    // The settings objects outlive this part of the view by a moment (they
    // go with the QWidget's children): nothing may call back into it.
    if (m_globalSettings)
        m_globalSettings->setObserver(nullptr);
}

bool QViewWidget::save(GlobalSettingsInterface* settings)
{
    Q_UNUSED(settings)
    return false;
}

void QViewWidget::load(GlobalSettingsInterface* settings)
{
    Q_UNUSED(settings)
}

void QViewWidget::setModified()
{
    if (m_globalSettings)
        m_globalSettings->modify();
}

void QViewWidget::loadSettings()
{
    if (m_globalSettings)
        m_globalSettings->load();
}

void QViewWidget::saveSettings()
{
    if (m_globalSettings)
        m_globalSettings->save();
}
