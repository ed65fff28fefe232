#pragma once

#include "ActionFactoryInterface.h"
#include "InputContext.h"
#include "QActionManager.h"
#include "QInputDeviceContext.h"
#include "QPluginManager.h"
#include "QSettingsManager.h"
#include "TestKov.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantHash>

#include <memory>

class QAction;
class QActionShortcutManager;
class QActionShortcuts;

// Makes the actions of one registered name as a user of keys sees them: an
// id ending in "hold" gives a checkable action held by its key
// ("uncheckAfterRelease"), "toggle" a checkable one without the property,
// anything else a plain one; ids in `refused` give none, ids in `disabled`
// disabled actions. Lists `items` (id -> text) as its own. Counts triggers
// per id.
class ProbeActionFactory : public ActionFactoryInterface
{
public:
    explicit ProbeActionFactory(QList<QPair<QString, QString>> items = {})
        : m_items(std::move(items))
    {}

    bool hasFlags(int mask) override { return (1 & mask) == mask; }
    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override;
    bool hasItems() override { return !m_items.isEmpty(); }
    void listItems(QDomNode& parent) override;

    QStringList refused;
    QStringList disabled;
    QStringList made;
    QHash<QString, int> triggers;

private:
    QList<QPair<QString, QString>> m_items;
};

// The parts the keyboard shortcuts work with, on a temporary settings
// folder: settings, input context, action registry and plug-in registry,
// with the shortcut manager made and registered the way the root does. The
// "connection" is the settings manager's and the sets' activation, driven
// by hand.
class ShortcutRig
{
public:
    ShortcutRig();
    ~ShortcutRig();

    // Registers a probe factory under `name` in `category` (made when empty).
    ProbeActionFactory* addProbe(const QString& name, const QString& category = QString(),
                                 QList<QPair<QString, QString>> items = {});

    void connectServer(const QString& id = QStringLiteral("site"));
    void disconnectServer();

    QActionShortcuts* set(InputContext context) const;
    // What a fresh handle reads from the set's group of the connected server:
    // the stored key table (decimal key -> id) and the "modified" value.
    QVariantHash storedActions(const QString& contextId);
    QVariant storedModified(const QString& contextId);

    QTemporaryDir dir;
    TestKov kov;
    QSettingsManager settings;
    QInputDeviceContext input;
    QActionManager actions;
    QPluginManager plugins;
    QActionShortcutManager* manager = nullptr;
};
