/*
 * Keeps one device's description (connection state, text, kinds with channel bit sets and names,
 * extra items) under one mutex and batches change notifications. Each content setter takes the
 * lock and calls gather, which ORs a flag into the pending set and, when no notification waits,
 * posts a delayed QDeviceNotifyTask to the scheduler. That task calls sendChanges, which hands the
 * collected flags to the device's own notifier and then to the manager. Readers copy under the
 * lock, and the tree builders write DOM items from those copies outside it.
 */
#include "QDeviceInfo.h"

#include "ChannelAddress.h"
#include "CoreDomDocument.h"
#include "IfTask.h"
#include "IfTaskScheduler.h"
#include "NotifyData.h"
#include "QDeviceManager.h"
#include "QIfPtr.h"
#include "QueryAnswer.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

// The device's pending notification. It holds the device, so a device
// whose other holders all let go in the meantime goes only once the task
// has run or was dropped, never while it runs.
class QDeviceNotifyTask final : public QCoreRefCounted<IfTask>
{
public:
    explicit QDeviceNotifyTask(QDeviceInfo* device) : m_device(device) {}

    bool query(const Uuid& id, void** out) override
    {
        // Only the unknown-object and task identities are answered; anything else goes through
        // refuse.
        if (!out)
            return false;
        if (id == IfUnknownObject::IID || id == IfTask::IID)
            return QueryAnswer::giveCounted<IfTask>(out, this);
        return QueryAnswer::refuse(out);
    }

    void execute() override { m_device->sendChanges(); }

private:
    QIfPtr<QDeviceInfo> m_device;
};

} // namespace

QDeviceInfo::QDeviceInfo(QDeviceManager* manager, IfTaskScheduler* scheduler, const QString& name)
    : m_manager(manager)
    , m_scheduler(scheduler)
    , m_name(name)
{
}

QDeviceInfo::~QDeviceInfo() = default;

bool QDeviceInfo::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfDeviceInfo::IID)
        return QueryAnswer::giveCounted<IfDeviceInfo>(out, this);
    return QueryAnswer::refuse(out);
}

void QDeviceInfo::gather(int flag)
{
    // Changes within one delay coalesce: setText then setChannelName give 16 | 32 = 48 in a single
    // notification; without a scheduler the flags only accumulate.
    m_pending |= flag;
    if (!m_idle || !m_scheduler)
        return;
    QIfPtr<IfTask> task(new QDeviceNotifyTask(this));
    // m_idle stays true when posting fails, so the next change tries to post again.
    m_idle = !m_scheduler->postDelayed(NotifyDelayMsecs, task.get());
}

void QDeviceInfo::sendChanges()
{
    int flags;
    {
        // Flags are taken and reset under the lock, and m_idle is set before notifying so a change
        // made by a listener posts a new task.
        QMutexLocker lock(&m_mutex);
        flags = m_pending;
        m_pending = 0;
        m_idle = true;
    }
    // Listeners run outside the lock, so they may read the device back.
    m_changeNotify.notify(this, NotifyData::fromInt(flags), 0);
    m_manager->notifyChange(this, flags);
}

// Connection changes skip the batching and reach only the manager, immediately.
void QDeviceInfo::setConnected(bool connected)
{
    {
        QMutexLocker lock(&m_mutex);
        m_connected = connected;
        // A disconnected device keeps no contents; only its name and connection flag remain.
        if (!connected) {
            m_text.clear();
            m_kinds.clear();
            m_extraItems.clear();
        }
    }
    m_manager->notifyChange(this, ChangedConnected);
}

bool QDeviceInfo::isConnected()
{
    QMutexLocker lock(&m_mutex);
    return m_connected;
}

void QDeviceInfo::setText(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_text = text;
    gather(ChangedContents);
}

QString QDeviceInfo::text()
{
    QMutexLocker lock(&m_mutex);
    return m_text;
}

void QDeviceInfo::setKindText(const QString& kind, const QString& text)
{
    QMutexLocker lock(&m_mutex);
    // operator[] creates the kind record when it is missing.
    m_kinds[kind].text = text;
    gather(ChangedContents);
}

