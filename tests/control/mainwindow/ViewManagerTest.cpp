// The view registry: categories, listing by category and flag mask, flag
// questions, (un)registration, and making views by full name with the
// settings objects' ownership on every path.
#include "GlobalSettingsInterface.h"
#include "LocalSettingsFile.h"
#include "LocalSettingsInterface.h"
#include "QSettingsManager.h"
#include "QViewFactory.h"
#include "QViewManager.h"
#include "QViewWidget.h"
#include "TestKov.h"

#include <QDomDocument>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A view that records what its factory handed it.
class ProbeView : public QViewWidget
{
public:
    // Passes everything to QViewWidget. The accessors expose its protected members, so tests can
    // compare them with what createView was given.
    ProbeView(KovInterface* kov, const QString& name, LocalSettingsInterface* local, GlobalSettingsInterface* global,
              const QVariantHash& context, QWidget* parent)
        : QViewWidget(kov, name, local, global, context, parent)
    {
    }
    KovInterface* kov() const { return m_kov; }
    QString name() const { return m_viewName; }
    QVariantHash context() const { return m_context.toHash(); }
    LocalSettingsInterface* local() const { return m_localSettings; }
    GlobalSettingsInterface* global() const { return m_globalSettings; }
};

// A factory that reports its deletion and may make nothing.
class CountedFactory : public QViewFactory<ProbeView>
{
public:
    // These factories get no root, unlike the factory in the test that makes views.
    CountedFactory(int flags, bool* deleted, bool makesNothing = false)
        : QViewFactory<ProbeView>(nullptr, flags)
        , m_deleted(deleted)
        , m_makesNothing(makesNothing)
    {
    }
    ~CountedFactory() override
    {
        // A null pointer skips the report. Otherwise tests read the flag to see whether the
        // manager deleted the factory.
        if (m_deleted)
            *m_deleted = true;
    }
    QWidget* createView(QWidget* parent, const QString& name, LocalSettingsInterface* local,
                        GlobalSettingsInterface* global, const QVariantHash& context) override
    {
        // With makesNothing the factory stands for a view that fails; otherwise the base factory
        // builds a ProbeView.
        if (m_makesNothing)
            return nullptr;
        return QViewFactory<ProbeView>::createView(parent, name, local, global, context);
    }

private:
    bool* m_deleted;
    bool m_makesNothing;
};

// "category[object,object]" per element under the node, attributes shown
// where the test needs them.
QStringList describe(const QDomNode& parent)
{
    QStringList result;
    // Example: <root><item category="Main"><x object="LiveView"/><x
    // object="ArchView"/></item></root> gives "Main[LiveView,ArchView]".
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        QStringList items;
        for (QDomElement i = c.firstChildElement(); !i.isNull(); i = i.nextSiblingElement())
            items << i.attribute("object");
        result << c.attribute("category") + "[" + items.join(",") + "]";
    }
    return result;
}

class ViewManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        setLocalSettingsFile(m_dir.path());
        m_settings.setSettingsPath(m_dir.path());
        m_views.init();
    }

    QDomElement freshParent()
    {
        // Each call adds a new "root" element to the same m_document, so the check on
        // ownerDocument compares against this document.
        QDomElement parent = m_document.createElement("root");
        m_document.appendChild(parent);
        return parent;
    }

    QTemporaryDir m_dir;
    QSettingsManager m_settings;
    QViewManager m_views;
    QDomDocument m_document;
};

} // namespace

