#include "QGridLayoutManager.h"

#include "ConnectionManagerInterface.h"
#include "QConnectionManager.h"

#include "AppLogInterface.h"
#include "ApplicationFolder.h"
#include "GlobalSettingsInterface.h"
#include "IconManagerInterface.h"
#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "ItemXml.h"
#include "KovInterface.h"
#include "QIfPtr.h"
#include "QSettingsGroup.h"
#include "QSettingsManager.h"
#include "QXmlDocumentReader.h"
#include "SettingsManagerInterface.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace {

const QString RootGroup = QStringLiteral("layoutGroup.root");
const QString LayoutManagerGroupPrefix = QStringLiteral("layoutGroup.");
const QString LayoutPrefix = QStringLiteral("layout.");
const QString TreeGroup = QStringLiteral("layoutManager");
const QString TreeKey = QStringLiteral("xml");

const QString LayoutManagerItem = QStringLiteral("item");
const QString LayoutManagerObject = QStringLiteral("object");
const QString LayoutManagerText = QStringLiteral("text");
const QString LayoutManagerIcon = QStringLiteral("icon");
const QString LayoutManagerTime = QStringLiteral("time");

bool isLayoutElement(const QDomElement& element)
{
    return element.attribute(LayoutManagerObject).startsWith(LayoutPrefix);
}

int timeOf(const QDomElement& element)
{
    return element.attribute(LayoutManagerTime).toInt(nullptr, 10);
}

// Depth first: a group's layouts where the group stands.
void collectLayouts(const QDomElement& group, QList<QPair<QString, int>>& result)
{
    for (QDomElement child = group.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString object = child.attribute(LayoutManagerObject);
        if (object.startsWith(LayoutManagerGroupPrefix))
            collectLayouts(child, result);
        else
            result.append(qMakePair(object, timeOf(child)));
    }
}

// The element's level in its document: the document's element is level 1.
int layoutManagerLevelOf(const QDomNode& node)
{
    int level = 0;
    for (QDomNode up = node; !up.isNull() && up.isElement(); up = up.parentNode())
        ++level;
    return level;
}

// How many levels the element spans with everything below it; walked
// without recursion.
int layoutManagerLevelsBelow(const QDomElement& element)
{
    int deepest = 1;
    int level = 1;
    QDomElement e = element;
    for (;;) {
        const QDomElement child = e.firstChildElement();
        if (!child.isNull()) {
            e = child;
            deepest = qMax(deepest, ++level);
            continue;
        }
        while (e != element && e.nextSiblingElement().isNull()) {
            e = e.parentNode().toElement();
            --level;
        }
        if (e == element)
            return deepest;
        e = e.nextSiblingElement();
    }
}

} // namespace

QGridLayoutManager::QGridLayoutManager(KovInterface* kov, QObject* parent)
    : QObject(parent)
    , m_kov(kov)
{
    if (QConnectionManager* connection = kov ? kov->connection() : nullptr) {
        connect(connection, SIGNAL(connectionStateChanged(ConnectionState)), this, SLOT(onConnectionStateChanged()));
        connect(connection, &QConnectionManager::loadSettings, this, &QGridLayoutManager::onLoadSettings);
        connect(connection, &QConnectionManager::saveSettings, this, &QGridLayoutManager::onSaveSettings);
    }
    resetTree();
}

QGridLayoutManager::~QGridLayoutManager()
{
    qDeleteAll(m_layoutObjects);
    m_layoutObjects.clear();
}

void QGridLayoutManager::initialize()
{
    m_types.load(applicationFolder() + QStringLiteral("/layouts.xml"), m_kov->appLog());
    const QHash<QString, QGridData*>& grids = m_types.grids();
    for (auto it = grids.constBegin(); it != grids.constEnd(); ++it)
        publishIcon(it.key(), it.value()->icon(), QString());
    resetTree();
    loadTree();
}

const QDomElement& QGridLayoutManager::types()
{
    return m_types.root();
}