void QDeviceInfo::setKindGroupView(const QString& kind, const QString& view)
{
    QMutexLocker lock(&m_mutex);
    m_kinds[kind].groupView = view;
    gather(ChangedContents);
}

void QDeviceInfo::setKindFlag(const QString& kind, bool flag)
{
    QMutexLocker lock(&m_mutex);
    m_kinds[kind].flag = flag;
    gather(ChangedContents);
}

void QDeviceInfo::setKindChannels(const QString& kind, const QBitArray& bits, int mask)
{
    QMutexLocker lock(&m_mutex);
    Kind& record = m_kinds[kind];
    // Bit 1 of mask picks the live set and bit 2 the archive set, so mask 3 sets both.
    if (mask & 1)
        record.live = bits;
    if (mask & 2)
        record.archive = bits;
    // Names grow to cover the widest set seen and never shrink, so earlier names survive.
    if (record.channelNames.size() < bits.size())
        record.channelNames.resize(bits.size());
    gather(ChangedContents);
}

void QDeviceInfo::setKindChannelView(const QString& kind, const QString& view)
{
    QMutexLocker lock(&m_mutex);
    m_kinds[kind].channelView = view;
    gather(ChangedContents);
}

void QDeviceInfo::setChannelName(const QString& kind, int index, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    Kind& record = m_kinds[kind];
    // Only indices covered by setKindChannels can be named, and an unchanged name sends nothing.
    if (index < 0 || index >= record.channelNames.size() || record.channelNames.at(index) == name)
        return;
    record.channelNames[index] = name;
    gather(ChangedChannelName);
}

void QDeviceInfo::addExtraItem(const QString& object, const QString& text, const QString& icon)
{
    QMutexLocker lock(&m_mutex);
    m_extraItems.insert(object, ExtraItem{text, icon});
    gather(ChangedContents);
}

void QDeviceInfo::removeExtraItem(const QString& object)
{
    QMutexLocker lock(&m_mutex);
    // Notifies only when something was actually removed.
    if (m_extraItems.remove(object) > 0)
        gather(ChangedContents);
}

QStringList QDeviceInfo::kinds()
{
    QMutexLocker lock(&m_mutex);
    return m_kinds.keys();
}

QString QDeviceInfo::kindText(const QString& kind)
{
    QMutexLocker lock(&m_mutex);
    // A missing kind yields a default record, so the text is empty.
    return m_kinds.value(kind).text;
}

QString QDeviceInfo::kindGroupView(const QString& kind)
{
    QMutexLocker lock(&m_mutex);
    return m_kinds.value(kind).groupView;
}

QString QDeviceInfo::kindChannelView(const QString& kind)
{
    QMutexLocker lock(&m_mutex);
    return m_kinds.value(kind).channelView;
}

// QBitArray's |= takes the longer length: live bits {0, 2} and archive bits {1, 2} with mask 3
// give {0, 1, 2}; mask 0 gives an empty array.
QBitArray QDeviceInfo::channelBits(const Kind& kind, int mask)
{
    QBitArray bits;
    if (mask & 1)
        bits |= kind.live;
    if (mask & 2)
        bits |= kind.archive;
    return bits;
}

QString QDeviceInfo::nameOf(const Kind& kind, int index)
{
    if (index < 0 || index >= kind.channelNames.size())
        return QString();
    const QString& name = kind.channelNames.at(index);
    // Out of range gives a null string; a known channel with no name gives "(no name)".
    return name.isEmpty() ? QStringLiteral("(no name)") : name;
}

QBitArray QDeviceInfo::channels(const QString& kind, int mask)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_kinds.constFind(kind);
    return it == m_kinds.constEnd() ? QBitArray() : channelBits(*it, mask);
}

QString QDeviceInfo::channelName(const QString& kind, int index)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_kinds.constFind(kind);
    return it == m_kinds.constEnd() ? QString() : nameOf(*it, index);
}

