/*
 * Wraps a shared QSettingsGroup for one user and allows a write only while the handle is not
 * deleted, is valid and holds the group's write lock. A new handle starts invalid, so validate()
 * must come before lock() or modify() can succeed. modify() takes the lock and starts a one-shot
 * save timer, whose expiry hands the handle to the observer's save. unlock() writes the file and
 * invalidates the group's other handles; the held event with id 0 later brings each of them to the
 * observer's load. setDelete() ends writing for good and cancels any pending save or reload.
 */
#include "QSettingsGlobal.h"

#include "PersistentObjectInterface.h"
#include "QSettingsGroup.h"
#include "QSettingsLoadScope.h"

#include <QThread>
#include <QTimerEvent>

namespace {

// The held event of the deferred reload: no real timer has the id 0.
constexpr int ReloadTimerId = 0;

} // namespace

QSettingsGlobal::QSettingsGlobal(QSettingsGroup* group, bool deleted)
    : m_deleted(deleted)
    , m_group(group)
    , m_notifier(new QTimerEvent(ReloadTimerId), this)
{
    // Registering makes this handle one of those that invalidateAll and setDelete reach, and keeps
    // a child group from being removed while the handle exists.
    m_group->addUser(this);
    if (m_deleted)
        qWarning(" settings: deleted object created: %s ", qPrintable(m_group->name()));
}

QSettingsGlobal::~QSettingsGlobal()
{
    if (hasLock())
        qWarning(" settings: deleting object with unsaved settings: %s ", qPrintable(m_group->name()));
    m_saveTimer.stop();
    m_group->unlock(this);
    // The last handle on a child group takes the group (and its empty parents)
    // with it.
    m_group->removeUser(this);
}

void QSettingsGlobal::invalidate()
{
    if (m_deleted || !m_valid)
        return;
    m_valid = false;
    // A pending save is dropped, so the next write needs the lock again; the posted held event
    // makes the observer load later, unless validate() drops it first.
    m_saveTimer.stop();
    m_notifier.post();
    m_group->unlock(this);
    qDebug(" settings: invalidating object: %s", qPrintable(m_group->name()));
}

void QSettingsGlobal::setDelete()
{
    if (m_deleted)
        return;
    m_deleted = true;
    m_saveTimer.stop();
    m_notifier.drop();
    m_group->unlock(this);
    qDebug(" settings: deleting group: %s ", qPrintable(m_group->name()));
}

void QSettingsGlobal::setParent(QObject* parent)
{
    QObject::setParent(parent);
}

void QSettingsGlobal::removeChild(const QString& name)
{
    // child() creates the group when it is absent, so a name never used still has its sections
    // cleared. The handles on it become read-only before the sections go, and the group leaves the
    // map only once nothing uses it.
    QSettingsGroup* child = m_group->child(name);
    child->setDelete(true);
    child->removeFromFile();
    QSettingsGroup::removeChildGroup(m_group, child);
}

void QSettingsGlobal::setValue(const QString& key, const QVariant& value)
{
    if (mayWrite())
        m_group->setValue(key, value);
}

QVariant QSettingsGlobal::value(const QString& key, const QVariant& defaultValue) const
{
    return m_group->value(key, defaultValue);
}

void QSettingsGlobal::setValues(const QVariantHash& values)
{
    if (!mayWrite())
        return;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_group->setValue(it.key(), it.value());
}

QVariantHash QSettingsGlobal::values() const
{
    QVariantHash result;
    const QStringList keys = allKeys();
    for (const QString& key : keys)
        result.insert(key, value(key, QVariant()));
    return result;
}

void QSettingsGlobal::setObserver(PersistentObjectInterface* observer)
{
    m_observer = observer;
}

GlobalSettingsInterface* QSettingsGlobal::child(const QString& name)
{
    // The new handle takes over this one's deleted state and has no Qt parent, so the caller takes
    // it.
    return new QSettingsGlobal(m_group->child(name), m_deleted);
}

