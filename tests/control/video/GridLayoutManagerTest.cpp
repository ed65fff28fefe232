// The operator's tree of layout groups and layouts: adding, refusing, moving,
// listing and deleting elements, what is written when, what comes back
// after a reconnect, and a stored tree that cannot be read kept aside before
// it is written over.
#include "GlobalSettingsInterface.h"
#include "LayoutFixture.h"
#include "QGridLayoutSettings.h"
#include "QSettingsFileList.h"
#include "QXmlDocumentReader.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

namespace {

using Pairs = QList<QPair<QString, int>>;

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
    // Nothing is written while disconnected.
    EXPECT_EQ(QString("layoutGroup.x"), m_manager->addGroup("x", "X", ""));
    EXPECT_FALSE(diskText("layoutManager").contains("layoutGroup.x"));
}

// The object ids of every element below the root, depth first.
static QStringList layoutManagerTestObjects(const QDomElement& root)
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
    QString parent;
    for (int level = 2; level <= QXmlDocumentReader::MaxDepth - 1; ++level)
        parent = m_manager->addGroup(QString("g%1").arg(level), "G", parent);
    ASSERT_FALSE(parent.isEmpty());
    ASSERT_EQ(QString("layout.a"), m_manager->addLayout("a", "layout.grid2x2c4", "A", 1, parent));
    ASSERT_EQ(QString("layoutGroup.s"), m_manager->addGroup("s", "S", ""));
    ASSERT_EQ(QString("layout.b"), m_manager->addLayout("b", "layout.grid2x2c4", "B", 1, "layoutGroup.s"));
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

// The profile folder's files whose names start with the tree file's hidden
// copies.
static QStringList layoutManagerTestCopies(const QString& folder)
{
    return QDir(folder).entryList({".layoutManager.ini.*"}, QDir::Files | QDir::Hidden, QDir::Name);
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
        for (int k = 0; k <= round; ++k) {
            QFile copy(folder + "/" + copies.at(k));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_TRUE(copy.readAll() == kept.at(k)) << "byte for byte: " << qPrintable(copies.at(k));
        }
        const QString copied = folder + "/" + copies.at(round);
        EXPECT_EQ(1, m_kov.testLog.count(QDir::toNativeSeparators(copied))) << qPrintable(m_kov.testLog.messages().join('\n'));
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
