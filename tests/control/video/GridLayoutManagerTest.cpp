// The operator's tree of layout groups and layouts: adding, refusing, moving,
// listing and deleting elements, what is written when, what comes back
// after a reconnect or a restart, values that would not read back refused
// or mended, and a stored tree that cannot be read kept aside before it is
// written over.
#include "GlobalSettingsInterface.h"
#include "LayoutFixture.h"
#include "QGridLayoutSettings.h"
#include "QSettingsFileList.h"
#include "QXmlDocumentReader.h"

#include <QDir>
#include <QDomDocument>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTextCodec>

#include <functional>
#include <memory>

namespace {

using Pairs = QList<QPair<QString, int>>;

// The object ids of every element below the root, depth first.
QStringList layoutManagerTestObjects(const QDomElement& root)
{
    QStringList result;
    QDomElement e = root.firstChildElement();
    while (!e.isNull()) {
        result << e.attribute("object");
        QDomElement next = e.firstChildElement();
        for (QDomElement up = e; next.isNull() && up != root; up = up.parentNode().toElement())
            next = up.nextSiblingElement();
        e = next;
    }
    return result;
}


class GridLayoutManager : public LayoutFixture
{
protected:
    void SetUp() override
    {
        LayoutFixture::SetUp();
        startManager();
    }

    // The object ids of the element's children, in order.
    QStringList children(const QString& id) const
    {
        QStringList result;
        QDomElement parent = id == "layoutGroup.root" ? m_manager->layouts() : find(id);
        for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            result.append(e.attribute("object"));
        return result;
    }

    QDomElement find(const QString& id) const { return findIn(m_manager->layouts(), id); }

    static QDomElement findIn(const QDomElement& e, const QString& id)
    {
        if (e.attribute("object") == id)
            return e;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            const QDomElement found = findIn(c, id);
            if (!found.isNull())
                return found;
        }
        return QDomElement();
    }

    // The stored tree text, as another client of the site wrote it.
    void storeTree(const QString& xml)
    {
        std::unique_ptr<GlobalSettingsInterface> handle(m_settings->globalSettings("layoutManager"));
        handle->validate();
        ASSERT_TRUE(handle->lock());
        handle->setValue("xml", xml);
        handle->unlock();
    }

    // The object ids of every element of the tree, depth first.
    QStringList objects() const { return layoutManagerTestObjects(m_manager->layouts()); }

    QByteArray diskBytes(const QString& group) const
    {
        QFile in(serverFile(group));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // The file as the settings-file synchronisation puts it at a connect.
    void receive(const QString& group, const QByteArray& bytes)
    {
        disconnect();
        QFile out(serverFile(group));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(bytes.size(), out.write(bytes));
        out.close();
        ASSERT_NO_FATAL_FAILURE(connect());
    }

    // Runs a call that must be refused: it answers apart from success (an
    // empty id, "false"), logs exactly `logged` and signals at most the
    // stored tree shown again. Returns how many signals came.
    int expectRefusal(const std::function<QString()>& run, const QString& logged)
    {
        m_kov.testLog.clear();
        QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
        const QString answer = run();
        EXPECT_TRUE(answer.isEmpty() || answer == "false") << qPrintable(answer);
        const QString said = m_kov.testLog.messages().join('\n');
        EXPECT_TRUE(said == logged) << qPrintable(said);
        for (const QList<QVariant>& change : changes)
            EXPECT_EQ((QVariantList{QString(), 0}), change);
        return changes.size();
    }

    // Group G holding A, {B, C} and D.
    void buildTree()
    {
        ASSERT_EQ(QString("layoutGroup.g"), m_manager->addGroup("g", "G", ""));
        ASSERT_EQ(QString("layout.a"), m_manager->addLayout("a", "layout.grid2x2c4", "A", 10, "layoutGroup.g"));
        ASSERT_EQ(QString("layoutGroup.s"), m_manager->addGroup("s", "S", "layoutGroup.g"));
        ASSERT_EQ(QString("layout.b"), m_manager->addLayout("b", "layout.grid2x2c4", "B", 20, "layoutGroup.s"));
        ASSERT_EQ(QString("layout.c"), m_manager->addLayout("c", "layout.grid3x3c9", "C", 30, "layoutGroup.s"));
        ASSERT_EQ(QString("layout.d"), m_manager->addLayout("d", "layout.grid2x2c4", "D", 40, "layoutGroup.g"));
    }
};

} // namespace

TEST_F(GridLayoutManager, AddsGroupsAndLayoutsAndRefusesBadRequests)
{
    QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
    EXPECT_EQ(QString("layoutGroup.u1"), m_manager->addGroup("u1", "Hall", ""));
    EXPECT_EQ(QString("layout.l1"), m_manager->addLayout("l1", "layout.grid2x2c4", "Door", 5, "layoutGroup.u1"));
    // The new layout's grid gives it its icon (reason 5) before it is
    // announced as added.
    ASSERT_EQ(3, changes.size());
    EXPECT_EQ((QVariantList{"layoutGroup.u1", 1}), changes[0]);
    EXPECT_EQ((QVariantList{"layout.l1", 5}), changes[1]);
    EXPECT_EQ((QVariantList{"layout.l1", 2}), changes[2]);

    const QDomElement layout = find("layout.l1");
    EXPECT_EQ(QString("Door"), layout.attribute("text"));
    EXPECT_EQ(QString("layout.grid2x2c4"), layout.attribute("type"));
    EXPECT_EQ(QString("layout.l1"), layout.attribute("icon"));
    EXPECT_EQ(5, m_manager->elementTime("layout.l1"));
    EXPECT_EQ(0, m_manager->elementTime("layoutGroup.u1"));
    EXPECT_EQ(0, m_manager->elementTime("layout.nosuch"));
    EXPECT_EQ(QString("folder"), find("layoutGroup.u1").attribute("icon"));
    EXPECT_EQ(4, m_manager->layout("layout.l1")->areaCount());

    // Refused: nothing changes and nothing is signalled.
    changes.clear();
    EXPECT_EQ(QString(), m_manager->addGroup("u2", "X", "layout.l1"));      // parent no group
    EXPECT_EQ(QString(), m_manager->addGroup("u2", "X", "layoutGroup.zz")); // parent missing
    EXPECT_EQ(QString(), m_manager->addGroup("", "X", ""));
    EXPECT_EQ(QString(), m_manager->addGroup("u2", "", ""));
    EXPECT_EQ(QString(), m_manager->addLayout("l1", "layout.grid2x2c4", "Again", 5, ""));
    EXPECT_EQ(QString(), m_manager->addLayout("l2", "layout.grid2x2c4", "X", 5, "layout.l1"));
    EXPECT_EQ(QString(), m_manager->addLayout("", "layout.grid2x2c4", "X", 5, ""));
    // Uuids that cannot name the layout's settings group: it could never be
    // stored, so it is not added at all.
    m_kov.testLog.clear();
    for (const char* uuid : {"with space", "a/b", "x\\y", "caf\u00e9"}) {
        EXPECT_EQ(QString(), m_manager->addLayout(QString::fromUtf8(uuid), "layout.grid2x2c4", "X", 5, "")) << uuid;
        EXPECT_EQ(1, m_kov.testLog.count(QStringLiteral("'layout.%1' cannot be stored").arg(QString::fromUtf8(uuid))))
            << uuid;
    }
    EXPECT_EQ(0, changes.size());
    EXPECT_EQ(QStringList{"layoutGroup.u1"}, children("layoutGroup.root"));

    EXPECT_TRUE(m_manager->isRegistered("layout.l1"));
    EXPECT_TRUE(m_manager->isRegistered("layoutGroup.root"));
    EXPECT_FALSE(m_manager->isRegistered("layout.l2"));
    EXPECT_TRUE(m_manager->isGroup("layoutGroup.anything"));
    EXPECT_FALSE(m_manager->isGroup("layout.l1"));
    EXPECT_EQ(QString("layoutGroup.root"), m_manager->rootGroup());
    EXPECT_EQ(m_manager->layout("layout.l1"), m_manager->layoutSettings("layout.l1"));

    // The tree is on disk at once.
    EXPECT_TRUE(diskText("layoutManager").contains("layout.l1"));
    // A copy of the tree for a view.
    QDomDocument doc;
    QDomElement holder = doc.createElement("holder");
    doc.appendChild(holder);
    m_manager->appendTree(holder);
    EXPECT_EQ(QString("layoutGroup.root"), holder.firstChildElement().attribute("object"));
    EXPECT_EQ(QString("layout.l1"),
              holder.firstChildElement().firstChildElement().firstChildElement().attribute("object"));
}

