/*
 * Publishes the control library's classes through one composite factory. The constructor builds
 * one QAxClass per class, records its keys in registration order, and maps each key to its factory
 * and to a creatable flag. Every other factory query is forwarded to the factory of its key, and
 * unknown keys answer null, an empty string or false. The list owns the class factories and
 * deletes each one once.
 */
#include "QAxFactoryList.h"

#include "KOVViewerControl.h"
#include "QActionManager.h"
#include "QAppLog.h"
#include "QConnectionManager.h"
#include "QAxClass.h"
#include "QKov.h"
#include "QMessageCenter.h"
#include "QPtzManager.h"

#include <QAction>
#include <QSet>

QAxFactoryList::QAxFactoryList()
    : QAxFactory(QUuid("{4C3615B1-9C3E-4c30-9A14-D84ADBB27E94}"), QUuid("{D07D29D8-4C63-4436-AEED-96081F565ABF}"))
{
    // Only the control is added as creatable, and the order of these calls is the order
    // featureList reports.
    add<KOVViewerControl>(true);
    add<QMessageCenter>(false);
    add<QKov>(false);
    add<QAppLog>(false);
    add<QPtzManager>(false);
    add<QConnectionManager>(false);
    add<QActionManager>(false);
    // The message center hands its current action out.
    qRegisterMetaType<QAction*>();
}

QAxFactoryList::~QAxFactoryList()
{
    // One factory may serve several keys.
    const QList<QAxFactory*> factories = m_factories.values();
    // Collapsing the values into a set stops a factory that is mapped under several keys from
    // being deleted twice.
    qDeleteAll(QSet<QAxFactory*>(factories.begin(), factories.end()));
}

template <class T>
void QAxFactoryList::add(bool creatable)
{
    // Built with this list's own ids, so every class factory shares one type library id and one
    // application id.
    auto* factory = new QAxClass<T>(typeLibID(), appID());
    QAxClass<T>::registerPointerType();
    for (const QString& key : factory->featureList()) {
        m_keys.append(key);
        m_factories.insert(key, factory);
        m_creatable.insert(key, creatable);
    }
}

QAxFactory* QAxFactoryList::factory(const QString& key) const
{
    return m_factories.value(key);
}

QStringList QAxFactoryList::featureList() const
{
    return m_keys;
}

QObject* QAxFactoryList::createObject(const QString& key)
{
    QAxFactory* f = factory(key);
    // Creation needs both this list's flag and the class factory's own checks, so a key added with
    // false yields null even though its class factory would create it.
    return f && m_creatable.value(key) ? f->createObject(key) : nullptr;
}

const QMetaObject* QAxFactoryList::metaObject(const QString& key) const
{
    QAxFactory* f = factory(key);
    return f ? f->metaObject(key) : nullptr;
}

void QAxFactoryList::registerClass(const QString& key, QSettings* settings) const
{
    if (QAxFactory* f = factory(key))
        f->registerClass(key, settings);
}

void QAxFactoryList::unregisterClass(const QString& key, QSettings* settings) const
{
    if (QAxFactory* f = factory(key))
        f->unregisterClass(key, settings);
}

QString QAxFactoryList::exposeToSuperClass(const QString& key) const
{
    QAxFactory* f = factory(key);
    return f ? f->exposeToSuperClass(key) : QString();
}

bool QAxFactoryList::stayTopLevel(const QString& key) const
{
    QAxFactory* f = factory(key);
    return f && f->stayTopLevel(key);
}

bool QAxFactoryList::hasStockEvents(const QString& key) const
{
    QAxFactory* f = factory(key);
    return f && f->hasStockEvents(key);
}

bool QAxFactoryList::isCreatable(const QString& key) const
{
    return m_creatable.value(key);
}

// The control library's only export: the entry that hands containers a new
// factory list.
KOV_AX_FACTORY(QAxFactoryList)