GridDataInterface* QGridLayoutManager::gridType(const QString& id)
{
    return m_types.grid(id);
}

const QDomElement& QGridLayoutManager::layouts()
{
    return m_treeRoot;
}

void QGridLayoutManager::appendTree(QDomNode& parent)
{
    if (parent.isNull())
        return;
    QDomDocument owner = parent.isDocument() ? parent.toDocument() : parent.ownerDocument();
    if (owner.isNull())
        return;
    parent.appendChild(owner.importNode(m_treeRoot, true));
}

QString QGridLayoutManager::addGroup(const QString& uuid, const QString& text, const QString& parentGroup)
{
    QDomElement parent = targetGroup(parentGroup);
    if (parent.isNull() || uuid.isEmpty() || text.isEmpty() || !fitsBelow(parent, 1)
        || !takesName(text, QStringLiteral("the group was not added")))
        return QString();
    const QString id = LayoutManagerGroupPrefix + uuid;
    QDomElement item = m_treeDoc.createElement(LayoutManagerItem);
    item.setAttribute(LayoutManagerText, text);
    item.setAttribute(LayoutManagerObject, id);
    item.setAttribute(LayoutManagerIcon, QStringLiteral("folder"));
    parent.appendChild(item);
    saveTree();
    emit layoutChanged(id, GroupAdded);
    return id;
}

QString QGridLayoutManager::addLayout(const QString& uuid, const QString& type, const QString& text, int time,
                                      const QString& parentGroup)
{
    QDomElement parent = targetGroup(parentGroup);
    const QString id = LayoutPrefix + uuid;
    if (parent.isNull() || uuid.isEmpty() || text.isEmpty() || m_layoutObjects.contains(id) || !fitsBelow(parent, 1))
        return QString();
    // The layout keeps its cells in a settings group named after its id: a
    // uuid that cannot name one would give a layout that stores nothing.
    if (!QSettingsGroup::isValidName(QGridLayoutSettings::settingsNameOf(id))) {
        log(QStringLiteral("A layout with the id '%1' cannot be stored; it was not added.").arg(id));
        return QString();
    }
    if (!takesName(text, QStringLiteral("the layout was not added")))
        return QString();
    QDomElement item = m_treeDoc.createElement(LayoutManagerItem);
    item.setAttribute(LayoutManagerText, text);
    item.setAttribute(LayoutManagerObject, id);
    item.setAttribute(QStringLiteral("type"), type);
    item.setAttribute(LayoutManagerIcon, id);
    item.setAttribute(LayoutManagerTime, QString::number(time));
    auto* settings = new QGridLayoutSettings(m_kov, id, type, this);
    m_layoutObjects.insert(id, settings);
    parent.appendChild(item);
    fillNewLayout(settings);
    saveTree();
    emit layoutChanged(id, LayoutAdded);
    return id;
}

void QGridLayoutManager::deleteElement(const QString& element)
{
    QDomElement e = findElement(element);
    if (e.isNull() || e.parentNode().isNull())
        return;
    // One stray call must not empty the installation's tree.
    if (e == m_treeRoot) {
        log(QStringLiteral("The root layout group cannot be deleted."));
        return;
    }
    disableLayoutsOf(e);
    e.parentNode().removeChild(e);
    saveTree();
    emit layoutChanged(element, ElementDeleted);
}

QList<QPair<QString, int>> QGridLayoutManager::groupLayouts(const QString& group)
{
    QList<QPair<QString, int>> result;
    collectLayouts(findElement(group), result);
    return result;
}

void QGridLayoutManager::setElementText(const QString& element, const QString& text)
{
    QDomElement e = findElement(element);
    if (e.isNull() || e.attribute(LayoutManagerText) == text
        || !takesName(text, QStringLiteral("the element was not renamed")))
        return;
    e.setAttribute(LayoutManagerText, text);
    saveTree();
    emit layoutChanged(element, TextChanged);
}

QString QGridLayoutManager::elementText(const QString& element)
{
    return findElement(element).attribute(LayoutManagerText);
}

