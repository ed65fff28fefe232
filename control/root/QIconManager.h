#pragma once

#include "IconManagerInterface.h"

#include <QHash>
#include <QObject>
#include <QVariantHash>

#include <memory>

class KovInterface;
class LocalSettingsInterface;

// Icons of the control's objects by name. An object name is mapped through
// the operator's icon map, then resolved against the icons cached this run,
// the operator's icon folder and the built-in icons, from the full dotted
// name down to ever shorter prefixes. Objects shown on, off or unconnected
// get an icon of that state, derived from the plain one when there is none.
// Files are read once per name and run. GUI thread only.
class QIconManager : public QObject, public IconManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(IconManagerInterface)
    Q_DISABLE_COPY(QIconManager)

public:
    QIconManager();
    ~QIconManager() override;

    // Keeps the root and loads the icon map from the machine's settings.
    void init(KovInterface* root);

    // IconManagerInterface
    QStringList iconNames() override;
    void setIcon(const QString& iconName, const QIcon& icon) override;
    void setIcon(const QString& objectName, const QString& iconName) override;
    void resetIcon(const QString& objectName) override;
    QIcon icon(const QString& objectName, int state) override;

signals:
    void iconChanged(const QString& object);

private:
    QIcon resolve(const QString& name);
    QIcon loadCandidate(const QString& candidate);
    QIcon derive(const QIcon& plain, int state) const;
    void storeMap();

    KovInterface* m_root = nullptr;
    QString m_userFolder;
    QHash<QString, QIcon> m_cache;
    QVariantHash m_map;
    std::unique_ptr<LocalSettingsInterface> m_settings;
};
