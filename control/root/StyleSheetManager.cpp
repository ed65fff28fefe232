/*
 * Holds style sheet texts by name and applies one to the whole application. init reads the chosen
 * name from the local settings group and falls back to "default". setStyle applies a sheet, writes
 * its name back and records it in a process-wide static, which isKovStyleApplied reads without an
 * instance.
 */
#include "StyleSheetManager.h"

#include "ApplicationFolder.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "SettingsManagerInterface.h"

#include <QApplication>
#include <QFile>

#include <memory>

namespace {

const char* const kDefault = "default";
const char* const kStyleSheetGroup = "styleSettings";
const char* const kStyleSheetKey = "styleSheet";

bool readText(const QString& path, QString* text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    *text = QString::fromUtf8(file.readAll());
    return true;
}

} // namespace

// Shared by all instances: the name that setStyle applied last in the process.
QString StyleSheetManager::s_applied;

StyleSheetManager::StyleSheetManager(QApplication* application)
    : m_application(application)
{
    QString sheet;
    // Without the resource there is no "default" entry, and an unknown stored name then leaves the
    // application's style sheet unchanged.
    if (readText(":/data/default_style.qss", &sheet))
        m_sheets.insert(kDefault, sheet);
    addStyle("win", "styles/win_style.qss");
    addStyle("kov", "styles/kov_style.qss");
}

bool StyleSheetManager::addStyle(const QString& name, const QString& file)
{
    QString sheet;
    // The first sheet under a name stays; a later one is refused.
    if (m_sheets.contains(name) || !readText(applicationFolder() + "/" + file, &sheet))
        return false;
    m_sheets.insert(name, sheet);
    return true;
}

bool StyleSheetManager::setStyle(const QString& name)
{
    if (!m_sheets.contains(name))
        return false;
    // Before init there is no root, so the sheet is applied but not recorded.
    if (m_root && m_root->settingsManager()) {
        std::unique_ptr<LocalSettingsInterface> settings(m_root->settingsManager()->localSettings(kStyleSheetGroup));
        settings->setValue(kStyleSheetKey, name);
    }
    m_application->setStyleSheet(m_sheets.value(name));
    m_current = name;
    s_applied = name;
    return true;
}

bool StyleSheetManager::init(KovInterface* root)
{
    m_root = root;
    QString name;
    if (m_root && m_root->settingsManager()) {
        std::unique_ptr<LocalSettingsInterface> settings(m_root->settingsManager()->localSettings(kStyleSheetGroup));
        name = settings->value(kStyleSheetKey).toString();
    }
    if (!setStyle(name))
        setStyle(kDefault);
    return true;
}

bool StyleSheetManager::isKovStyle() const
{
    return m_current == "kov";
}

bool StyleSheetManager::isKovStyleApplied()
{
    return s_applied == QLatin1String("kov");
}