bool QSettingsGlobal::save()
{
    if (!hasLock() || !m_observer)
        return false;
    return m_observer->save(this);
}

void QSettingsGlobal::load()
{
    if (!m_observer)
        return;
    const QSettingsLoadScope loading;
    m_observer->load(this);
}

bool QSettingsGlobal::modify()
{
    // The save timer can only run in the thread the handle lives in, and the
    // lock is no mutex: a change from any other thread is refused.
    const bool ownThread = QThread::currentThread() == thread();
    if (!ownThread || m_deleted || !lock()) {
        qWarning(" settings: group modification '%s' failed !", qPrintable(m_group->name()));
        return false;
    }
    // Only the first change since the last save starts the timer, so every change made within 3000
    // ms of it is saved by one call.
    if (!m_saveTimer.isActive()) {
        m_notifier.drop();
        m_saveTimer.start(SaveDelay, this);
    }
    qDebug(" settings: modified group '%s'", qPrintable(m_group->name()));
    return true;
}

void QSettingsGlobal::validate()
{
    if (m_deleted || m_valid)
        return;
    // Dropping the held event cancels a reload that invalidate() posted and that has not run yet.
    m_notifier.drop();
    m_valid = true;
    qDebug(" settings: validating object: %s", qPrintable(m_group->name()));
}

bool QSettingsGlobal::isWritable() const
{
    return hasLock();
}

bool QSettingsGlobal::isDeleted() const
{
    return m_deleted;
}

bool QSettingsGlobal::lock()
{
    if (m_deleted || !m_valid)
        return false;
    return m_group->lock(this);
}

bool QSettingsGlobal::unlock()
{
    if (!hasLock())
        return false;
    m_group->unlock(this);
    m_saveTimer.stop();
    // What the holder wrote is on disk once it lets go: an upload after a
    // disconnect reads the file straight away. During a load the file is
    // written once, when the load ends.
    if (!QSettingsLoadScope::deferSync(m_group))
        m_group->sync(false);
    // invalidateAll also reaches this handle and posts a reload for it; validate() right after
    // drops that event and makes the handle valid again, so only the other handles reload.
    m_group->invalidateAll(false);
    validate();
    return true;
}

bool QSettingsGlobal::updateValue(const QString& key,
                                  const std::function<bool(const QVariant& stored, QVariant* value)>& decide)
{
    // The short circuit keeps the group untouched when mayWrite fails, so decide never runs then.
    return mayWrite() && m_group->updateValue(key, decide);
}

bool QSettingsGlobal::canLock() const
{
    if (m_deleted || !m_valid)
        return false;
    return m_group->canLock(this);
}

bool QSettingsGlobal::hasLock() const
{
    return m_group->hasLock(this);
}

QStringList QSettingsGlobal::allKeys() const
{
    return m_group->allKeys();
}

void QSettingsGlobal::timerEvent(QTimerEvent* event)
{
    // This event loads only if the handle is still invalid and not deleted, since a validate() in
    // between makes the reload unneeded.
    if (event->timerId() == ReloadTimerId) {
        if (m_observer && !m_deleted && !m_valid) {
            const QSettingsLoadScope loading;
            m_observer->load(this);
        }
        return;
    }
    if (event->timerId() == m_saveTimer.timerId()) {
        // QBasicTimer repeats until it is stopped, so it is stopped first to make each save
        // one-shot; the observer is called directly, without save()'s lock check.
        m_saveTimer.stop();
        if (m_observer)
            m_observer->save(this);
        return;
    }
    QObject::timerEvent(event);
}

bool QSettingsGlobal::mayWrite() const
{
    if (m_deleted) {
        qWarning(" settings: Trying to write to deleted group %s ", qPrintable(m_group->name()));
        return false;
    }
    if (!m_valid) {
        qWarning(" settings: Trying to write to invalid group %s ", qPrintable(m_group->name()));
        return false;
    }
    if (!hasLock()) {
        qWarning(" settings: Trying to write to group %s without write lock", qPrintable(m_group->name()));
        return false;
    }
    return true;
}