void QGridLayoutManager::setElementTime(const QString& element, int time)
{
    QDomElement e = findElement(element);
    const QString value = QString::number(time);
    if (e.isNull() || e.attribute(LayoutManagerTime) == value)
        return;
    e.setAttribute(LayoutManagerTime, value);
    // Written at once like every other change, so that a time set alone is
    // not lost at the next connect; views follow the time by themselves.
    saveTree();
}

int QGridLayoutManager::elementTime(const QString& element)
{
    return timeOf(findElement(element));
}

bool QGridLayoutManager::isRegistered(const QString& element)
{
    return element == RootGroup || !findElement(element).isNull();
}

bool QGridLayoutManager::isGroup(const QString& element)
{
    return element.startsWith(LayoutManagerGroupPrefix);
}

QString QGridLayoutManager::rootGroup()
{
    return RootGroup;
}

GridLayoutSettingsInterface* QGridLayoutManager::layoutSettings(const QString& layout)
{
    return this->layout(layout);
}

QGridData* QGridLayoutManager::gridTypeObject(const QString& id)
{
    return m_types.grid(id);
}

QGridLayoutSettings* QGridLayoutManager::layout(const QString& layout)
{
    QGridLayoutSettings*& settings = m_layoutObjects[layout];
    if (!settings)
        settings = new QGridLayoutSettings(m_kov, layout, QString(), this);
    return settings;
}

void QGridLayoutManager::relocateElements(const QString& elementObject1, const QString& elementObject2)
{
    QDomElement e = findElement(elementObject1);
    if (e.isNull() || e.parentNode().isNull())
        return;
    QDomElement t = findElement(elementObject2);
    if (t.isNull())
        t = m_treeRoot;
    if (e == t || isInside(t, e))
        return;
    const QString moved = e.attribute(LayoutManagerObject);
    const bool intoGroup = isGroupElement(t);
    QDomNode p = intoGroup ? QDomNode(t) : t.parentNode();
    if (p.isNull() || !fitsBelow(p, layoutManagerLevelsBelow(e)))
        return;
    const QDomNode copy = e.cloneNode(true);
    if (intoGroup)
        p.insertBefore(copy, p.firstChild());
    else
        p.insertAfter(copy, t);
    e.parentNode().removeChild(e);
    saveTree();
    emit layoutChanged(moved, ElementMoved);
}

void QGridLayoutManager::changeIcon(const QString& layout, const QIcon& icon)
{
    if (!icon.isNull())
        publishIcon(layout, icon, QString());
    else if (QGridData* grid = m_types.grid(layout))
        publishIcon(layout, grid->icon(), QString());
    if (!m_loadingTree)
        emit layoutChanged(layout, IconChanged);
}

void QGridLayoutManager::changeIcon(const QString& layout, const QString& icon)
{
    publishIcon(layout, QIcon(), icon);
    emit layoutChanged(layout, IconChanged);
}

void QGridLayoutManager::onConnectionStateChanged()
{
    if (!isDisconnected())
        return;
    const QHash<QString, QGridLayoutSettings*> objects = std::exchange(m_layoutObjects, {});
    qDeleteAll(objects);
}

void QGridLayoutManager::onLoadSettings()
{
    loadTree();
}

void QGridLayoutManager::onSaveSettings()
{
    // A layout's own save may not reach back into the table, but a copy keeps
    // the walk safe whatever it does.
    const QList<QGridLayoutSettings*> objects = m_layoutObjects.values();
    for (QGridLayoutSettings* settings : objects)
        settings->storeOrRemove();
}

void QGridLayoutManager::resetTree()
{
    m_treeDoc = QDomDocument();
    m_treeRoot = m_treeDoc.createElement(LayoutManagerItem);
    m_treeRoot.setAttribute(LayoutManagerText, tr("Layouts"));
    m_treeRoot.setAttribute(LayoutManagerObject, RootGroup);
    m_treeRoot.setAttribute(LayoutManagerIcon, QStringLiteral("folder"));
    m_treeDoc.appendChild(m_treeRoot);
}