TEST_F(GridLayoutManager, ListsAndMovesElements)
{
    buildTree();
    EXPECT_EQ((Pairs{{"layout.a", 10}, {"layout.b", 20}, {"layout.c", 30}, {"layout.d", 40}}),
              m_manager->groupLayouts("layoutGroup.g"));
    EXPECT_EQ(m_manager->groupLayouts("layoutGroup.g"), m_manager->groupLayouts("layoutGroup.root"));
    EXPECT_EQ(Pairs(), m_manager->groupLayouts("layoutGroup.nosuch"));

    QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
    // Onto a group: first in it.
    m_manager->relocateElements("layout.d", "layoutGroup.s");
    EXPECT_EQ((QStringList{"layout.d", "layout.b", "layout.c"}), children("layoutGroup.s"));
    ASSERT_EQ(1, changes.size());
    EXPECT_EQ((QVariantList{"layout.d", 6}), changes[0]);
    // Onto a layout: right after it.
    m_manager->relocateElements("layout.a", "layout.b");
    EXPECT_EQ((QStringList{"layout.d", "layout.b", "layout.a", "layout.c"}), children("layoutGroup.s"));
    // A group onto its own child, onto itself, a missing element: nothing.
    changes.clear();
    m_manager->relocateElements("layoutGroup.g", "layout.c");
    m_manager->relocateElements("layoutGroup.g", "layoutGroup.s");
    m_manager->relocateElements("layout.c", "layout.c");
    m_manager->relocateElements("layout.nosuch", "layoutGroup.g");
    EXPECT_EQ(0, changes.size());
    EXPECT_EQ(QStringList{"layoutGroup.g"}, children("layoutGroup.root"));
    // An unknown target is the root.
    m_manager->relocateElements("layout.c", "layout.nosuch");
    EXPECT_EQ((QStringList{"layout.c", "layoutGroup.g"}), children("layoutGroup.root"));
    EXPECT_TRUE(diskText("layoutManager").contains("layout.c"));

    // Moving keeps the layout's settings.
    EXPECT_EQ(9, m_manager->layout("layout.c")->areaCount());
}

TEST_F(GridLayoutManager, TextAndTimeChangesAreWrittenOnlyTextSignalled)
{
    buildTree();
    QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
    m_manager->setElementText("layout.a", "Entrance");
    m_manager->setElementText("layout.a", "Entrance");
    m_manager->setElementText("layout.nosuch", "X");
    ASSERT_EQ(1, changes.size());
    EXPECT_EQ((QVariantList{"layout.a", 4}), changes[0]);
    EXPECT_EQ(QString("Entrance"), m_manager->elementText("layout.a"));
    EXPECT_EQ(QString(), m_manager->elementText("layout.nosuch"));

    m_manager->setElementTime("layout.b", 77);
    EXPECT_EQ(1, changes.size());
    EXPECT_EQ(77, m_manager->elementTime("layout.b"));
    EXPECT_TRUE(diskText("layoutManager").contains("77"));

    m_manager->changeIcon("layout.a", QIcon());
    m_manager->changeIcon("layout.a", QString());
    ASSERT_EQ(3, changes.size());
    EXPECT_EQ((QVariantList{"layout.a", 5}), changes[2]);
}

TEST_F(GridLayoutManager, ReconnectBringsBackTreeAndLayouts)
{
    buildTree();
    m_manager->setElementTime("layout.c", 33);
    QGridLayoutSettings* c = m_manager->layout("layout.c");
    c->setView(4, "video.live.0.ovra.001.2");
    c->setStream(4, 1);
    c->setContext(4, {{"window", "w3"}});
    const QString before = m_manager->layouts().ownerDocument().toString(1);

    QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
    reconnect();
    ASSERT_GE(changes.size(), 1);
    EXPECT_EQ((QVariantList{QString(), 0}), changes.last());
    EXPECT_EQ(before, m_manager->layouts().ownerDocument().toString(1));
    EXPECT_EQ(QString("C"), m_manager->elementText("layout.c"));
    EXPECT_EQ(33, m_manager->elementTime("layout.c"));
    QGridLayoutSettings* again = m_manager->layout("layout.c");
    EXPECT_EQ(9, again->areaCount());
    EXPECT_EQ(QString("video.live.0.ovra.001.2"), again->view(4));
    EXPECT_EQ(1, again->stream(4));
    EXPECT_EQ(QVariant("w3"), again->context(4).value("window"));
    EXPECT_EQ(4, m_manager->layout("layout.a")->areaCount());
}

TEST_F(GridLayoutManager, DeletingAGroupDisablesItsLayoutsAndTheirStoredSettingsGo)
{
    buildTree();
    m_manager->onSaveSettings();
    for (const char* group : {"layout_b", "layout_c", "layout_d"})
        ASSERT_TRUE(diskText(group).contains("gridDataSize")) << group;

    QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
    m_manager->deleteElement("layoutGroup.s");
    ASSERT_EQ(1, changes.size());
    EXPECT_EQ((QVariantList{"layoutGroup.s", 3}), changes[0]);
    EXPECT_FALSE(m_manager->layout("layout.b")->enabled());
    EXPECT_FALSE(m_manager->layout("layout.c")->enabled());
    EXPECT_TRUE(m_manager->layout("layout.a")->enabled());
    EXPECT_EQ((Pairs{{"layout.a", 10}, {"layout.d", 40}}), m_manager->groupLayouts("layoutGroup.g"));

    m_manager->deleteElement("layout.d");
    m_manager->onSaveSettings();
    for (const char* group : {"layout_b", "layout_c", "layout_d"})
        EXPECT_FALSE(diskText(group).contains("gridDataSize")) << group;
    EXPECT_TRUE(diskText("layout_a").contains("gridDataSize"));
    EXPECT_FALSE(diskText("layoutManager").contains("layout.b"));

    reconnect();
    EXPECT_EQ((Pairs{{"layout.a", 10}}), m_manager->groupLayouts("layoutGroup.root"));
}

TEST_F(GridLayoutManager, RootGroupIsNeverDeleted)
{
    buildTree();
    QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
    m_kov.testLog.clear();
    m_manager->deleteElement("layoutGroup.root");
    EXPECT_EQ(0, changes.size());
    EXPECT_EQ(QStringList{"layoutGroup.g"}, children("layoutGroup.root"));
    EXPECT_TRUE(m_manager->layout("layout.a")->enabled());
    EXPECT_EQ(1, m_kov.testLog.lines().size());
    reconnect();
    EXPECT_EQ(4, m_manager->groupLayouts("layoutGroup.root").size());
}

