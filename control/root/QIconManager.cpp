/*
 * Resolves icons for named objects. An object name maps through the stored icon map to an icon
 * name, which is looked up in the cache, then in the user icon folder and then under the "icons:"
 * search path, dropping trailing dot-separated parts until one matches. State variants use a
 * prefixed picture when one exists, or otherwise one derived from the plain icon. The map is
 * loaded by init() and stored back on each change.
 */
#include "QIconManager.h"

#include "ApplicationFolder.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "SettingsManagerInterface.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

namespace {

const int kIconSize = 32;

// File and cache names that start with any of these are left out of iconNames(); the first three
// are the state prefixes.
const char* const kSystemPrefixes[] = {
    "on_", "off_", "unc_", "kov", "addressbar_", "placeholder_", "narv_hybrid", "layout.id",
};

bool isSystemName(const QString& name)
{
    for (const char* prefix : kSystemPrefixes)
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// Object names come from server-shared layout files and from the container:
// one that could leave the icon folders is never looked up in them.
bool isSafeFileName(const QString& name)
{
    return !name.contains('/') && !name.contains('\\') && !name.contains("..");
}

// States 1, 2 and 3 have prefixes; any other state asks for the plain icon.
QString statePrefix(int state)
{
    switch (state) {
    case 1:
        return "on_";
    case 2:
        return "off_";
    case 3:
        return "unc_";
    default:
        return QString();
    }
}

QStringList pngNames(const QString& folder)
{
    QStringList names;
    const QStringList files = QDir(folder).entryList({"*.png"}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        if (!isSystemName(file))
            names << file.chopped(4);
    return names;
}

} // namespace

QIconManager::QIconManager()
    : m_userFolder(applicationFolder() + "/icons/")
{
}

QIconManager::~QIconManager() = default;

void QIconManager::init(KovInterface* root)
{
    m_root = root;
    if (!m_root || !m_root->settingsManager())
        return;
    m_settings.reset(m_root->settingsManager()->localSettings("iconManager"));
    // Without a settings manager, m_settings stays empty and changes to the map last only as long
    // as this object.
    m_map = m_settings->value("iconMap").toHash();
}

QStringList QIconManager::iconNames()
{
    QStringList names = pngNames(":/icons") + pngNames(m_userFolder);
    for (auto it = m_cache.constBegin(); it != m_cache.constEnd(); ++it)
        if (!isSystemName(it.key()))
            names << it.key();
    names.removeDuplicates();
    names.sort();
    return names;
}

void QIconManager::setIcon(const QString& iconName, const QIcon& icon)
{
    m_cache.insert(iconName, icon);
}

void QIconManager::setIcon(const QString& objectName, const QString& iconName)
{
    const auto found = m_map.constFind(objectName);
    // Setting the name that is already mapped neither stores nor signals.
    if (found != m_map.constEnd() && found.value().toString() == iconName)
        return;
    m_map.insert(objectName, iconName);
    storeMap();
    emit iconChanged(objectName);
}

void QIconManager::resetIcon(const QString& objectName)
{
    if (!m_map.contains(objectName))
        return;
    m_map.remove(objectName);
    // Stored at once, so that a restart does not bring the old icon back.
    storeMap();
    emit iconChanged(objectName);
}

QIcon QIconManager::icon(const QString& objectName, int state)
{
    // An object with no mapping uses its own name as its icon name.
    const QString iconName = m_map.value(objectName, objectName).toString();
    const QString prefix = statePrefix(state);
    if (prefix.isEmpty())
        return resolve(iconName);

    const QIcon own = resolve(prefix + iconName);
    if (!own.isNull())
        return own;
    const QIcon plain = resolve(iconName);
    if (plain.isNull())
        return plain;
    const QString key = prefix + iconName;
    // The derived picture is cached under the prefixed name, so the next call finds it through
    // resolve() without deriving it again.
    if (!m_cache.contains(key))
        m_cache.insert(key, derive(plain, state));
    return m_cache.value(key);
}

QIcon QIconManager::resolve(const QString& name)
{
    const QStringList parts = name.split('.');
    // For "camera.ptz.left" the candidates are "camera.ptz.left", "camera.ptz" and "camera", and
    // the longest one that has an icon wins.
    for (int k = parts.size(); k >= 1; --k) {
        const QString candidate = parts.mid(0, k).join('.');
        const QIcon cached = m_cache.value(candidate);
        if (!cached.isNull())
            return cached;
        const QIcon loaded = loadCandidate(candidate);
        if (!loaded.isNull()) {
            m_cache.insert(candidate, loaded);
            return loaded;
        }
    }
    return QIcon();
}

QIcon QIconManager::loadCandidate(const QString& candidate)
{
    if (!isSafeFileName(candidate))
        return QIcon();
    QIcon icon;
    QPixmap pixmap;
    const QString userFile = m_userFolder + candidate + ".png";
    // A user file wins over the built-in one and is scaled to 32 by 32 without keeping its aspect
    // ratio.
    if (QFileInfo(userFile).isFile() && pixmap.load(userFile)) {
        icon.addPixmap(pixmap.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                       QIcon::Normal, QIcon::Off);
    } else if (pixmap.load("icons:" + candidate + ".png")) {
        icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    }
    return icon;
}

// On and unconnected: the plain icon over the state's colour; off: the plain
// icon itself.
QIcon QIconManager::derive(const QIcon& plain, int state) const
{
    if (state == 2)
        return plain;
    const QColor background = state == 1 ? QColor(188, 111, 0, 255) : QColor(94, 55, 0, 192);
    // actualSize never exceeds the requested 32 by 32, so the variant is at most that size.
    const QSize size = plain.actualSize(QSize(kIconSize, kIconSize), QIcon::Normal, QIcon::Off);
    QPixmap variant(size);
    variant.fill(background);
    QPainter painter(&variant);
    painter.drawPixmap(0, 0, plain.pixmap(size, QIcon::Normal, QIcon::Off));
    painter.end();
    QIcon icon;
    icon.addPixmap(variant, QIcon::Normal, QIcon::Off);
    return icon;
}

void QIconManager::storeMap()
{
    // Before init(), or without settings, the map is not stored.
    if (m_settings)
        m_settings->setValue("iconMap", m_map);
}
