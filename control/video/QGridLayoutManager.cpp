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
#include "KeptFileCopy.h"
#include "KovInterface.h"
#include "QIfPtr.h"
#include "QSettingsFileBlock.h"
#include "QSettingsGlobal.h"
#include "QSettingsGroup.h"
#include "QSettingsManager.h"
#include "QXmlDocumentReader.h"
#include "SettingsManagerInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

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
const QString LayoutManagerType = QStringLiteral("type");

// How often a change is applied anew to a tree that another window stored
// between this one's read and its write, before the change is refused.
constexpr int LayoutManagerStoreAttempts = 3;

// Why the reader did not take a tree, and where.
QString layoutManagerReadError(const QString& error, int line)
{
    const QString why = error.isEmpty() ? QStringLiteral("no element") : error;
    return line > 0 ? QStringLiteral("%1, line %2").arg(why).arg(line) : why;
}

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

// Every element of the tree, the root first, then depth first; walked
// without recursion.
void layoutManagerForEach(const QDomElement& root, const std::function<void(QDomElement&)>& visit)
{
    QDomElement e = root;
    while (!e.isNull()) {
        visit(e);
        QDomElement next = e.firstChildElement();
        for (QDomElement up = e; next.isNull() && up != root; up = up.parentNode().toElement())
            next = up.nextSiblingElement();
        e = next;
    }
}