TEST_F(GridLayoutManager, UnreadableStoredTreeShowsAnEmptyRootAndIsKeptUntilTheNextChange)
{
    for (const char* stored : {"<item object=\"layoutGroup.root\"", "no markup at all", "<?xml version=\"1.0\"?>"}) {
        SCOPED_TRACE(stored);
        {
            std::unique_ptr<GlobalSettingsInterface> handle(m_settings->globalSettings("layoutManager"));
            handle->validate();
            ASSERT_TRUE(handle->lock());
            handle->setValue("xml", QString::fromUtf8(stored));
            handle->unlock();
        }
        m_kov.testLog.clear();
        QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
        m_manager->onLoadSettings();
        EXPECT_EQ(1, changes.size());
        EXPECT_EQ(1, m_kov.testLog.lines().size());
        EXPECT_EQ(QString("layoutGroup.root"), m_manager->layouts().attribute("object"));
        EXPECT_TRUE(m_manager->layouts().firstChildElement().isNull());
        EXPECT_TRUE(diskText("layoutManager").contains(QString::fromUtf8(stored).left(5))) << "stored text kept";
        // A real change writes the tree again.
        EXPECT_EQ(QString("layoutGroup.n"), m_manager->addGroup("n", "New", ""));
        EXPECT_TRUE(diskText("layoutManager").contains("layoutGroup.n"));
    }
}

TEST_F(GridLayoutManager, ReloadWhileDisconnectedGivesAnEmptyTreeWithoutSignal)
{
    buildTree();
    disconnect();
    QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
    m_manager->onLoadSettings();
    EXPECT_EQ(0, changes.size());
    EXPECT_TRUE(m_manager->layouts().firstChildElement().isNull());
    // Nothing is changed or written while disconnected.
    EXPECT_EQ(QString(), m_manager->addGroup("x", "X", ""));
    EXPECT_FALSE(diskText("layoutManager").contains("layoutGroup.x"));
}

TEST_F(GridLayoutManager, AStoredTreeOfManyLayoutsLoadsWholeWithOneSignalAndKeepsEveryLayoutThroughASave)
{
    const int count = 2500;
    const auto layoutItem = [](int i) {
        return QString("<item object=\"layout.l%1\" text=\"L%1\" type=\"layout.grid2x2c4\" icon=\"layout.l%1\" "
                       "time=\"5\"/>")
            .arg(i);
    };
    // Ten in a nested group, most in group A, the last ones at the root and
    // in a last group.
    QString xml = "<item object=\"layoutGroup.root\" text=\"Layouts\" icon=\"folder\">"
                  "<item object=\"layoutGroup.a\" text=\"A\" icon=\"folder\">"
                  "<item object=\"layoutGroup.deep\" text=\"Deep\" icon=\"folder\">";
    for (int i = 0; i < 10; ++i)
        xml += layoutItem(i);
    xml += "</item>";
    for (int i = 10; i < count - 4; ++i)
        xml += layoutItem(i);
    xml += "</item>";
    for (int i = count - 4; i < count - 1; ++i)
        xml += layoutItem(i);
    xml += "<item object=\"layoutGroup.z\" text=\"Z\" icon=\"folder\">" + layoutItem(count - 1) + "</item></item>";
    ASSERT_NO_FATAL_FAILURE(storeTree(xml));
    m_kov.testLog.clear();
    QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
    m_manager->onLoadSettings();

    // Every listener reads the whole tree again on each signal: one per
    // layout would cost the square of the tree.
    ASSERT_EQ(1, changes.size());
    EXPECT_EQ((QVariantList{QString(), 0}), changes.first());
    EXPECT_TRUE(m_kov.testLog.lines().isEmpty());
    const QStringList loaded = layoutManagerTestObjects(m_manager->layouts());
    ASSERT_EQ(count + 3, loaded.size());
    for (int i : {0, 9, 10, 2000, count - 1})
        EXPECT_TRUE(m_manager->isRegistered(QString("layout.l%1").arg(i))) << i;

    // One edit writes the tree: every layout is still in it, in order.
    m_manager->setElementText("layout.l2100", "Renamed");
    reconnect();
    EXPECT_EQ(loaded, layoutManagerTestObjects(m_manager->layouts()));
    EXPECT_EQ(QString("Renamed"), m_manager->elementText("layout.l2100"));
    EXPECT_EQ(QString("L%1").arg(count - 1), m_manager->elementText(QString("layout.l%1").arg(count - 1)));
}