TEST_F(ViewManagerTest, SetUpMakesThreeCategoriesInOrderAndListsNoViewYet)
{
    QDomElement categories = freshParent();
    // After init there are three categories, in the order Server, Main, Other, each with its text
    // and an empty icon.
    ASSERT_TRUE(m_views.fillCategories(categories));
    QStringList seen;
    for (QDomElement c = categories.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        seen << c.tagName() + ":" + c.attribute("category") + ":" + c.attribute("text") + ":" + c.attribute("icon");
    EXPECT_EQ(seen, QStringList({"item:Server:Server:", "item:Main:Main views:", "item:Other:Other views:"}));

    QDomElement items = freshParent();
    EXPECT_TRUE(m_views.fillAllItems(items));
    EXPECT_FALSE(items.hasChildNodes());

    // A manager that was never initialised has no categories, so filling them fails.
    QViewManager bare;
    EXPECT_FALSE(bare.fillCategories(freshParent()));
}

TEST_F(ViewManagerTest, ListsViewsByCategoryAndFlagMaskLeavingEmptyCategoriesOut)
{
    // Flags: LiveView 4, ArchView 36 = 32|4, WebView 7 = 4|2|1. video has 51 = 32|16|2|1 but an
    // empty category, so no listing ever shows it.
    ASSERT_TRUE(m_views.registerView("LiveView", "Main", "Live View", "live", new QViewFactory<ProbeView>(nullptr, 4)));
    ASSERT_TRUE(m_views.registerView("ArchView", "Main", "Archive browser", "browse",
                                     new QViewFactory<ProbeView>(nullptr, 36)));
    ASSERT_TRUE(m_views.registerView("WebView", "Other", "Web browser", "web", new QViewFactory<ProbeView>(nullptr, 7)));
    ASSERT_TRUE(m_views.registerView("video", "", "", "view", new QViewFactory<ProbeView>(nullptr, 51)));

    struct Case
    {
        const char* category;
        int flags;
        QStringList expected;
    };
    // A view is listed when its flags hold the mask's bits. Mask 4 keeps all three listed views,
    // mask 2 keeps only WebView, and mask 32 keeps only ArchView. An empty category means all
    // categories, mask 0 means no filter, and a category with no match is left out.
    const Case cases[] = {
        {"", 0, {"Main[LiveView,ArchView]", "Other[WebView]"}},
        {"", 4, {"Main[LiveView,ArchView]", "Other[WebView]"}},
        {"Main", 0, {"Main[LiveView,ArchView]"}},
        {"", 2, {"Other[WebView]"}},
        {"", 32, {"Main[ArchView]"}},
        {"Main", 2, {}},
        {"Server", 0, {}},
        {"Nowhere", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + std::to_string(c.flags));
        QDomElement parent = freshParent();
        EXPECT_TRUE(m_views.fillItems(parent, c.category, c.flags));
        EXPECT_EQ(describe(parent), c.expected);
    }

    // The copies carry the item attributes and nothing of the registry.
    QDomElement parent = freshParent();
    // The return value is not checked; this call only gives an item whose copied attributes can be
    // inspected.
    m_views.fillItems(parent, "Main", 32);
    const QDomElement item = parent.firstChildElement().firstChildElement();
    EXPECT_EQ(item.attribute("text"), "Archive browser");
    EXPECT_EQ(item.attribute("icon"), "browse");
    // The copies belong to the caller's document.
    EXPECT_EQ(item.ownerDocument(), m_document);
}

TEST_F(ViewManagerTest, RefusesTakenTypesAndUnknownCategoriesWithoutTakingTheFactory)
{
    bool firstDeleted = false;
    bool secondDeleted = false;
    bool strayDeleted = false;
    // After a successful registration the manager holds "first". "second" and "stray" are refused,
    // so their unique_ptrs still own them and delete them at the end of the test.
    auto* first = new CountedFactory(4, &firstDeleted);
    ASSERT_TRUE(m_views.registerView("LiveView", "Main", "Live View", "live", first));
    std::unique_ptr<CountedFactory> second(new CountedFactory(1, &secondDeleted));
    std::unique_ptr<CountedFactory> stray(new CountedFactory(1, &strayDeleted));
    // A taken type is refused even under a different category.
    EXPECT_FALSE(m_views.registerView("LiveView", "Other", "Again", "x", second.get()));
    // An unknown category is refused, and the type is not recorded.
    EXPECT_FALSE(m_views.registerView("Stray", "NoSuchCategory", "Stray", "x", stray.get()));
    EXPECT_FALSE(m_views.isRegistered("Stray"));
    // The manager still answers with the first factory's flags (4).
    EXPECT_TRUE(m_views.hasFlags("LiveView", 4)) << "the first factory stays";
    EXPECT_FALSE(m_views.hasFlags("LiveView", 1));

    // Registering a category a second time is refused, and so is unregistering it twice.
    EXPECT_TRUE(m_views.registerCategory("Extra", "Extra views", "extra"));
    EXPECT_FALSE(m_views.registerCategory("Extra", "Again", ""));
    EXPECT_TRUE(m_views.unregisterCategory("Extra"));
    EXPECT_FALSE(m_views.unregisterCategory("Extra"));

    // A category goes with its items; the factories stay registered.
    EXPECT_TRUE(m_views.unregisterCategory("Main"));
    // Unregistering "Main" drops its listed items. LiveView stays registered and its factory is
    // not deleted.
    EXPECT_TRUE(m_views.isRegistered("LiveView"));
    QDomElement parent = freshParent();
    m_views.fillAllItems(parent);
    EXPECT_TRUE(describe(parent).isEmpty());
    EXPECT_FALSE(firstDeleted);
    EXPECT_FALSE(secondDeleted);
    EXPECT_FALSE(strayDeleted);
}

TEST_F(ViewManagerTest, AnswersFlagMasksOfTheNamesType)
{
    // 56 = 8|16|32.
    m_views.registerView("MainView", "", "", "", new QViewFactory<ProbeView>(nullptr, 56));
    struct Case
    {
        const char* name;
        int mask;
        bool expected;
    };
    // A mask matches when all its bits are in 56: 8, 16, 32, 56 and 0 match. 57 adds bit 1 and 4
    // is absent, so both fail. A name's type is the text before its first dot: "MainView.x.y"
    // matches, while ".MainView" and "" have an empty type.
    const Case cases[] = {
        {"MainView", 56, true},  {"MainView", 8, true},   {"MainView", 16, true},
        {"MainView", 32, true},  {"MainView", 0, true},   {"MainView", 57, false},
        {"MainView", 4, false},  {"MainView.x.y", 8, true}, {"Unknown", 0, false},
        {".MainView", 0, false}, {"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.mask));
        EXPECT_EQ(m_views.hasFlags(c.name, c.mask), c.expected);
    }
}

TEST_F(ViewManagerTest, UnregisteringForgetsTheTypeAndItsItemButLeavesTheFactoryAlive)
{
    bool deleted = false;
    // The unique_ptr owns the factory for the whole test. The test checks that unregisterView does
    // not delete it.
    std::unique_ptr<CountedFactory> factory(new CountedFactory(7, &deleted));
    ASSERT_TRUE(m_views.registerView("WebView", "Other", "Web browser", "web", factory.get()));
    ASSERT_TRUE(m_views.registerView("LogView", "Other", "Logs", "log", new QViewFactory<ProbeView>(nullptr, 7)));
    EXPECT_FALSE(m_views.unregisterView("Unknown"));
    // Only the exact type unregisters, whereas isRegistered and hasFlags accept a name with dotted
    // parts.
    EXPECT_FALSE(m_views.unregisterView("WebView.x")) << "only the exact type is unregistered";

    EXPECT_TRUE(m_views.unregisterView("WebView"));
    EXPECT_FALSE(m_views.isRegistered("WebView"));
    EXPECT_FALSE(m_views.hasFlags("WebView", 0));
    EXPECT_FALSE(deleted);
    QDomElement parent = freshParent();
    m_views.fillAllItems(parent);
    EXPECT_EQ(describe(parent), QStringList({"Other[LogView]"}));
    // Once the type is forgotten, a second unregisterView fails.
    EXPECT_FALSE(m_views.unregisterView("WebView"));
}

TEST_F(ViewManagerTest, MakesTheViewOfTheNamesTypeWithTheFullNameAndHandsItTheSettings)
{
    TestKov kov;
    // The factory is made with &kov, and the view is expected to get that pointer.
    ASSERT_TRUE(m_views.registerView("Probe", "", "", "", new QViewFactory<ProbeView>(&kov, 0)));
    EXPECT_TRUE(m_views.isRegistered("Probe.x"));
    LocalSettingsInterface* local = m_settings.localSettings("probe");
    GlobalSettingsInterface* global = m_settings.globalSettings("probe");
    QWidget host;
    const QVariantHash context{{"window", "window1"}, {"archmode", 0}};

    // The full name "Probe.x" reaches the view unchanged. The view's parent is host, and both
    // settings objects become children of the view. The unique_ptr deletes the view before host
    // goes out of scope.
    std::unique_ptr<QWidget> made(m_views.createView(&host, "Probe.x", local, global, context));
    auto* view = dynamic_cast<ProbeView*>(made.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->kov(), &kov);
    EXPECT_EQ(view->name(), "Probe.x");
    EXPECT_EQ(view->context(), context);
    EXPECT_EQ(view->parentWidget(), &host);
    EXPECT_EQ(view->local(), local);
    EXPECT_EQ(view->global(), global);
    EXPECT_EQ(dynamic_cast<QObject*>(local)->parent(), view);
    EXPECT_EQ(dynamic_cast<QObject*>(global)->parent(), view);

    QPointer<QObject> localObject(dynamic_cast<QObject*>(local));
    QPointer<QObject> globalObject(dynamic_cast<QObject*>(global));
    // Deleting the view deletes the settings objects as its children, which turns both QPointers
    // null.
    made.reset();
    EXPECT_TRUE(localObject.isNull()) << "the settings objects go with the view";
    EXPECT_TRUE(globalObject.isNull());
}

TEST_F(ViewManagerTest, WithoutAViewBothSettingsObjectsAreDeletedGlobalFirst)
{
    bool deleted = false;
    ASSERT_TRUE(m_views.registerView("Empty", "", "", "", new CountedFactory(0, &deleted, true)));
    // Three failing paths: a type that is not registered, a registered factory that returns null,
    // and ".Empty", whose type part is empty. Each returns null and deletes both settings objects,
    // global first.
    for (const char* name : {"Unregistered.x", "Empty", ".Empty"}) {
        SCOPED_TRACE(name);
        LocalSettingsInterface* local = m_settings.localSettings("probe");
        GlobalSettingsInterface* global = m_settings.globalSettings("probe");
        QStringList order;
        // Each destroyed signal appends to the list, so the list records the deletion order.
        QObject::connect(dynamic_cast<QObject*>(local), &QObject::destroyed, [&order] { order << "local"; });
        QObject::connect(dynamic_cast<QObject*>(global), &QObject::destroyed, [&order] { order << "global"; });
        EXPECT_EQ(m_views.createView(nullptr, name, local, global, {}), nullptr);
        EXPECT_EQ(order, QStringList({"global", "local"}));
    }
    // Null settings pointers are skipped.
    EXPECT_EQ(m_views.createView(nullptr, "Unregistered", nullptr, nullptr, {}), nullptr);
    LocalSettingsInterface* local = m_settings.localSettings("probe");
    QPointer<QObject> localObject(dynamic_cast<QObject*>(local));
    EXPECT_EQ(m_views.createView(nullptr, "Unregistered", local, nullptr, {}), nullptr);
    EXPECT_TRUE(localObject.isNull());
    // A failed creation does not delete the factory.
    EXPECT_FALSE(deleted);
}