// An id no element has and, for a layout, whose settings name no layout has
// and fits: the id with "-2", "-3", ... added, shortened where a layout's
// would be too long. `next` keeps the number to try next for each id, so
// that many repeats of one id cost no square.
QString layoutManagerFreshId(const QString& id, bool layout, const QSet<QString>& ids, const QSet<QString>& names,
                             QHash<QString, int>* next)
{
    int& n = (*next)[id];
    for (n = qMax(n, 2);; ++n) {
        const QString suffix = QStringLiteral("-%1").arg(n);
        QString fresh = id + suffix;
        if (layout && fresh.size() > QGridLayoutSettings::MaxSettingsNameLength)
            fresh = id.left(QGridLayoutSettings::MaxSettingsNameLength - suffix.size()) + suffix;
        if (!ids.contains(fresh) && !(layout && names.contains(QGridLayoutSettings::settingsNameOf(fresh)))) {
            ++n;
            return fresh;
        }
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
    const QString notDone = QStringLiteral("the group was not added");
    const QString id = LayoutManagerGroupPrefix + uuid;
    const TreeChange change = changeTree(notDone, [&] {
        QDomElement parent = targetGroup(parentGroup, notDone);
        if (parent.isNull() || !takesName(QStringLiteral("group id"), uuid, notDone)
            || !takesName(QStringLiteral("name"), text, notDone) || !isNewId(id, QStringLiteral("group"), notDone)
            || !fitsBelow(parent, 1, notDone))
            return TreeChange::Refused;
        QDomElement item = m_treeDoc.createElement(LayoutManagerItem);
        item.setAttribute(LayoutManagerText, text);
        item.setAttribute(LayoutManagerObject, id);
        item.setAttribute(LayoutManagerIcon, QStringLiteral("folder"));
        parent.appendChild(item);
        return TreeChange::Made;
    });
    if (change != TreeChange::Made)
        return QString();
    emit layoutChanged(id, GroupAdded);
    return id;
}

QString QGridLayoutManager::addLayout(const QString& uuid, const QString& type, const QString& text, int time,
                                      const QString& parentGroup)
{
    const QString notDone = QStringLiteral("the layout was not added");
    const QString id = LayoutPrefix + uuid;
    const TreeChange change = changeTree(notDone, [&] {
        QDomElement parent = targetGroup(parentGroup, notDone);
        if (parent.isNull() || !takesName(QStringLiteral("layout id"), uuid, notDone)
            || !takesName(QStringLiteral("name"), text, notDone) || !fitsBelow(parent, 1, notDone))
            return TreeChange::Refused;
        // The type may be empty: such a layout has no grid, as one made by
        // layout() has.
        if (!takesValue(QStringLiteral("grid type"), type, notDone) || !isNewId(id, QStringLiteral("layout"), notDone)
            || !keepsSettingsApart(id, notDone))
            return TreeChange::Refused;
        QDomElement item = m_treeDoc.createElement(LayoutManagerItem);
        item.setAttribute(LayoutManagerText, text);
        item.setAttribute(LayoutManagerObject, id);
        item.setAttribute(LayoutManagerType, type);
        item.setAttribute(LayoutManagerIcon, id);
        item.setAttribute(LayoutManagerTime, QString::number(time));
        parent.appendChild(item);
        return TreeChange::Made;
    });
    // The layout's object is made once the tree holding it is stored: a
    // refused tree leaves nothing of the layout behind.
    if (change != TreeChange::Made)
        return QString();
    auto* settings = new QGridLayoutSettings(m_kov, id, type, this);
    m_layoutObjects.insert(id, settings);
    fillNewLayout(settings);
    emit layoutChanged(id, LayoutAdded);
    return id;
}

void QGridLayoutManager::deleteElement(const QString& element)
{
    QDomElement removed;
    const TreeChange change = changeTree(QStringLiteral("the element was not deleted"), [&] {
        QDomElement e = findElement(element);
        if (e.isNull() || e.parentNode().isNull())
            return TreeChange::None;
        // One stray call must not empty the installation's tree.
        if (e == m_treeRoot) {
            log(QStringLiteral("The root layout group cannot be deleted."));
            return TreeChange::Refused;
        }
        e.parentNode().removeChild(e);
        removed = e;
        return TreeChange::Made;
    });
    // Only a removal that was stored takes the layouts' settings along.
    if (change != TreeChange::Made)
        return;
    disableLayoutsOf(removed);
    emit layoutChanged(element, ElementDeleted);
}

QList<QPair<QString, int>> QGridLayoutManager::groupLayouts(const QString& group)
{
    QList<QPair<QString, int>> result;
    collectLayouts(findElement(group), result);
    return result;
}

bool QGridLayoutManager::setElementText(const QString& element, const QString& text)
{
    const QString notDone = QStringLiteral("the element was not renamed");
    const TreeChange change = changeTree(notDone, [&] {
        QDomElement e = findElement(element);
        if (e.isNull()) {
            refuse(QStringLiteral("'%1' is not in the layout tree").arg(element), notDone);
            return TreeChange::Refused;
        }
        if (e.attribute(LayoutManagerText) == text)
            return TreeChange::None;
        if (!takesName(QStringLiteral("name"), text, notDone))
            return TreeChange::Refused;
        e.setAttribute(LayoutManagerText, text);
        return TreeChange::Made;
    });
    if (change == TreeChange::Refused)
        return false;
    if (change == TreeChange::Made)
        emit layoutChanged(element, TextChanged);
    return true;
}

QString QGridLayoutManager::elementText(const QString& element)
{
    return findElement(element).attribute(LayoutManagerText);
}

void QGridLayoutManager::setElementTime(const QString& element, int time)
{
    // Written at once like every other change, so that a time set alone is
    // not lost at the next connect; views follow the time by themselves.
    const QString value = QString::number(time);
    changeTree(QStringLiteral("the time was not set"), [&] {
        QDomElement e = findElement(element);
        if (e.isNull() || e.attribute(LayoutManagerTime) == value)
            return TreeChange::None;
        e.setAttribute(LayoutManagerTime, value);
        return TreeChange::Made;
    });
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
    const QString notDone = QStringLiteral("the element was not moved");
    QString moved;
    const TreeChange change = changeTree(notDone, [&] {
        QDomElement e = findElement(elementObject1);
        if (e.isNull() || e.parentNode().isNull())
            return TreeChange::None;
        QDomElement t = findElement(elementObject2);
        if (t.isNull())
            t = m_treeRoot;
        if (e == t || isInside(t, e))
            return TreeChange::None;
        moved = e.attribute(LayoutManagerObject);
        const bool intoGroup = isGroupElement(t);
        QDomNode p = intoGroup ? QDomNode(t) : t.parentNode();
        if (p.isNull())
            return TreeChange::None;
        if (!fitsBelow(p, layoutManagerLevelsBelow(e), notDone))
            return TreeChange::Refused;
        const QDomNode copy = e.cloneNode(true);
        if (intoGroup)
            p.insertBefore(copy, p.firstChild());
        else
            p.insertAfter(copy, t);
        e.parentNode().removeChild(e);
        return TreeChange::Made;
    });
    if (change == TreeChange::Made)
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
    m_storedText.clear();
    if (!hasServer())
        return;
    const std::unique_ptr<GlobalSettingsInterface> group(m_kov->settingsManager()->globalSettings(TreeGroup));
    const QString text = group->value(TreeKey).toString();
    m_storedText = text;
    QDomDocument doc;
    QString error;
    int line = 0;
    QXmlDocumentReader::PastUnicode past;
    if (!text.isEmpty() && QXmlDocumentReader::read(text, &doc, &error, &line, &past)
        && !doc.firstChildElement().isNull() && mendStoredTree(text, &doc, &error, &line)) {
        if (past.count > 0) {
            log(QStringLiteral("The stored layout tree (%1.ini, key %2) holds %3 character reference(s) past U+10FFFF, "
                               "the first %4; each was replaced by U+FFFD.")
                    .arg(TreeGroup, TreeKey)
                    .arg(past.count)
                    .arg(past.first));
        }
        m_treeDoc = doc;
        m_treeRoot = doc.firstChildElement();
        // Each layout made tells its icon; the one signal below stands for
        // all of them, as every listener reads the whole tree again.
        m_loadingTree = true;
        // A layout given a fresh id has no cells stored under it: it gets
        // the grid of its type, as a new layout does.
        const QList<QPair<QString, QString>> mended = mendRepeatedIds();
        for (const QPair<QString, QString>& layout : mended) {
            if (!m_layoutObjects.contains(layout.first))
                m_layoutObjects.insert(layout.first, new QGridLayoutSettings(m_kov, layout.first, layout.second, this));
        }
        createLayoutsBelow(m_treeRoot);
        m_loadingTree = false;
    } else if (!text.isEmpty() || QFileInfo(m_kov->settings()->filePath(TreeGroup)).size() > 0) {
        // Kept as stored until the operator changes the tree: nothing stored
        // is overwritten by a mere connect, and a change is written only once
        // the file was copied aside. A file without the value counts alike
        // (one re-encoded, with its section renamed, or of other bytes): it
        // is no tree this program wrote.
        m_unreadableTreeStored = true;
        log(QStringLiteral("The stored layout tree (%1.ini, key %2) cannot be read (%3); an empty tree is shown.")
                .arg(TreeGroup, TreeKey,
                     text.isEmpty() ? QStringLiteral("the file holds no text for the key")
                                    : layoutManagerReadError(error, line)));
    }
    group->validate();
    emit layoutChanged(QString(), TreeReloaded);
}

bool QGridLayoutManager::mendStoredTree(const QString& text, QDomDocument* doc, QString* error, int* line)
{
    // Only a character reference brings such a character in: the reader
    // takes either, written as it is, for the end of its input.
    if (!text.contains(QLatin1String("&#")))
        return true;
    // Written, the tree holds them only in its values (names, comments and
    // processing instructions cannot), so the written text mended is the
    // tree with every value mended; in time in proportion to the tree.
    const QString written = doc->toString(1);
    QChar found;
    if (QXmlDocumentReader::readsBack(written, &found))
        return true;
    const QString mended = QXmlDocumentReader::readable(written);
    int count = 0;
    for (int i = 0; i < written.size(); ++i)
        count += written.at(i) != mended.at(i) ? 1 : 0;
    if (!QXmlDocumentReader::read(mended, doc, error, line) || doc->firstChildElement().isNull())
        return false;
    log(QStringLiteral("The stored layout tree (%1.ini, key %2) holds %3 character(s) it cannot store again, the "
                       "first %4; each was replaced by U+FFFD.")
            .arg(TreeGroup, TreeKey)
            .arg(count)
            .arg(QXmlDocumentReader::characterName(found)));
    return true;
}

QList<QPair<QString, QString>> QGridLayoutManager::mendRepeatedIds()
{
    // Mended alike in every window that loads the same stored tree, so that
    // a fresh id names the same element in each until the mended tree is
    // stored by the next change.
    QSet<QString> ids;
    QSet<QString> names;
    layoutManagerForEach(m_treeRoot, [&](QDomElement& e) {
        const QString id = e.attribute(LayoutManagerObject);
        ids.insert(id);
        if (isLayoutElement(e))
            names.insert(QGridLayoutSettings::settingsNameOf(id));
    });
    QSet<QString> seen;
    QSet<QString> seenNames;
    QHash<QString, int> next;
    QList<QPair<QString, QString>> mended;
    int count = 0;
    QString first;
    QString firstFresh;
    layoutManagerForEach(m_treeRoot, [&](QDomElement& e) {
        const QString id = e.attribute(LayoutManagerObject);
        // An element without an id is reached by none.
        if (id.isEmpty())
            return;
        const bool layout = isLayoutElement(e);
        const QString name = layout ? QGridLayoutSettings::settingsNameOf(id) : QString();
        if (!seen.contains(id) && !(layout && seenNames.contains(name))) {
            seen.insert(id);
            if (layout)
                seenNames.insert(name);
            return;
        }
        const QString fresh = layoutManagerFreshId(id, layout, ids, names, &next);
        ids.insert(fresh);
        seen.insert(fresh);
        e.setAttribute(LayoutManagerObject, fresh);
        if (layout) {
            names.insert(QGridLayoutSettings::settingsNameOf(fresh));
            seenNames.insert(QGridLayoutSettings::settingsNameOf(fresh));
            if (e.attribute(LayoutManagerIcon) == id)
                e.setAttribute(LayoutManagerIcon, fresh);
            mended.append(qMakePair(fresh, e.attribute(LayoutManagerType)));
        }
        if (count++ == 0) {
            first = id;
            firstFresh = fresh;
        }
    });
    if (count > 0) {
        log(QStringLiteral("The stored layout tree (%1.ini, key %2) holds %3 element(s) whose id an element before it "
                           "has, or whose layout settings are named as an earlier layout's; each was given a fresh id, "
                           "the first '%4' the id '%5'.")
                .arg(TreeGroup, TreeKey)
                .arg(count)
                .arg(first, firstFresh));
    }
    return mended;
}

QGridLayoutManager::TreeChange QGridLayoutManager::changeTree(const QString& notDone,
                                                              const std::function<TreeChange()>& change)
{
    // Before the connect nothing could be stored: what was changed would be
    // gone at the connect, while the call had answered success.
    if (!hasServer()) {
        refuse(QStringLiteral("No server is connected, so the layout tree cannot be stored"), notDone);
        return TreeChange::Refused;
    }
    for (int attempt = 0; attempt < LayoutManagerStoreAttempts; ++attempt) {
        if (!followStoredTree(notDone))
            return TreeChange::Refused;
        const TreeChange made = change();
        if (made != TreeChange::Made)
            return made;
        switch (saveTree(notDone)) {
        case TreeStore::Stored:
            return TreeChange::Made;
        case TreeStore::Refused:
            return TreeChange::Refused;
        case TreeStore::Changed:
            break;
        }
    }
    refuse(QStringLiteral("Other windows of the profile stored the layout tree at each of %1 attempts to store the "
                          "change")
               .arg(LayoutManagerStoreAttempts),
           notDone + QStringLiteral("; the stored tree is shown"));
    return TreeChange::Refused;
}

bool QGridLayoutManager::followStoredTree(const QString& notDone)
{
    QString stored;
    const bool read = exchangeStoredTree(
        [&stored](const QString& now, QString*) {
            stored = now;
            return false;
        },
        notDone);
    if (!read)
        return false;
    // What the other window stored is shown before the change is made to it.
    if (stored != m_storedText)
        loadTree();
    return true;
}

bool QGridLayoutManager::exchangeStoredTree(const std::function<bool(const QString& stored, QString* text)>& decide,
                                            const QString& notDone)
{
    // Another handle holding the group's lock (an editor of the settings)
    // would have the write dropped without a word: the change is refused
    // before anything else is done for it.
    const std::unique_ptr<GlobalSettingsInterface> group(m_kov->settingsManager()->globalSettings(TreeGroup));
    auto* const handle = dynamic_cast<QSettingsGlobal*>(group.get());
    group->validate();
    if (!handle || !group->lock()) {
        refuseTree(QStringLiteral("The layout tree is being written by another holder of its settings, so the "
                                  "changed tree was not stored"),
                   notDone);
        return false;
    }
    const bool done = handle->updateValue(TreeKey, [&decide](const QVariant& stored, QVariant* value) {
        QString text;
        if (!decide(stored.toString(), &text))
            return false;
        *value = text;
        return true;
    });
    group->unlock();
    if (!done) {
        refuseTree(QStringLiteral("The stored layout tree's file cannot be read as it lies now, so the changed tree "
                                  "was not stored"),
                   notDone);
    }
    return done;
}

QGridLayoutManager::TreeStore QGridLayoutManager::saveTree(const QString& notDone)
{
    const QString text = m_treeDoc.toString(1);
    // Whatever put a value into the tree, the text is stored only once it
    // reads back through the very reader that loads it: a tree that would
    // not would show empty at the next connect, and the next change would
    // store a tree of that change alone.
    QDomDocument back;
    QString error;
    int line = 0;
    if (!QXmlDocumentReader::read(text, &back, &error, &line) || back.firstChildElement().isNull()) {
        refuseTree(QStringLiteral("The changed layout tree would not read back (%1), so it was not stored")
                       .arg(layoutManagerReadError(error, line)),
                   notDone);
        return TreeStore::Refused;
    }
    if (m_unreadableTreeStored) {
        QString copy;
        QString failure;
        if (!keepUnreadableTree(&copy, &failure)) {
            refuseTree(QStringLiteral("The stored layout tree that could not be read cannot be copied (%1), so "
                                      "the changed tree was not stored")
                           .arg(failure),
                       notDone);
            return TreeStore::Refused;
        }
        if (!copy.isEmpty()) {
            log(QStringLiteral("The stored layout tree that could not be read was copied to %1 before the changed "
                               "tree was stored.")
                    .arg(QDir::toNativeSeparators(copy)));
        }
    }
    // Written only over the text this window's tree was read from: what
    // another window stored since is loaded, and the change made to it.
    bool written = false;
    const bool done = exchangeStoredTree(
        [&](const QString& stored, QString* value) {
            written = stored == m_storedText;
            *value = text;
            return written;
        },
        notDone);
    if (!done)
        return TreeStore::Refused;
    if (!written) {
        loadTree();
        return TreeStore::Changed;
    }
    m_storedText = text;
    m_unreadableTreeStored = false;
    return TreeStore::Stored;
}

void QGridLayoutManager::refuseTree(const QString& reason, const QString& notDone)
{
    refuse(reason, notDone + QStringLiteral("; the stored tree is shown again"));
    // Nothing of the change stays that the next change would store.
    loadTree();
}

bool QGridLayoutManager::fitsBelow(const QDomNode& parent, int levels, const QString& notDone)
{
    if (layoutManagerLevelOf(parent) + levels <= QXmlDocumentReader::MaxDepth)
        return true;
    refuse(QStringLiteral("The layout tree may not nest deeper than %1 levels").arg(QXmlDocumentReader::MaxDepth),
           notDone);
    return false;
}

bool QGridLayoutManager::takesValue(const QString& what, const QString& value, const QString& notDone)
{
    QChar found;
    if (QXmlDocumentReader::readsBack(value, &found))
        return true;
    refuse(QStringLiteral("A %1 holding the character %2 cannot be stored in the layout tree")
               .arg(what, QXmlDocumentReader::characterName(found)),
           notDone);
    return false;
}

bool QGridLayoutManager::takesName(const QString& what, const QString& value, const QString& notDone)
{
    if (!value.isEmpty())
        return takesValue(what, value, notDone);
    refuse(QStringLiteral("An empty %1 cannot be stored in the layout tree").arg(what), notDone);
    return false;
}

bool QGridLayoutManager::isNewId(const QString& id, const QString& what, const QString& notDone)
{
    // A second element of an id would be reached by no call: each finds the
    // first, and deletes it with its layouts.
    if (id != RootGroup && findElement(id).isNull() && !m_layoutObjects.contains(id))
        return true;
    refuse(QStringLiteral("The %1 '%2' exists already").arg(what, id), notDone);
    return false;
}

bool QGridLayoutManager::keepsSettingsApart(const QString& id, const QString& notDone)
{
    // The layout keeps its cells in a settings group named after its id: a
    // uuid that cannot name one would give a layout that stores nothing,
    // and one that names another layout's would share its cells, which
    // the deletion of either takes along.
    const QString name = QGridLayoutSettings::settingsNameOf(id);
    if (!QSettingsGroup::isValidName(name)) {
        refuse(QStringLiteral("A layout with the id '%1' cannot be stored").arg(id), notDone);
        return false;
    }
    if (name.size() > QGridLayoutSettings::MaxSettingsNameLength) {
        refuse(QStringLiteral("A layout with the id '%1' cannot be stored: its settings name is longer than %2 "
                              "characters")
                   .arg(id)
                   .arg(QGridLayoutSettings::MaxSettingsNameLength),
               notDone);
        return false;
    }
    QString other;
    layoutManagerForEach(m_treeRoot, [&](QDomElement& e) {
        const QString object = e.attribute(LayoutManagerObject);
        if (other.isEmpty() && isLayoutElement(e) && QGridLayoutSettings::settingsNameOf(object) == name)
            other = object;
    });
    for (auto it = m_layoutObjects.constBegin(); other.isEmpty() && it != m_layoutObjects.constEnd(); ++it) {
        if (QGridLayoutSettings::settingsNameOf(it.key()) == name)
            other = it.key();
    }
    if (other.isEmpty())
        return true;
    refuse(QStringLiteral("A layout with the id '%1' cannot be stored: its settings name is that of the layout '%2'")
               .arg(id, other),
           notDone);
    return false;
}

void QGridLayoutManager::refuse(const QString& reason, const QString& notDone)
{
    m_lastRefusal = reason;
    log(QStringLiteral("%1; %2.").arg(reason, notDone));
}

bool QGridLayoutManager::keepUnreadableTree(QString* copy, QString* failure)
{
    // Beside the file, so that it is written wherever the tree is; hidden,
    // so that the settings-file synchronisation, which takes only the files
    // that are not hidden, neither uploads it nor deletes it as a file the
    // server does not know; named after its contents, so that the same
    // tree received again at every connect is kept once.
    const QString path = m_kov->settings()->filePath(TreeGroup);
    QFile stored(path);
    if (!stored.exists())
        return true;
    // No larger than the synchronisation moves a file; a larger one was
    // not received, and is not read whole here.
    const qint64 bound = QSettingsFileBlock::kMaxPlainSize;
    if (!stored.open(QIODevice::ReadOnly)) {
        *failure = stored.errorString();
        return false;
    }
    const QByteArray bytes = stored.read(bound + 1);
    if (bytes.size() > bound) {
        *failure = QStringLiteral("the file is larger than %1 bytes").arg(bound);
        return false;
    }
    if (stored.error() != QFileDevice::NoError) {
        *failure = stored.errorString();
        return false;
    }
    *copy = KeptFileCopy::keep(path, bytes, QStringLiteral("unreadable"), failure);
    return !copy->isEmpty();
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

QDomElement QGridLayoutManager::targetGroup(const QString& parentGroup, const QString& notDone)
{
    const QDomElement parent = parentGroup.isEmpty() ? m_treeRoot : findElement(parentGroup);
    if (isGroupElement(parent))
        return parent;
    refuse(QStringLiteral("'%1' is no group of the layout tree").arg(parentGroup), notDone);
    return QDomElement();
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