// A tree nested deeper than the reader takes is refused like an unreadable
// one; at the bound it loads, and its walks (load, list, find, save) cost no
// deep stack.
TEST_F(GridLayoutManager, AStoredTreeNestedTooDeepIsRefusedAndKeptAsStored)
{
    const int bound = QXmlDocumentReader::MaxDepth;
    const struct
    {
        int depth;
        bool taken;
    } cases[] = {{bound, true}, {bound + 1, false}, {20000, false}, {100000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        // The root, then groups, the innermost holding one layout.
        QString xml = "<item object=\"layoutGroup.root\" text=\"Layouts\" icon=\"folder\">";
        for (int level = 2; level < c.depth; ++level)
            xml += QString("<item object=\"layoutGroup.g%1\" text=\"G\" icon=\"folder\">").arg(level);
        xml += "<item object=\"layout.inner\" text=\"Inner\" type=\"layout.grid2x2c4\" icon=\"layout.inner\" "
               "time=\"3\"/>";
        for (int level = 1; level < c.depth; ++level)
            xml += "</item>";
        ASSERT_NO_FATAL_FAILURE(storeTree(xml));
        m_kov.testLog.clear();
        QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
        m_manager->onLoadSettings();
        EXPECT_EQ(1, changes.size());
        EXPECT_EQ(c.taken, m_manager->isRegistered("layout.inner"));
        if (c.taken) {
            EXPECT_TRUE(m_kov.testLog.lines().isEmpty());
            EXPECT_EQ((Pairs{{"layout.inner", 3}}), m_manager->groupLayouts("layoutGroup.root"));
            // The tree takes a group at the bound, but nothing below it.
            const QString innermost = QString("layoutGroup.g%1").arg(bound - 1);
            EXPECT_EQ(QString("layoutGroup.y"), m_manager->addGroup("y", "Y", innermost));
            EXPECT_TRUE(m_manager->addLayout("z", "layout.grid2x2c4", "Z", 1, "layoutGroup.y").isEmpty());
            EXPECT_TRUE(m_manager->addGroup("z", "Z", "layoutGroup.y").isEmpty());
            reconnect();
            EXPECT_TRUE(m_manager->isRegistered("layoutGroup.y"));
            EXPECT_TRUE(m_manager->isRegistered("layout.inner"));
        } else {
            ASSERT_EQ(1, m_kov.testLog.lines().size());
            const QString line = m_kov.testLog.lines().at(0).message;
            EXPECT_TRUE(line.contains("layoutManager") && line.contains("xml")) << qPrintable(line);
            EXPECT_TRUE(line.contains(QString::number(bound))) << qPrintable(line);
            EXPECT_TRUE(m_manager->layouts().firstChildElement().isNull());
            // A mere connect leaves the stored text as it was.
            EXPECT_TRUE(diskText("layoutManager").contains("layout.inner"));
        }
    }
}

TEST_F(GridLayoutManager, AMoveThatWouldNestTooDeepIsRefused)
{
    // Stored and loaded once: built by the manager's own calls, the tree
    // would be written to disk once for each of its levels.
    const auto layoutItem = [](const char* uuid, const char* text) {
        return QString("<item object=\"layout.%1\" text=\"%2\" type=\"layout.grid2x2c4\" icon=\"layout.%1\" "
                       "time=\"1\"/>")
            .arg(uuid, text);
    };
    QString xml = "<item object=\"layoutGroup.root\" text=\"Layouts\" icon=\"folder\">";
    for (int level = 2; level <= QXmlDocumentReader::MaxDepth - 1; ++level)
        xml += QString("<item object=\"layoutGroup.g%1\" text=\"G\" icon=\"folder\">").arg(level);
    xml += layoutItem("a", "A");
    for (int level = 2; level <= QXmlDocumentReader::MaxDepth - 1; ++level)
        xml += "</item>";
    xml += "<item object=\"layoutGroup.s\" text=\"S\" icon=\"folder\">" + layoutItem("b", "B") + "</item></item>";
    ASSERT_NO_FATAL_FAILURE(storeTree(xml));
    m_manager->onLoadSettings();
    const QString parent = QString("layoutGroup.g%1").arg(QXmlDocumentReader::MaxDepth - 1);
    ASSERT_EQ(QStringList{"layout.a"}, children(parent));
    ASSERT_EQ(QStringList{"layout.b"}, children("layoutGroup.s"));
    // The layout fits next to the deepest one, its group does not.
    m_manager->relocateElements("layoutGroup.s", "layout.a");
    EXPECT_EQ(QStringList{"layout.a"}, children(parent));
    m_manager->relocateElements("layout.b", "layout.a");
    EXPECT_EQ((QStringList{"layout.a", "layout.b"}), children(parent));
}

// Names as the operator types or pastes them: each is added as a group, as a
// layout in it and as the new name of a third element, and comes back whole
// after a reconnect, stored as QDom writes it (other clients read the tree
// with QDom). The two characters the reader takes for the end of its input
// are refused where they enter, and the tree stays readable.
TEST_F(GridLayoutManager, NamesComeBackAfterAReconnectOrAreRefusedWhereTheyEnter)
{
    struct Row
    {
        QString name;
        bool taken;
    };
    QList<Row> rows;
    for (ushort u = 0x01; u <= 0x1F; ++u)
        rows.append({QString("Door") + QChar{u} + "1", true});
    for (const char* name : {"&", "<", "]]>", "a\tb", "a\nb", "a\r\nb"})
        rows.append({QString::fromLatin1(name), true});
    rows.append({QString("Door") + QChar(0xFFFE) + "1", false});
    rows.append({QString("Door") + QChar(0xFFFF) + "1", false});

    for (int i = 0; i < rows.size(); ++i) {
        const Row& row = rows.at(i);
        SCOPED_TRACE(i);
        ASSERT_EQ(QString("layout.r%1").arg(i), m_manager->addLayout(QString("r%1").arg(i), "layout.grid2x2c4", "R", 5, ""));
        m_kov.testLog.clear();
        const QString group = m_manager->addGroup(QString("g%1").arg(i), row.name, "");
        const QString layout =
            m_manager->addLayout(QString("l%1").arg(i), "layout.grid2x2c4", row.name, 5, row.taken ? group : "");
        m_manager->setElementText(QString("layout.r%1").arg(i), row.name);
        if (row.taken) {
            EXPECT_EQ(QString("layoutGroup.g%1").arg(i), group);
            EXPECT_EQ(QString("layout.l%1").arg(i), layout);
            EXPECT_TRUE(m_kov.testLog.lines().isEmpty());
        } else {
            EXPECT_TRUE(group.isEmpty());
            EXPECT_TRUE(layout.isEmpty());
            EXPECT_EQ(QString("R"), m_manager->elementText(QString("layout.r%1").arg(i)));
            const QString character = row.name.contains(QChar(0xFFFE)) ? "U+FFFE" : "U+FFFF";
            EXPECT_EQ(1, m_kov.testLog.count(character + " cannot be stored in the layout tree; the group was not added"));
            EXPECT_EQ(1, m_kov.testLog.count(character + " cannot be stored in the layout tree; the layout was not added"));
            EXPECT_EQ(1, m_kov.testLog.count(character + " cannot be stored in the layout tree; the element was not renamed"));
        }
    }

    reconnect();
    for (int i = 0; i < rows.size(); ++i) {
        const Row& row = rows.at(i);
        SCOPED_TRACE(i);
        const QString stored = row.taken ? row.name : QString("R");
        EXPECT_TRUE(m_manager->elementText(QString("layout.r%1").arg(i)) == stored);
        EXPECT_EQ(row.taken, m_manager->isRegistered(QString("layoutGroup.g%1").arg(i)));
        if (row.taken) {
            EXPECT_TRUE(m_manager->elementText(QString("layoutGroup.g%1").arg(i)) == row.name);
            EXPECT_TRUE(m_manager->elementText(QString("layout.l%1").arg(i)) == row.name);
            EXPECT_EQ((Pairs{{QString("layout.l%1").arg(i), 5}}), m_manager->groupLayouts(QString("layoutGroup.g%1").arg(i)));
        }
    }
    // No new escaping: a control character lies in the stored text as QDom
    // wrote it.
    const QString stored = QSettings(serverFile("layoutManager"), QSettings::IniFormat).value("layoutManager/xml").toString();
    EXPECT_TRUE(stored.contains(QString("Door") + QChar(0x1B) + "1"));
}

// The profile folder's hidden copies of an unreadable tree file.
static QStringList layoutManagerTestCopies(const QString& folder)
{
    return QDir(folder).entryList({".layoutManager.ini.unreadable-*"}, QDir::Files | QDir::Hidden, QDir::Name);
}

// The hidden copies of the tree file, as they lie on disk.
static QList<QByteArray> layoutManagerTestCopyBytes(const QString& folder)
{
    QList<QByteArray> result;
    for (const QString& name : layoutManagerTestCopies(folder)) {
        QFile copy(folder + "/" + name);
        result.append(copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray());
    }
    return result;
}

// A stored tree this reader refuses (here one that declares entities, as a
// hand-edited file might) is kept as stored by a connect. Before the first
// change is written over it, the file as it lies on disk is copied to a
// hidden file beside it, which the settings-file synchronisation neither
// uploads nor deletes, and the log names the copy; later changes copy
// nothing more. A tree refused again later gets a copy of its own.
TEST_F(GridLayoutManager, AnUnreadableStoredTreeIsCopiedAsItLiesOnDiskBeforeItIsWrittenOver)
{
    const QString folder = path() + "/" + Profile;
    const QString declaring = "<!DOCTYPE item [<!ENTITY lobby \"Lobby\">]>\n"
                              "<item object=\"layoutGroup.root\" text=\"Layouts\" icon=\"folder\">\n"
                              " <item object=\"layout.lobby\" text=\"&lobby;\" type=\"layout.grid2x2c4\"/>\n"
                              "</item>\n";
    QList<QByteArray> kept;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(storeTree(declaring + QString(round, QLatin1Char(' '))));
        QFile file(serverFile("layoutManager"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        kept.append(file.readAll());
        file.close();

        m_kov.testLog.clear();
        m_manager->onLoadSettings();
        ASSERT_EQ(1, m_kov.testLog.lines().size());
        EXPECT_TRUE(m_kov.testLog.lines().at(0).message.contains("cannot be read (a document type with declarations"))
            << qPrintable(m_kov.testLog.lines().at(0).message);
        EXPECT_FALSE(m_manager->isRegistered("layout.lobby"));
        EXPECT_EQ(round, layoutManagerTestCopies(folder).size()) << "a connect copies nothing";

        m_kov.testLog.clear();
        ASSERT_EQ(QString("layoutGroup.n%1").arg(round), m_manager->addGroup(QString("n%1").arg(round), "New", ""));
        const QStringList copies = layoutManagerTestCopies(folder);
        ASSERT_EQ(round + 1, copies.size());
        // Byte for byte, named after their contents.
        const QList<QByteArray> copied = layoutManagerTestCopyBytes(folder);
        for (int k = 0; k <= round; ++k)
            EXPECT_TRUE(copied.contains(kept.at(k))) << k;
        const QString newest = folder + "/" + copies.at(copied.indexOf(kept.at(round)));
        EXPECT_EQ(1, m_kov.testLog.count(QDir::toNativeSeparators(newest))) << qPrintable(m_kov.testLog.messages().join('\n'));
        EXPECT_TRUE(diskText("layoutManager").contains(QString("layoutGroup.n%1").arg(round)));

        // The next change copies nothing more.
        m_manager->setElementText(QString("layoutGroup.n%1").arg(round), "Renamed");
        EXPECT_EQ(round + 1, layoutManagerTestCopies(folder).size());
        EXPECT_TRUE(diskText("layoutManager").contains("Renamed"));
    }
    // Never among the profile's synchronised files.
    const QSettingsFileList synchronised(QDir(folder), QDir(path() + "/core"));
    for (const QSettingsFileList::Entry& entry : synchronised.entries())
        EXPECT_FALSE(entry.fileName.contains("unreadable")) << qPrintable(entry.fileName);
    EXPECT_NE(nullptr, synchronised.find("layoutManager"));
}

// Every refused call answers apart from success (an empty id, false), writes
// one log line with why and what was not done, and changes and stores
// nothing, signalling at most the stored tree shown again; what is taken
// answers so and logs nothing.
TEST_F(GridLayoutManager, EveryRefusalAnswersApartFromSuccessWithOneLogLine)
{
    buildTree();
    const QString stored = diskText("layoutManager");
    const QString fffe(QChar(0xFFFE));
    const QString ffff(QChar(0xFFFF));
    const QString grid = "layout.grid2x2c4";
    const auto renamed = [this](const QString& element, const QString& text) {
        return QString(m_manager->setElementText(element, text) ? "true" : "false");
    };
    const struct
    {
        const char* call;
        std::function<QString()> run;
        QString logged;
    } rows[] = {
        {"group in a layout", [&] { return m_manager->addGroup("x", "X", "layout.a"); },
         "'layout.a' is no group of the layout tree; the group was not added."},
        {"group in nothing", [&] { return m_manager->addGroup("x", "X", "layoutGroup.zz"); },
         "'layoutGroup.zz' is no group of the layout tree; the group was not added."},
        {"group without id", [&] { return m_manager->addGroup("", "X", ""); },
         "An empty group id cannot be stored in the layout tree; the group was not added."},
        {"group without name", [&] { return m_manager->addGroup("x", "", ""); },
         "An empty name cannot be stored in the layout tree; the group was not added."},
        {"group id", [&] { return m_manager->addGroup("x" + ffff, "X", ""); },
         "A group id holding the character U+FFFF cannot be stored in the layout tree; the group was not added."},
        {"layout in a layout", [&] { return m_manager->addLayout("x", grid, "X", 5, "layout.a"); },
         "'layout.a' is no group of the layout tree; the layout was not added."},
        {"layout without id", [&] { return m_manager->addLayout("", grid, "X", 5, ""); },
         "An empty layout id cannot be stored in the layout tree; the layout was not added."},
        {"layout without name", [&] { return m_manager->addLayout("x", grid, "", 5, ""); },
         "An empty name cannot be stored in the layout tree; the layout was not added."},
        {"layout type", [&] { return m_manager->addLayout("x", grid + fffe, "X", 5, ""); },
         "A grid type holding the character U+FFFE cannot be stored in the layout tree; the layout was not added."},
        {"layout twice", [&] { return m_manager->addLayout("a", grid, "X", 5, ""); },
         "The layout 'layout.a' exists already; the layout was not added."},
        {"rename nothing", [&] { return renamed("layout.nosuch", "X"); },
         "'layout.nosuch' is not in the layout tree; the element was not renamed."},
        {"rename to nothing", [&] { return renamed("layout.a", ""); },
         "An empty name cannot be stored in the layout tree; the element was not renamed."},
        {"rename", [&] { return renamed("layout.a", "A" + ffff); },
         "A name holding the character U+FFFF cannot be stored in the layout tree; the element was not renamed."},
        {"layout while another handle writes the tree",
         [&] {
             std::unique_ptr<GlobalSettingsInterface> other(m_settings->globalSettings("layoutManager"));
             other->validate();
             EXPECT_TRUE(other->lock());
             const QString answer = m_manager->addLayout("x", grid, "X", 5, "");
             other->unlock();
             return answer;
         },
         "The layout tree is being written by another holder of its settings, so the changed tree was not stored; "
         "the layout was not added; the stored tree is shown again."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        expectRefusal(row.run, row.logged);
        EXPECT_TRUE(diskText("layoutManager") == stored);
    }
    EXPECT_EQ(QString("A"), m_manager->elementText("layout.a"));
    EXPECT_FALSE(m_manager->isRegistered("layout.x"));

    m_kov.testLog.clear();
    EXPECT_EQ(QString("true"), renamed("layout.a", "A")) << "the text it has";
    EXPECT_EQ(QString("true"), renamed("layout.a", "Entrance"));
    EXPECT_EQ(QString("Entrance"), m_manager->elementText("layout.a"));
    EXPECT_TRUE(m_kov.testLog.lines().isEmpty());
}

// A value that would not read back, given to the control's own calls (a
// group id, a layout type) or read from a stored tree through a character
// reference (a name, a type), costs no layout through a restart, an edit
// and another restart: refused where it enters, mended where it is read.
TEST_F(GridLayoutManager, AValueThatWouldNotReadBackLosesNoLayoutThroughARestartAndAnEdit)
{
    const QString fffe(QChar(0xFFFE));
    const QString ffff(QChar(0xFFFF));
    const QString mended = QString("A") + QChar(QChar::ReplacementCharacter) + "B";
    const QStringList all = {"layoutGroup.g", "layout.a", "layoutGroup.s", "layout.b",
                             "layout.c",      "layout.d", "layoutGroup.e"};
    buildTree();
    disconnect();
    const QByteArray built = diskBytes("layoutManager");
    ASSERT_NO_FATAL_FAILURE(connect());
    struct Row
    {
        QString what;
        std::function<QString()> call; // a call to refuse
        QString from, to;               // else: the stored tree's text edited so
        QString character;
    };
    const QList<Row> rows = {
        {"group id U+FFFE", [this, fffe] { return m_manager->addGroup("x" + fffe, "X", ""); }, {}, {}, "U+FFFE"},
        {"group id U+FFFF", [this, ffff] { return m_manager->addGroup("x" + ffff, "X", "layoutGroup.g"); }, {}, {},
         "U+FFFF"},
        {"layout type U+FFFE",
         [this, fffe] { return m_manager->addLayout("x", "layout.grid2x2c4" + fffe, "X", 5, ""); }, {}, {},
         "U+FFFE"},
        {"layout type U+FFFF",
         [this, ffff] { return m_manager->addLayout("x", "layout.grid2x2c4" + ffff, "X", 5, "layoutGroup.s"); }, {},
         {}, "U+FFFF"},
        {"stored name &#xffff;", {}, "text=\"A\"", "text=\"A&#xffff;B\"", "U+FFFF"},
        {"stored name &#65534;", {}, "text=\"A\"", "text=\"A&#65534;B\"", "U+FFFE"},
        {"stored name &#65535;", {}, "text=\"A\"", "text=\"A&#65535;B\"", "U+FFFF"},
        {"stored type &#xfffe;", {}, "type=\"layout.grid3x3c9\"", "type=\"layout.grid3x3c9&#xfffe;\"", "U+FFFE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qPrintable(row.what));
        ASSERT_NO_FATAL_FAILURE(receive("layoutManager", built));
        ASSERT_EQ(all.mid(0, 6), objects());
        m_kov.testLog.clear();
        if (row.call) {
            EXPECT_EQ(QString(), row.call());
            EXPECT_EQ(1, m_kov.testLog.count(row.character + " cannot be stored in the layout tree"));
            ASSERT_NO_FATAL_FAILURE(restart());
        } else {
            QString text = m_manager->layouts().ownerDocument().toString(1);
            ASSERT_EQ(1, text.count(row.from));
            ASSERT_NO_FATAL_FAILURE(storeTree(text.replace(row.from, row.to)));
            ASSERT_NO_FATAL_FAILURE(restart());
            const QString logged = m_kov.testLog.messages().join('\n');
            EXPECT_TRUE(logged.contains("the first " + row.character + "; each was replaced by U+FFFD"))
                << qPrintable(logged);
            if (row.from.startsWith("text"))
                EXPECT_TRUE(m_manager->elementText("layout.a") == mended);
        }
        EXPECT_EQ(all.mid(0, 6), objects());
        ASSERT_EQ(QString("layoutGroup.e"), m_manager->addGroup("e", "E", ""));
        m_kov.testLog.clear();
        ASSERT_NO_FATAL_FAILURE(restart());
        EXPECT_TRUE(m_kov.testLog.lines().isEmpty()) << qPrintable(m_kov.testLog.messages().join('\n'));
        EXPECT_EQ(all, objects());
        if (!row.call && row.from.startsWith("text"))
            EXPECT_TRUE(m_manager->elementText("layout.a") == mended);
    }
}

// A value that reaches the tree past the calls that check theirs (here set
// on an element of the tree that layouts() hands out) and would not read
// back is never stored: whatever change would store it is refused with a
// log line, the stored tree is shown again, and the next start has every
// layout with its cells.
TEST_F(GridLayoutManager, ATreeThatWouldNotReadBackIsNeverStored)
{
    buildTree();
    m_manager->onSaveSettings();
    const QString stored = diskText("layoutManager");
    const QStringList all = objects();
    const struct
    {
        const char* change;
        std::function<QString()> run; // the answer, where the call has one
    } rows[] = {
        {"add group", [this] { return m_manager->addGroup("e", "E", ""); }},
        {"add layout", [this] { return m_manager->addLayout("e", "layout.grid2x2c4", "E", 5, ""); }},
        {"rename", [this] { return QString(m_manager->setElementText("layout.b", "B2") ? "true" : "false"); }},
        {"move",
         [this] {
             m_manager->relocateElements("layout.d", "layoutGroup.s");
             return QString();
         }},
        {"delete",
         [this] {
             m_manager->deleteElement("layout.d");
             return QString();
         }},
        {"time",
         [this] {
             m_manager->setElementTime("layout.b", 9);
             return QString();
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.change);
        find("layout.a").setAttribute("text", QString("A") + QChar(0xFFFF));
        m_kov.testLog.clear();
        QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
        const QString answer = row.run();
        EXPECT_TRUE(answer.isEmpty() || answer == "false") << qPrintable(answer);
        EXPECT_EQ(1, m_kov.testLog.count("The changed layout tree would not read back"))
            << qPrintable(m_kov.testLog.messages().join('\n'));
        EXPECT_TRUE(diskText("layoutManager") == stored);
        ASSERT_FALSE(changes.isEmpty());
        EXPECT_EQ((QVariantList{QString(), 0}), changes.last());
        EXPECT_EQ(QString("A"), m_manager->elementText("layout.a"));
        EXPECT_EQ(all, objects());
        EXPECT_TRUE(m_manager->layout("layout.d")->enabled());
    }
    m_kov.testLog.clear();
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_TRUE(m_kov.testLog.lines().isEmpty());
    EXPECT_EQ(all, objects());
    EXPECT_EQ(20, m_manager->elementTime("layout.b"));
    EXPECT_TRUE(diskText("layout_d").contains("gridDataSize"));
}

// A tree file without a tree value that reads (re-encoded, its section
// renamed, other bytes) is no tree this program wrote: a connect logs it and
// keeps it as it is, and the first change copies it aside before it stores
// over it, like a tree that cannot be read. A profile without the file
// starts empty without either.
TEST_F(GridLayoutManager, ATreeFileWithoutAReadableTreeIsLoggedAndCopiedBeforeItIsWrittenOver)
{
    const QString folder = path() + "/" + Profile;
    EXPECT_TRUE(m_kov.testLog.lines().isEmpty());
    buildTree();
    EXPECT_TRUE(layoutManagerTestCopies(folder).isEmpty());
    disconnect();
    const QByteArray written = diskBytes("layoutManager");
    ASSERT_TRUE(written.contains("[layoutManager]"));
    QByteArray other(4096, 0);
    QRandomGenerator random(75);
    for (char& byte : other)
        byte = char(random.bounded(256));
    const struct
    {
        const char* form;
        QByteArray bytes;
    } rows[] = {
        {"UTF-16", QTextCodec::codecForName("UTF-16")->fromUnicode(QString::fromUtf8(written))},
        {"section renamed", QByteArray(written).replace("[layoutManager]", "[layouts]")},
        {"other bytes", other},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].form);
        m_kov.testLog.clear();
        ASSERT_NO_FATAL_FAILURE(receive("layoutManager", rows[i].bytes));
        const QString logged = m_kov.testLog.messages().join('\n');
        EXPECT_TRUE(logged == "The stored layout tree (layoutManager.ini, key xml) cannot be read (the file holds no "
                              "text for the key); an empty tree is shown.")
            << qPrintable(logged);
        EXPECT_TRUE(objects().isEmpty());
        const QByteArray received = diskBytes("layoutManager");
        EXPECT_EQ(i, layoutManagerTestCopies(folder).size()) << "a connect copies nothing";

        m_kov.testLog.clear();
        ASSERT_EQ(QString("layoutGroup.n"), m_manager->addGroup("n", "N", ""));
        const QList<QByteArray> copies = layoutManagerTestCopyBytes(folder);
        EXPECT_EQ(i + 1, copies.size());
        EXPECT_TRUE(copies.contains(received)) << "byte for byte";
        EXPECT_EQ(1, m_kov.testLog.count("was copied to")) << qPrintable(m_kov.testLog.messages().join('\n'));
        EXPECT_TRUE(diskText("layoutManager").contains("layoutGroup.n"));
    }
}

// A server sends the same damaged tree again at every connect (an operator
// who is no administrator never uploads his own): it is kept once.
TEST_F(GridLayoutManager, TheSameUnreadableTreeReceivedAtEveryConnectIsCopiedOnce)
{
    const QString folder = path() + "/" + Profile;
    ASSERT_NO_FATAL_FAILURE(storeTree("<item object=\"layoutGroup.root\" text=\"Layouts\" icon=\"folder\">"));
    m_manager->onLoadSettings();
    const QByteArray damaged = diskBytes("layoutManager");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        m_kov.testLog.clear();
        ASSERT_NO_FATAL_FAILURE(receive("layoutManager", damaged));
        EXPECT_EQ(1, m_kov.testLog.count("cannot be read"));
        ASSERT_EQ(QString("layoutGroup.n%1").arg(round), m_manager->addGroup(QString("n%1").arg(round), "N", ""));
        EXPECT_EQ(1, m_kov.testLog.count("was copied to"));
        const QList<QByteArray> copies = layoutManagerTestCopyBytes(folder);
        EXPECT_EQ(1, copies.size());
        EXPECT_TRUE(copies.value(0) == damaged);
    }
}

// Two windows on one profile are two processes of the program, each with the
// tree it loaded at its connect. The other window (this test run again as a
// child, told the settings folder) renames a layout, adds a group and
// deletes a layout; this window, still holding the tree it loaded before,
// then renames another layout and adds a group into the other window's new
// group. Each change is applied to the tree as stored: both windows' changes
// stay, this window shows them, and nothing is logged.
TEST_F(GridLayoutManager, TwoWindowsOnOneProfileKeepEachOthersChanges)
{
    const char* const otherWindow = "KOV_LAYOUT_TEST_OTHER_WINDOW";
    const QString folder = qEnvironmentVariable(otherWindow);
    if (!folder.isEmpty()) {
        TestKov kov;
        QSettingsManager settings;
        settings.setSettingsPath(folder);
        ASSERT_TRUE(settings.connectServer(QString::fromLatin1(Profile)));
        kov.parts.settingsManager = &settings;
        kov.parts.settings = &settings;
        QGridLayoutManager manager(&kov, nullptr);
        kov.parts.layouts = &manager;
        manager.initialize();
        ASSERT_TRUE(manager.isRegistered("layout.d"));
        EXPECT_TRUE(manager.setElementText("layout.a", "Renamed there"));
        EXPECT_EQ(QString("layoutGroup.there"), manager.addGroup("there", "There", "layoutGroup.s"));
        manager.deleteElement("layout.d");
        EXPECT_TRUE(kov.testLog.lines().isEmpty()) << qPrintable(kov.testLog.messages().join('\n'));
        manager.onSaveSettings();
        settings.disconnectServer();
        return;
    }

    buildTree();
    const QStringList loaded = objects();
    const ::testing::TestInfo* const test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(otherWindow, path());
    other.setProcessEnvironment(environment);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(other.waitForFinished(60000)) << qPrintable(other.errorString());
    const QString output = QString::fromLocal8Bit(other.readAll());
    ASSERT_EQ(QProcess::NormalExit, other.exitStatus()) << qPrintable(output);
    ASSERT_EQ(0, other.exitCode()) << qPrintable(output);
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << qPrintable(output);
    ASSERT_EQ(loaded, objects()) << "this window still holds the tree it loaded";

    m_kov.testLog.clear();
    QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
    EXPECT_TRUE(m_manager->setElementText("layout.b", "Renamed here"));
    EXPECT_EQ(QString("layoutGroup.here"), m_manager->addGroup("here", "Here", "layoutGroup.there"));
    EXPECT_TRUE(m_kov.testLog.lines().isEmpty()) << qPrintable(m_kov.testLog.messages().join('\n'));
    // The view was told to show the tree as stored before the first change.
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ((QVariantList{QString(), 0}), changes.first());

    const QStringList both = {"layoutGroup.g", "layout.a",         "layoutGroup.s",   "layout.b",
                              "layout.c",      "layoutGroup.there", "layoutGroup.here"};
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "shown" : "after a restart");
        EXPECT_EQ(both, objects());
        EXPECT_EQ(QString("Renamed there"), m_manager->elementText("layout.a"));
        EXPECT_EQ(QString("Renamed here"), m_manager->elementText("layout.b"));
        EXPECT_FALSE(m_manager->isRegistered("layout.d"));
        if (pass == 0)
            ASSERT_NO_FATAL_FAILURE(restart());
    }
}