void QGridLayoutManager::loadTree()
{
    resetTree();
    m_unreadableTreeStored = false;
    if (!hasServer())
        return;
    const std::unique_ptr<GlobalSettingsInterface> group(m_kov->settingsManager()->globalSettings(TreeGroup));
    const QString text = group->value(TreeKey).toString();
    if (!text.isEmpty()) {
        QDomDocument doc;
        QString error;
        int line = 0;
        if (QXmlDocumentReader::read(text, &doc, &error, &line) && !doc.firstChildElement().isNull()) {
            m_treeDoc = doc;
            m_treeRoot = doc.firstChildElement();
            // Each layout made tells its icon; the one signal below stands
            // for all of them, as every listener reads the whole tree again.
            m_loadingTree = true;
            createLayoutsBelow(m_treeRoot);
            m_loadingTree = false;
        } else {
            // Kept as stored until the operator changes the tree: nothing
            // stored is overwritten by a mere connect, and a change is
            // written only once the file was copied aside.
            m_unreadableTreeStored = true;
            log(QStringLiteral("The stored layout tree (%1.ini, key %2) cannot be read (%3, line %4); an empty tree "
                               "is shown.")
                    .arg(TreeGroup, TreeKey, error.isEmpty() ? QStringLiteral("no element") : error)
                    .arg(line));
        }
    }
    group->validate();
    emit layoutChanged(QString(), TreeReloaded);
}

void QGridLayoutManager::saveTree()
{
    if (!hasServer())
        return;
    if (m_unreadableTreeStored) {
        if (!keepUnreadableTree())
            return;
        m_unreadableTreeStored = false;
    }
    const QString text = m_treeDoc.toString(1);
    const std::unique_ptr<GlobalSettingsInterface> group(m_kov->settingsManager()->globalSettings(TreeGroup));
    group->validate();
    if (group->lock()) {
        group->setValue(TreeKey, text);
        group->unlock();
    }
}

bool QGridLayoutManager::fitsBelow(const QDomNode& parent, int levels)
{
    if (layoutManagerLevelOf(parent) + levels <= QXmlDocumentReader::MaxDepth)
        return true;
    log(QStringLiteral("The layout tree may not nest deeper than %1 levels; the change was refused.")
            .arg(QXmlDocumentReader::MaxDepth));
    return false;
}

bool QGridLayoutManager::takesName(const QString& text, const QString& notDone)
{
    QChar found;
    if (QXmlDocumentReader::readsBack(text, &found))
        return true;
    const QString character = QStringLiteral("U+%1").arg(found.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    log(QStringLiteral("A name holding the character %1 cannot be stored in the layout tree; %2.")
            .arg(character, notDone));
    return false;
}

bool QGridLayoutManager::keepUnreadableTree()
{
    // Beside the file, so that it is written wherever the tree is; hidden,
    // so that the settings-file synchronisation, which takes only the files
    // that are not hidden, neither uploads it nor deletes it as a file the
    // server does not know.
    const QFileInfo stored(m_kov->settings()->filePath(TreeGroup));
    if (!stored.exists())
        return true;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy;
    for (int n = 1; n <= 100; ++n) {
        copy = stored.dir().filePath(QStringLiteral(".%1.unreadable-%2%3")
                                         .arg(stored.fileName(), stamp,
                                              n == 1 ? QString() : QStringLiteral("-%1").arg(n)));
        if (QFileInfo::exists(copy))
            continue;
        if (QFile::copy(stored.filePath(), copy)) {
            log(QStringLiteral("The stored layout tree that could not be read was copied to %1 before the changed "
                               "tree was stored.")
                    .arg(QDir::toNativeSeparators(copy)));
            return true;
        }
        break;
    }
    log(QStringLiteral("The stored layout tree that could not be read cannot be copied to %1; the changed tree is "
                       "not stored.")
            .arg(QDir::toNativeSeparators(copy)));
    return false;
}

void QGridLayoutManager::createLayoutsBelow(const QDomElement& element)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        createLayoutsBelow(child);
        if (isLayoutElement(child))
            layout(child.attribute(LayoutManagerObject));
    }
}

