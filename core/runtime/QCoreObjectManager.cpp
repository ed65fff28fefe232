/*
 * Files named objects in a hash, with their registration order kept beside it. It builds missing
 * objects through the factory filed under a leading part of the name, and walks managed objects
 * through init, start, stop and exit. Every public call takes the one mutex. fileLocked is the
 * single way an object enters, whether registered or built by queryObject, and it brings a
 * newcomer up to the step recorded in m_initialised and m_started. The life-cycle walks run over
 * m_order, forward for init and start and backward for stop and exit.
 */
#include "QCoreObjectManager.h"

#include "IfManagedObject.h"
#include "IfObjectFactory.h"
#include "QIfPtr.h"
#include "QueryAnswer.h"

namespace {

// Only ASCII letters, digits, dot and underscore pass: the raw code unit is compared, so a letter
// outside ASCII such as 'é' fails.
bool isNameChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_';
}

// The name without its last dot and what follows; empty without a dot.
QString leadingPart(const QString& name)
{
    const int dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.left(dot);
}

} // namespace

QCoreObjectManager::QCoreObjectManager() = default;

QCoreObjectManager::~QCoreObjectManager()
{
    // The hash is taken out under the lock and released after it, so each decRef runs with the
    // non-recursive mutex free and cannot block on it.
    QHash<QString, IfUnknownObject*> objects;
    {
        QMutexLocker lock(&m_mutex);
        objects.swap(m_objects);
        m_order.clear();
    }
    for (IfUnknownObject* object : qAsConst(objects))
        object->decRef();
}

bool QCoreObjectManager::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    // The IfUnknownObject answer is the IfObjectManager part, whose counting
    // slots stand at the end.
    if (id == IfUnknownObject::IID || id == IfObjectManager::IID)
        return QueryAnswer::giveCounted<IfObjectManager>(out, this);
    return QueryAnswer::refuse(out);
}

int QCoreObjectManager::incRef()
{
    // The count is kept but decides nothing: both methods return 1, and nothing here deletes the
    // manager.
    m_refCount.fetch_add(1, std::memory_order_relaxed);
    return 1;
}

int QCoreObjectManager::decRef()
{
    m_refCount.fetch_sub(1, std::memory_order_acq_rel);
    return 1;
}

bool QCoreObjectManager::isValidName(const QString& name)
{
    for (QChar c : name) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

QStringList QCoreObjectManager::objectNames()
{
    QMutexLocker lock(&m_mutex);
    return m_order;
}

bool QCoreObjectManager::contains(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    return m_objects.contains(name);
}

bool QCoreObjectManager::registerObject(const QString& name, IfUnknownObject* object)
{
    if (!object)
        return false;
    QMutexLocker lock(&m_mutex);
    return fileLocked(name, object);
}

bool QCoreObjectManager::fileLocked(const QString& name, IfUnknownObject* object)
{
    if (m_objects.contains(name) || !isValidName(name))
        return false;
    // The registry's own reference, taken before filing and given back only in the destructor.
    object->incRef();
    m_objects.insert(name, object);
    m_order.append(name);
    // An object filed after init is initialised at once, and started too when the manager is
    // running, so it does not lag behind the others; one filed before init waits for init's walk.
    if (m_initialised) {
        QIfPtr<IfManagedObject> managed = QIfPtr<IfManagedObject>::queryFrom(object);
        if (managed) {
            managed->init(this, name);
            if (m_started)
                managed->start();
        }
    }
    return true;
}

bool QCoreObjectManager::queryObject(const QString& name, const Uuid& id, void** out)
{
    if (!out)
        return false;
    // A name that can never be filed is refused before any factory builds
    // an object for it: nobody could find that object again, so a provider
    // would never attach to what the caller holds.
    if (!isValidName(name))
        return QueryAnswer::refuse(out);

    QMutexLocker lock(&m_mutex);
    if (IfUnknownObject* object = m_objects.value(name))
        return object->query(id, out);

    // Tries the longest leading part first: for "net.http.client" it asks "net.http", then "net",
    // and stops when no dot is left. A part with no object, an object that is no factory, or a
    // factory whose create fails passes on to the next shorter part.
    for (QString prefix = leadingPart(name); !prefix.isEmpty(); prefix = leadingPart(prefix)) {
        QIfPtr<IfObjectFactory> factory = QIfPtr<IfObjectFactory>::queryFrom(m_objects.value(prefix));
        if (!factory)
            continue;
        void* created = nullptr;
        if (!factory->create(name, &created))
            continue;
        QIfPtr<IfUnknownObject> object;
        object.adopt(static_cast<IfUnknownObject*>(created));
        // Still under the same hold of the mutex that found the name free,
        // so filing succeeds and every later query finds this object.
        const bool filed = fileLocked(name, object.get());
        Q_ASSERT(filed);
        Q_UNUSED(filed)
        return object->query(id, out);
    }
    return QueryAnswer::refuse(out);
}

bool QCoreObjectManager::queryObject(const QString& name, void** out)
{
    return queryObject(name, IfUnknownObject::IID, out);
}

void QCoreObjectManager::forEachManagedLocked(bool reverse,
                                              const std::function<void(const QString&, IfManagedObject*)>& step)
{
    // Works on a copy of the order list; with reverse the index runs from the end, so for three
    // names i = 0, 1, 2 visits positions 2, 1, 0. Objects that do not answer IfManagedObject are
    // skipped.
    const QStringList names = m_order;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(reverse ? names.size() - 1 - i : i);
        QIfPtr<IfManagedObject> managed = QIfPtr<IfManagedObject>::queryFrom(m_objects.value(name));
        if (managed)
            step(name, managed.get());
    }
}

void QCoreObjectManager::init()
{
    QMutexLocker lock(&m_mutex);
    forEachManagedLocked(false, [this](const QString& name, IfManagedObject* object) { object->init(this, name); });
    // From here on fileLocked initialises each newly filed object itself.
    m_initialised = true;
}

void QCoreObjectManager::start()
{
    QMutexLocker lock(&m_mutex);
    forEachManagedLocked(false, [](const QString&, IfManagedObject* object) { object->start(); });
    // From here on fileLocked also starts each newly filed object.
    m_started = true;
}

void QCoreObjectManager::stop()
{
    QMutexLocker lock(&m_mutex);
    stopLocked();
}

void QCoreObjectManager::stopLocked()
{
    forEachManagedLocked(true, [](const QString&, IfManagedObject* object) { object->stop(); });
    m_started = false;
}

void QCoreObjectManager::clear()
{
    QMutexLocker lock(&m_mutex);
    // Stop runs only when started, and stopLocked leaves m_started false. With m_initialised false
    // afterwards, objects filed now wait for the next init.
    if (m_started)
        stopLocked();
    forEachManagedLocked(true, [](const QString&, IfManagedObject* object) { object->exit(); });
    m_initialised = false;
}

bool QCoreObjectManager::isInitialised()
{
    QMutexLocker lock(&m_mutex);
    return m_initialised;
}

bool QCoreObjectManager::isStarted()
{
    QMutexLocker lock(&m_mutex);
    return m_started;
}