// An id that is in the tree already is refused for a new group, the root's
// among them: the group asked for is not made, and the group of that id,
// with its layouts, stays the one every call by id reaches.
TEST_F(GridLayoutManager, AGroupIdInTheTreeAlreadyIsRefused)
{
    buildTree();
    const QString stored = diskText("layoutManager");
    const struct
    {
        const char* uuid;
        const char* parent;
    } rows[] = {{"g", ""}, {"g", "layoutGroup.s"}, {"s", ""}, {"root", ""}, {"root", "layoutGroup.g"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.uuid) + " in " + row.parent);
        EXPECT_EQ(0, expectRefusal([&] { return m_manager->addGroup(row.uuid, "Dup", row.parent); },
                                   QString("The group 'layoutGroup.%1' exists already; the group was not added.")
                                       .arg(row.uuid)));
        EXPECT_TRUE(diskText("layoutManager") == stored);
    }
    m_manager->deleteElement("layoutGroup.s");
    EXPECT_EQ((Pairs{{"layout.a", 10}, {"layout.d", 40}}), m_manager->groupLayouts("layoutGroup.g"));
    m_manager->deleteElement("layoutGroup.g");
    EXPECT_TRUE(objects().isEmpty());
    EXPECT_EQ(QString("Layouts"), m_manager->elementText("layoutGroup.root"));
}