void QGridLayoutManager::fillNewLayout(QGridLayoutSettings* layout)
{
    IfApp* app = m_kov->app();
    IfDeviceManager* devices = app ? app->deviceManager() : nullptr;
    IfObjectManager* objects = app ? app->objectManager() : nullptr;
    if (!devices || !objects)
        return;
    int area = 0;
    const QStringList names = devices->deviceNames();
    for (const QString& name : names) {
        IfDeviceInfo* out = nullptr;
        devices->device(name, &out);
        QIfPtr<IfDeviceInfo> device;
        device.adopt(out);
        if (!device)
            continue;
        QDomDocument doc;
        QDomElement tree = doc.createElement(LayoutManagerItem);
        doc.appendChild(tree);
        device->treeItems(QStringLiteral("video"), tree, false, 1);
        QDomElement camera = tree.firstChildElement().firstChildElement();
        for (; !camera.isNull() && area < layout->areaCount(); ++area) {
            // Cells covered by a larger area take no camera.
            if (layout->isAreaEmpty(area))
                continue;
            const QString object = camera.attribute(LayoutManagerObject);
            layout->setView(area, object);
            void* channelOut = nullptr;
            if (objects->queryObject(object, IfVideoChannel::IID, &channelOut) && channelOut) {
                QIfPtr<IfVideoChannel> channel;
                channel.adopt(static_cast<IfVideoChannel*>(channelOut));
                layout->setStream(area, qMax(0, channel->streamCount() - 1));
            }
            camera = camera.nextSiblingElement();
        }
    }
}

void QGridLayoutManager::disableLayoutsOf(const QDomElement& element)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        disableLayoutsOf(child);
    if (isLayoutElement(element))
        layout(element.attribute(LayoutManagerObject))->setEnabled(false);
}

QDomElement QGridLayoutManager::findElement(const QString& id) const
{
    return findXmlItem(m_treeRoot, id, true);
}

bool QGridLayoutManager::isInside(const QDomNode& node, const QDomElement& element)
{
    for (QDomNode p = node.parentNode(); !p.isNull(); p = p.parentNode()) {
        if (p == element)
            return true;
    }
    return false;
}

void QGridLayoutManager::publishIcon(const QString& id, const QIcon& icon, const QString& file)
{
    // The root's icon manager answers every view that shows the type or
    // layout: a picture of its own, an icon file chosen for it, or else its
    // default again.
    IconManagerInterface* icons = m_kov->iconManager();
    if (!icons)
        return;
    if (!icon.isNull())
        icons->setIcon(id, icon);
    else if (!file.isEmpty())
        icons->setIcon(id, file);
    else
        icons->resetIcon(id);
}

QDomElement QGridLayoutManager::targetGroup(const QString& parentGroup) const
{
    const QDomElement parent = parentGroup.isEmpty() ? m_treeRoot : findElement(parentGroup);
    return isGroupElement(parent) ? parent : QDomElement();
}

bool QGridLayoutManager::isGroupElement(const QDomElement& element) const
{
    return !element.isNull()
        && (element == m_treeRoot || element.attribute(LayoutManagerObject).startsWith(LayoutManagerGroupPrefix));
}

bool QGridLayoutManager::hasServer() const
{
    QSettingsManager* settings = m_kov->settings();
    return settings && !settings->serverId().isEmpty();
}

bool QGridLayoutManager::isDisconnected() const
{
    // Without a connection manager (a manager made on its own) the settings
    // manager's profile tells.
    if (ConnectionManagerInterface* connection = m_kov ? m_kov->connectionManager() : nullptr)
        return connection->state() == int(ConnectionState::Disconnected);
    return !hasServer();
}

void QGridLayoutManager::log(const QString& message)
{
    if (AppLogInterface* log = m_kov->appLog())
        log->write(message, QStringLiteral("LayoutManager"));
}
