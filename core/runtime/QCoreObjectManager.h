#pragma once

#include "IfObjectManager.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <functional>

class IfManagedObject;

// The one registry of the named objects of core. Objects are filed by their
// dotted name; one that does not exist yet is built on its first query by
// the object factory filed under the longest leading part of its name.
//
// Every operation holds the mutex, which is not recursive: the objects'
// query, the factories' create and the life-cycle calls run under it and
// must not call the manager. Looking up, building and filing a new object
// happen under one hold of the mutex, so concurrent first queries of one
// name build it once and all receive the object that is filed.
//
// A member of the application object: it is counted like any counted
// object but never deletes itself; its holders only borrow it.
class QCoreObjectManager final : public IfObjectManager
{
    Q_DISABLE_COPY(QCoreObjectManager)

public:
    QCoreObjectManager();
    // Releases every registered object.
    ~QCoreObjectManager();

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    // In registration order.
    QStringList objectNames() override;
    bool contains(const QString& name) override;
    bool registerObject(const QString& name, IfUnknownObject* object) override;
    bool queryObject(const QString& name, const Uuid& id, void** out) override;
    bool queryObject(const QString& name, void** out) override;
    int incRef() override;
    // Returns 1: the manager lives as long as its owner.
    int decRef() override;

    // The life cycle, driven by the application object. Every registered
    // object that answers IfManagedObject takes part: init and start in
    // registration order, stop and exit in reverse. Objects registered later
    // are brought to the current step when they are filed.
    void init();
    void start();
    void stop();
    // Stops first when started, then exits; the objects stay registered.
    void clear();

    bool isInitialised();
    bool isStarted();

    // Empty, or only A-Z, a-z, 0-9, "." and "_".
    static bool isValidName(const QString& name);

    virtual bool _query(const Uuid& id, void** out);

private:
    // Under the mutex: false when the name is taken or not valid; otherwise
    // files the object with one reference and brings it to the current step.
    bool fileLocked(const QString& name, IfUnknownObject* object);
    // Under the mutex: `step` for every managed object, in registration order
    // or in reverse.
    void forEachManagedLocked(bool reverse, const std::function<void(const QString&, IfManagedObject*)>& step);
    void stopLocked();

    std::atomic<int> m_refCount{0};
    bool m_initialised = false;
    bool m_started = false;
    QMutex m_mutex;
    // One reference each.
    QHash<QString, IfUnknownObject*> m_objects;
    QStringList m_order;
};