// A stored tree whose ids repeat (edited by hand, or written by a program
// that did not check them) is mended as it is loaded, with one log line:
// each element whose id an element before it has (the root's among them),
// and each layout whose settings are named as an earlier layout's, gets a
// fresh id. No layout is lost, every call by id reaches one element, and the
// next change stores the mended tree, which loads without a word.
TEST_F(GridLayoutManager, AStoredTreeWithRepeatedIdsIsMendedAsItIsLoadedAndLosesNoLayout)
{
    const auto layoutItem = [](const char* id, const char* text, const char* type) {
        return QString("<item object=\"%1\" text=\"%2\" type=\"%3\" icon=\"%1\" time=\"5\"/>").arg(id, text, type);
    };
    ASSERT_NO_FATAL_FAILURE(storeTree(
        "<item object=\"layoutGroup.root\" text=\"Layouts\" icon=\"folder\">"
        "<item object=\"layoutGroup.g1\" text=\"First\" icon=\"folder\">"
        + layoutItem("layout.a", "A", "layout.grid2x2c4") + layoutItem("layout.x_y", "XY", "layout.grid2x2c4")
        + "</item><item object=\"layoutGroup.g1\" text=\"Second\" icon=\"folder\">"
        + layoutItem("layout.a", "A again", "layout.grid3x3c9") + layoutItem("layout.x.y", "X.Y", "layout.grid3x3c9")
        + layoutItem("layout.a-2", "Named like a fresh id", "layout.grid2x2c4")
        + "</item><item object=\"layoutGroup.root\" text=\"Inner root\" icon=\"folder\"/></item>"));
    m_kov.testLog.clear();
    QSignalSpy changes(m_manager.get(), &QGridLayoutManager::layoutChanged);
    m_manager->onLoadSettings();
    ASSERT_EQ(1, changes.size());
    const QString logged = m_kov.testLog.messages().join('\n');
    EXPECT_TRUE(logged.contains("holds 4 element(s) whose id")) << qPrintable(logged);
    EXPECT_EQ(1, m_kov.testLog.lines().size()) << qPrintable(logged);

    const QStringList mended = {"layoutGroup.g1",   "layout.a",   "layout.x_y",         "layoutGroup.g1-2",
                                "layout.a-3",       "layout.x.y-2", "layout.a-2",       "layoutGroup.root-2"};
    EXPECT_EQ(mended, objects());
    EXPECT_EQ(QString("Second"), m_manager->elementText("layoutGroup.g1-2"));
    EXPECT_EQ(QString("A again"), m_manager->elementText("layout.a-3"));
    EXPECT_EQ(QString("Named like a fresh id"), m_manager->elementText("layout.a-2"));
    // A layout with a fresh id has its grid.
    EXPECT_EQ(9, m_manager->layout("layout.a-3")->areaCount());
    EXPECT_EQ(9, m_manager->layout("layout.x.y-2")->areaCount());

    // Each id reaches its own element.
    m_manager->deleteElement("layoutGroup.g1");
    EXPECT_EQ((QStringList{"layoutGroup.g1-2", "layout.a-3", "layout.x.y-2", "layout.a-2", "layoutGroup.root-2"}),
              objects());
    EXPECT_TRUE(m_manager->setElementText("layoutGroup.root-2", "Inner"));
    m_manager->deleteElement("layoutGroup.root-2");
    m_kov.testLog.clear();
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_TRUE(m_kov.testLog.lines().isEmpty()) << qPrintable(m_kov.testLog.messages().join('\n'));
    EXPECT_EQ((QStringList{"layoutGroup.g1-2", "layout.a-3", "layout.x.y-2", "layout.a-2"}), objects());
    EXPECT_EQ(9, m_manager->layout("layout.a-3")->areaCount());
}

