/*
 * Keeps one checkable setting, read from and written to a local settings group, and pushes it to
 * every main application window when toggled and whenever the window list changes.
 */
#include "QAutoShowPanelsAction.h"

#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "MainApplicationWindowInterface.h"
#include "QWindowManager.h"
#include "SettingsManagerInterface.h"
#include "WindowManagerInterface.h"

namespace {

// The group's name is the one stored settings have always used.
const char* const SettingsGroup = "AutoSchowPanels";
const char* const AutoShowKey = "autoShow";

} // namespace

QAutoShowPanelsAction::QAutoShowPanelsAction(KovInterface* kov, const QString& id, const QVariantHash& params,
                                             QObject* parent)
    : QAction(parent)
    , m_kov(kov)
{
    Q_UNUSED(id)
    Q_UNUSED(params)
    setText(tr("Auto show side panels"));
    setCheckable(true);
    // Without a settings manager nothing is read or stored, and the action starts checked.
    if (SettingsManagerInterface* settings = kov ? kov->settingsManager() : nullptr)
        m_settings.reset(settings->localSettings(QString::fromLatin1(SettingsGroup)));
    // The check state is set before toggled is connected, so the value loaded at start is neither
    // written back nor pushed to the windows here.
    setChecked(m_settings ? m_settings->value(QString::fromLatin1(AutoShowKey), true).toBool() : true);
    connect(this, &QAction::toggled, this, &QAutoShowPanelsAction::setAutoShowPanels);
    if (QWindowManager* windows = kov ? kov->windows() : nullptr)
        connect(windows, &QWindowManager::windowListChanged, this, &QAutoShowPanelsAction::updateWindows);
}

QAutoShowPanelsAction::~QAutoShowPanelsAction() = default;

void QAutoShowPanelsAction::updateWindows()
{
    WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr;
    if (!windows)
        return;
    const bool enable = isChecked();
    // Windows that are not main application windows are skipped.
    for (const QString& name : windows->windows())
        if (auto* window = qobject_cast<MainApplicationWindowInterface*>(windows->window(name)))
            window->setAutoShowPanels(enable);
}

void QAutoShowPanelsAction::setAutoShowPanels(bool enabled)
{
    // toggled arrives after the check state has changed, so updateWindows reads the new value
    // through isChecked.
    updateWindows();
    if (m_settings)
        m_settings->setValue(QString::fromLatin1(AutoShowKey), enabled);
}