QString QDeviceInfo::objectName(const QString& kind, int index, int archive)
{
    // archive -1 means the live channel; any other value addresses that archive.
    const bool live = archive == -1;
    // No lock is needed because only the constant name is read.
    return ChannelAddress(kind, !live, live ? 0 : archive, m_name, index).toString();
}

QStringList QDeviceInfo::objectNames(const QString& kind, int archive)
{
    // archive -1 reads the live set, any other value the archive set; each set bit yields one
    // name.
    const QBitArray bits = channels(kind, archive == -1 ? 1 : 2);
    QStringList names;
    for (int i = 0; i < bits.size(); ++i) {
        if (bits.testBit(i))
            names.append(objectName(kind, i, archive));
    }
    return names;
}

bool QDeviceInfo::treeItems(const QString& kindPrefix, QDomNode& parent, bool configuration, int mask)
{
    if (parent.isNull())
        return false;
    QMap<QString, Kind> kinds;
    QMap<QString, ExtraItem> extraItems;
    {
        QMutexLocker lock(&m_mutex);
        // The copies are implicitly shared, so the DOM is built without holding the lock.
        kinds = m_kinds;
        extraItems = m_extraItems;
    }
    QDomDocument document = coreDocumentOf(parent);

    // Only the configuration tree carries extra items, placed before the kinds.
    if (configuration) {
        for (auto it = extraItems.constBegin(); it != extraItems.constEnd(); ++it) {
            QDomElement item = document.createElement(QStringLiteral("item"));
            item.setAttribute(QStringLiteral("object"), it.key());
            item.setAttribute(QStringLiteral("text"), it->text);
            item.setAttribute(QStringLiteral("icon"), it->icon);
            parent.appendChild(item);
        }
    }

    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it) {
        const QString& kind = it.key();
        // An empty prefix matches every kind.
        if (!kind.startsWith(kindPrefix))
            continue;
        QDomElement kindItem = document.createElement(QStringLiteral("item"));
        kindItem.setAttribute(QStringLiteral("text"), it->text);
        if (configuration && !it->groupView.isEmpty()) {
            // groupView "grp", kind "cam" and device "dev1" give object "grp.cam.dev1" and icon
            // "cam.dev1".
            kindItem.setAttribute(QStringLiteral("object"), QStringLiteral("%1.%2.%3").arg(it->groupView, kind, m_name));
            kindItem.setAttribute(QStringLiteral("icon"), QStringLiteral("%1.%2").arg(kind, m_name));
        }
        // Outside configuration channels are always listed; in configuration only when the kind
        // has a channel view, whose name then prefixes the object.
        if (!configuration || !it->channelView.isEmpty()) {
            const QBitArray bits = channelBits(*it, mask);
            for (int i = 0; i < bits.size(); ++i) {
                if (!bits.testBit(i))
                    continue;
                const QString live = objectName(kind, i, -1);
                QDomElement channel = document.createElement(QStringLiteral("item"));
                channel.setAttribute(QStringLiteral("object"), configuration ? it->channelView + '.' + live : live);
                channel.setAttribute(QStringLiteral("text"), nameOf(*it, i));
                channel.setAttribute(QStringLiteral("icon"), live);
                kindItem.appendChild(channel);
            }
        }
        // A kind with neither its own object nor any channel is left out.
        if (kindItem.hasAttribute(QStringLiteral("object")) || kindItem.hasChildNodes())
            parent.appendChild(kindItem);
    }
    return true;
}

bool QDeviceInfo::channelItems(const QString& kind, QDomNode& parent, int mask)
{
    if (parent.isNull())
        return false;
    Kind record;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_kinds.constFind(kind);
        if (it == m_kinds.constEnd())
            return true;
        record = *it;
    }
    QDomDocument document = coreDocumentOf(parent);
    const QBitArray bits = channelBits(record, mask);
    for (int i = 0; i < bits.size(); ++i) {
        if (!bits.testBit(i))
            continue;
        const QString live = objectName(kind, i, -1);
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("object"), live);
        item.setAttribute(QStringLiteral("text"), nameOf(record, i));
        item.setAttribute(QStringLiteral("icon"), live);
        parent.appendChild(item);
    }
    return true;
}