// Every change asked for before the connect (or after the disconnect) is
// refused with a log line: nothing could be stored, and the layout or group
// would be gone at the connect while the call had answered success.
TEST_F(GridLayoutManager, EveryChangeBeforeTheConnectIsRefusedWithALogLine)
{
    buildTree();
    const QStringList stored = objects();
    disconnect();
    startManager();
    const QString grid = "layout.grid2x2c4";
    const struct
    {
        const char* call;
        std::function<QString()> run;
        QString notDone;
    } rows[] = {
        {"add group", [&] { return m_manager->addGroup("early", "Early", ""); }, "the group was not added"},
        {"add layout", [&] { return m_manager->addLayout("early", grid, "Early", 5, ""); },
         "the layout was not added"},
        {"rename", [&] { return QString(m_manager->setElementText("layoutGroup.root", "X") ? "true" : "false"); },
         "the element was not renamed"},
        {"time",
         [&] {
             m_manager->setElementTime("layoutGroup.root", 7);
             return QString();
         },
         "the time was not set"},
        {"move",
         [&] {
             m_manager->relocateElements("layoutGroup.root", "layout.a");
             return QString();
         },
         "the element was not moved"},
        {"delete",
         [&] {
             m_manager->deleteElement("layout.a");
             return QString();
         },
         "the element was not deleted"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(0, expectRefusal(row.run, "No server is connected, so the layout tree cannot be stored; " +
                                                row.notDone + "."));
        EXPECT_FALSE(m_manager->isRegistered("layout.early"));
        EXPECT_FALSE(m_manager->isRegistered("layoutGroup.early"));
        EXPECT_EQ(0, m_manager->elementTime("layoutGroup.root"));
    }
    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_EQ(stored, objects());
    EXPECT_EQ(QString("Layouts"), m_manager->elementText("layoutGroup.root"));
}

// A layout keeps its cells in a file named after its id: an id whose file
// name would be too long, or whose settings name is another layout's (the
// dot of an id is written as "_"), is refused, so that no layout's cells are
// never kept or emptied by the deletion of another. The longest id taken
// keeps its cells through a restart.
TEST_F(GridLayoutManager, AnIdWhoseSettingsCannotBeKeptApartIsRefused)
{
    const QString grid = "layout.grid2x2c4";
    const QString longest = QString("l").repeated(QGridLayoutSettings::MaxSettingsNameLength - 7);
    ASSERT_EQ(QString("layout.a_b"), m_manager->addLayout("a_b", grid, "AB", 5, ""));
    ASSERT_EQ("layout." + longest, m_manager->addLayout(longest, grid, "Longest", 5, ""));
    m_manager->layout("layout.a_b")->setView(1, "video.live.0.ovra.001.1");
    m_manager->layout("layout." + longest)->setView(2, "video.live.0.ovra.001.2");
    m_manager->onSaveSettings();
    const QString stored = diskText("layoutManager");
    const struct
    {
        QString uuid;
        QString logged;
    } rows[] = {
        {"a.b", "A layout with the id 'layout.a.b' cannot be stored: its settings name is that of the layout "
                "'layout.a_b'; the layout was not added."},
        {longest + "l", QString("A layout with the id 'layout.%1l' cannot be stored: its settings name is longer "
                                "than %2 characters; the layout was not added.")
                            .arg(longest)
                            .arg(QGridLayoutSettings::MaxSettingsNameLength)},
        {QString("x").repeated(300), QString("A layout with the id 'layout.%1' cannot be stored: its settings name "
                                             "is longer than %2 characters; the layout was not added.")
                                         .arg(QString("x").repeated(300))
                                         .arg(QGridLayoutSettings::MaxSettingsNameLength)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(qPrintable(row.uuid.left(20)));
        EXPECT_EQ(0, expectRefusal([&] { return m_manager->addLayout(row.uuid, grid, "X", 5, ""); }, row.logged));
        EXPECT_FALSE(m_manager->isRegistered("layout." + row.uuid));
        EXPECT_TRUE(diskText("layoutManager") == stored);
    }
    // The refused id would have been deleted at once, emptying the other's
    // cells.
    m_manager->deleteElement("layout.a.b");
    m_manager->onSaveSettings();
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_EQ(QString("video.live.0.ovra.001.1"), m_manager->layout("layout.a_b")->view(1));
    EXPECT_EQ(QString("video.live.0.ovra.001.2"), m_manager->layout("layout." + longest)->view(2));
}

// Characters beyond U+FFFF: a stored reference to one reads as the whole
// character and is stored whole again by the next edit; one past U+10FFFF,
// which names no character, is mended to U+FFFD with a log line, as U+FFFE
// and U+FFFF are; a name with such a character comes back whole.
TEST_F(GridLayoutManager, CharactersBeyondUFFFFInAStoredTreeAreReadWhole)
{
    const QString face = QString::fromUtf8("\U0001F600");
    ASSERT_EQ(QString("layoutGroup.typed"), m_manager->addGroup("typed", "Typed " + face, ""));
    const struct
    {
        const char* stored;
        QString read;
        bool logged;
    } rows[] = {
        {"A&#x1F600;B", "A" + face + "B", false},
        {"A&#128512;B", "A" + face + "B", false},
        {"A&#x10041;B", "A" + QString::fromUcs4(U"\U00010041") + "B", false},
        {"A&#x10FFFF;B", "A" + QString::fromUcs4(U"\U0010FFFF") + "B", false},
        {"A&#x110000;B", QString("A") + QChar(QChar::ReplacementCharacter) + "B", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        ASSERT_NO_FATAL_FAILURE(storeTree(
            "<item object=\"layoutGroup.root\" text=\"Layouts\" icon=\"folder\">"
            "<item object=\"layoutGroup.typed\" text=\"Typed " + face + "\" icon=\"folder\"/>"
            "<item object=\"layoutGroup.g\" text=\"" + QString::fromLatin1(row.stored) + "\" icon=\"folder\"/></item>"));
        m_kov.testLog.clear();
        ASSERT_NO_FATAL_FAILURE(restart());
        EXPECT_TRUE(m_manager->elementText("layoutGroup.g") == row.read);
        EXPECT_TRUE(m_manager->elementText("layoutGroup.typed") == "Typed " + face);
        const QString logged = m_kov.testLog.messages().join('\n');
        if (row.logged)
            EXPECT_EQ(1, m_kov.testLog.count("past U+10FFFF")) << qPrintable(logged);
        else
            EXPECT_TRUE(logged.isEmpty()) << qPrintable(logged);
        // The next edit stores the name as it was read, which comes back.
        ASSERT_EQ(QString("layoutGroup.e"), m_manager->addGroup("e", "E", ""));
        m_kov.testLog.clear();
        ASSERT_NO_FATAL_FAILURE(restart());
        EXPECT_TRUE(m_kov.testLog.lines().isEmpty()) << qPrintable(m_kov.testLog.messages().join('\n'));
        EXPECT_TRUE(m_manager->elementText("layoutGroup.g") == row.read);
        EXPECT_TRUE(m_manager->elementText("layoutGroup.typed") == "Typed " + face);
    }
}
