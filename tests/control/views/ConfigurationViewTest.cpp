/*
 * Tests the configuration view, which shows a lock notice until the administrator logs in and then
 * a device combo box, a tree of that device's configuration entries and the page built for the
 * chosen entry; the general settings page and its audio device preselection are tested too. The
 * fixture assembles a root from a temporary settings directory, a loaded core, one scheduler
 * serving as GUI thread and task scheduler, an administrator manager that requires login, and a
 * view manager holding the registered views, config pages and the test page "ApplyPage", which is
 * added as an extra config item of the device "kov". Each test makes a view, logs in or out
 * through the administrator manager and reads the view back through its named child widgets. SetUp
 * fills the view manager before the extra item names "ApplyPage", and publishes each part in the
 * root after initialising it.
 */
#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "KovRegistrations.h"
#include "LoadedCore.h"
#include "LocalSettingsFile.h"
#include "MetaObjectCheck.h"
#include "QAdminManager.h"
#include "QAudioOutputSink.h"
#include "QAudioPlayer.h"
#include "QConfigurationView.h"
#include "QIfPtr.h"
#include "QKovGeneralConfigurationView.h"
#include "QKovTaskScheduler.h"
#include "QSettingsManager.h"
#include "QViewFactory.h"
#include "QViewManager.h"
#include "QXmlComboBox.h"
#include "QXmlTreeWidget.h"
#include "TestKov.h"
#include "TestWait.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QBitArray>
#include <QComboBox>
#include <QLabel>
#include <QMetaProperty>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A page with changes to apply: it asks its host for the Apply bar and
// counts the host's apply signals.
class ApplyingPage : public QWidget
{
    Q_OBJECT

public:
    // Takes the view factory's constructor arguments but uses only the parent, which it
    // dereferences, so it can be built only under a host widget. Setting the host's "applyButton"
    // property is how the page asks for the Apply bar, and the string-based connect ties the
    // host's apply() signal to this page's slot.
    ApplyingPage(KovInterface*, const QString&, LocalSettingsInterface*, GlobalSettingsInterface*,
                 const QVariantHash&, QWidget* parent)
        : QWidget(parent)
    {
        parent->setProperty("applyButton", true);
        connect(parent, SIGNAL(apply()), this, SLOT(applyChanges()));
    }

    // Shared by every instance; SetUp sets it back to 0 so each test counts only its own applies.
    static int applied;

public slots:
    void applyChanges() { ++applied; }
};

int ApplyingPage::applied = 0;

// Takes what the audio player plays, on machines with or without sound.
class ToneSink : public QAudioOutputSink
{
public:
    // Accepts any device and format and only counts the call, so the general page test can tell
    // whether building the page opened a device.
    bool open(const QAudioDeviceInfo&, const QAudioFormat&, int) override
    {
        ++opens;
        return true;
    }
    void close() override {}
    // Reports every byte as written and adds up the sizes, so a test can see whether a button
    // press played anything.
    qint64 write(const char*, qint64 size) override
    {
        written += size;
        return size;
    }
    // Never stopped and never in error, so the player keeps writing into the sink.
    bool isStopped() const override { return false; }
    QAudio::Error error() const override { return QAudio::NoError; }

    int opens = 0;
    qint64 written = 0;
};

class ConfigurationViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All settings of these tests go under this temporary directory, which is removed with the
        // fixture.
        ASSERT_TRUE(m_dir.isValid());
        setLocalSettingsFile(m_dir.path());
        m_settings.setSettingsPath(m_dir.path());
        // The loaded core provides the application whose device manager the device() helper asks.
        ASSERT_TRUE(m_core.load());
        m_kov.parts.app = m_core.app();
        m_kov.parts.settings = &m_settings;
        m_kov.parts.settingsManager = &m_settings;
        // One scheduler object fills both roles; device notices reach the view through its queue,
        // which the last part of the device notice test waits for.
        m_kov.parts.guiThread = &m_gui;
        m_kov.parts.taskScheduler = &m_gui;
        // The manager gets the root first; with login required every view starts locked, and the
        // tests unlock it with logIn(QString()), an empty password.
        m_admin.init(&m_kov);
        m_admin.setLoginRequired(true);
        m_kov.parts.admin = &m_admin;
        m_kov.parts.adminManager = &m_admin;
        m_views.init();
        m_kov.parts.views = &m_views;
        registerViews(&m_kov);
        // Registered like any other view, so the configuration view can build the test page by the
        // name the extra item below gives.
        ASSERT_TRUE(m_views.registerView("ApplyPage", QString(), QString(), QString(),
                                         new QViewFactory<ApplyingPage>(&m_kov, 0)));
        registerConfigPages(&m_kov);
        // Adds "Apply page" to the config entries of "kov"; the first test expects it at the top
        // of the tree, before the registered pages.
        device("kov")->addExtraItem("ApplyPage", "Apply page", "config");
        // Reset here because the static counter outlives each test.
        ApplyingPage::applied = 0;
    }

    // Asks the device manager for the device by name and adopts the returned reference, so the
    // pointer releases it once. The tests also use it to create devices: for an unknown name such
    // as "dev.n1" they expect a non-null device that then appears in the list.
    QIfPtr<IfDeviceInfo> device(const QString& name)
    {
        IfDeviceInfo* out = nullptr;
        m_core.app()->deviceManager()->device(name, &out);
        QIfPtr<IfDeviceInfo> info;
        info.adopt(out);
        return info;
    }

    // These lookups go by object name and return null when no such child exists; title()
    // dereferences its label without a check.
    static QXmlComboBox* devices(QConfigurationView& view) { return view.findChild<QXmlComboBox*>("devicesComboBox"); }
    static QXmlTreeWidget* tree(QConfigurationView& view) { return view.findChild<QXmlTreeWidget*>("configTreeWidget"); }
    static QString title(QConfigurationView& view) { return view.findChild<QLabel*>("configurationTitle")->text(); }

    // Probes the first 50 positions of the combo box and keeps the non-empty object names, so
    // positions with no device add nothing and devices past the 50th are not seen.
    static QStringList listedDevices(QConfigurationView& view)
    {
        QStringList names;
        for (int n = 0; n < 50; ++n) {
            const QString object = devices(view)->objectAt(n);
            if (!object.isEmpty())
                names << object;
        }
        return names;
    }

    // Only the top-level items' first column, so channel entries under a kind are left out.
    static QStringList treeTexts(QConfigurationView& view)
    {
        QStringList texts;
        for (int i = 0; i < tree(view)->topLevelItemCount(); ++i)
            texts << tree(view)->topLevelItem(i)->text(0);
        return texts;
    }

    // The locked state shows a label as the page; it is recognised by its text, so rewording the
    // notice changes these results.
    static bool isLockedNotice(QWidget* page)
    {
        auto* label = qobject_cast<QLabel*>(page);
        return label && label->text().contains("Configuration screen locked");
    }

    // An unparented view with no local or global settings, owned by the returned pointer.
    std::unique_ptr<QConfigurationView> makeView(QWidget* parent = nullptr)
    {
        return std::make_unique<QConfigurationView>(&m_kov, "ConfigView", nullptr, nullptr, QVariantHash(), parent);
    }

    QTemporaryDir m_dir;
    LoadedCore m_core;
    QSettingsManager m_settings;
    QKovTaskScheduler m_gui;
    QAdminManager m_admin;
    QViewManager m_views;
    TestKov m_kov;
};

} // namespace

TEST_F(ConfigurationViewTest, LockedUntilLoginThenPagesLiveWhileTheViewIsShown)
{
    // The view sits in a tab so that switching tabs hides and shows it, which is what drops and
    // rebuilds its page.
    QTabWidget tabs;
    // Owned by the tab widget once added, so it is not deleted here.
    auto* view = new QConfigurationView(&m_kov, "ConfigView", nullptr, nullptr, QVariantHash(), nullptr);
    tabs.addTab(view, "Configuration");
    tabs.addTab(new QWidget, "Other");
    tabs.resize(900, 600);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));

    // Before login only the notice shows; the device box, the tree and the Apply bar stay hidden.
    EXPECT_TRUE(isLockedNotice(view->page()));
    EXPECT_FALSE(devices(*view)->isVisible());
    EXPECT_FALSE(tree(*view)->isVisible());
    EXPECT_FALSE(view->applyButton());

    // The notice's link logs in at once while no password protects the mode.
    QLabel* notice = qobject_cast<QLabel*>(view->page());
    ASSERT_NE(nullptr, notice);
    // Emitting the label's signal directly stands in for a click on its "login" link.
    emit notice->linkActivated("login");
    EXPECT_TRUE(m_admin.isLoggedIn());
    EXPECT_TRUE(devices(*view)->isVisible());
    EXPECT_TRUE(tree(*view)->isVisible());
    // After login the first device and the first tree entry are chosen; the page picked while
    // locked is built only now.
    EXPECT_EQ("kov", devices(*view)->currentObject());
    EXPECT_EQ((QStringList{"Apply page", "General settings", "Task scheduler", "Keyboard shortcuts"}), treeTexts(*view));
    EXPECT_EQ("Apply page", title(*view)) << "the first page, chosen while locked";
    EXPECT_NE(nullptr, qobject_cast<ApplyingPage*>(view->page()));

    tree(*view)->setCurrentObject("GeneralConfigView");
    EXPECT_NE(nullptr, qobject_cast<QKovGeneralConfigurationView*>(view->page()));
    EXPECT_EQ("General settings", title(*view));

    // A registered page under its title, and a page type nobody registered:
    // an empty page.
    tree(*view)->setCurrentObject("ShortcutConfigView");
    // Checked by class name, as the shortcut page's header is not included here.
    EXPECT_EQ("QActionShortcutConfigView", QString(view->page()->metaObject()->className()));
    EXPECT_EQ("Keyboard shortcuts", title(*view));
    // A name no factory knows still yields a plain QWidget, and the view keeps the name as its
    // current page.
    view->setConfigurationWidget("NoSuchPage");
    EXPECT_EQ("QWidget", QString(view->page()->metaObject()->className()));
    EXPECT_EQ("NoSuchPage", view->currentPage());

    tree(*view)->setCurrentObject("GeneralConfigView");
    // QPointer becomes null once the page is deleted; hiding the view by switching tabs deletes
    // the page later, hence the wait of up to 10 s, while the page name is kept.
    QPointer<QWidget> first = view->page();
    tabs.setCurrentIndex(1);
    EXPECT_SOON(first.isNull(), 10000);
    EXPECT_EQ("GeneralConfigView", view->currentPage());
    // Showing the tab again builds a new page of the remembered type.
    tabs.setCurrentIndex(0);
    EXPECT_NE(nullptr, qobject_cast<QKovGeneralConfigurationView*>(view->page())) << "built anew";

    // Logging out swaps the page for the notice but remembers the page name, and logging back in
    // builds that page again.
    m_admin.logOut();
    EXPECT_TRUE(isLockedNotice(view->page()));
    EXPECT_FALSE(devices(*view)->isVisible());
    EXPECT_EQ("GeneralConfigView", view->currentPage());
    ASSERT_TRUE(m_admin.logIn(QString()));
    EXPECT_NE(nullptr, qobject_cast<QKovGeneralConfigurationView*>(view->page()));
    // The window goes while the view shows a page: its hide must not build
    // anything under a window being destroyed.
}

TEST_F(ConfigurationViewTest, OpensOnTheFirstPageAndKeepsThePageOnShowWhenTheListIsRebuilt)
{
    // A second extra item with no registered view, so the tree has one more entry while the view
    // still opens on "ApplyPage".
    device("kov")->addExtraItem("ZzLastPage", "Last page", "config");
    ASSERT_TRUE(m_admin.logIn(QString()));
    auto view = makeView();
    view->resize(900, 600);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    EXPECT_EQ("ApplyPage", tree(*view)->currentObject());
    EXPECT_EQ("Apply page", title(*view));
    EXPECT_NE(nullptr, qobject_cast<ApplyingPage*>(view->page()));

    // A rebuilt device list keeps the chosen page itself, not a new one.
    tree(*view)->setCurrentObject("GeneralConfigView");
    QPointer<QWidget> general = view->page();
    ASSERT_NE(nullptr, qobject_cast<QKovGeneralConfigurationView*>(general.data()));
    // 8 is one of the flag values the device notice test expects to rebuild the list; the chosen
    // device, entry and the page object itself all survive it.
    view->refreshDevices(nullptr, 8);
    EXPECT_EQ("kov", devices(*view)->currentObject());
    EXPECT_EQ("GeneralConfigView", tree(*view)->currentObject());
    EXPECT_EQ(general.data(), view->page());
    EXPECT_EQ("General settings", title(*view));
}

TEST_F(ConfigurationViewTest, APageOnItsWayOutGoesWithTheView)
{
    ASSERT_TRUE(m_admin.logIn(QString()));
    auto view = makeView();
    view->show();
    // Choosing another entry hides the old page and defers its deletion, so it is still a child of
    // the view when the view goes.
    tree(*view)->setCurrentObject("GeneralConfigView");
    QPointer<QWidget> general = view->page();
    ASSERT_FALSE(general.isNull());
    tree(*view)->setCurrentObject("ShortcutConfigView");
    ASSERT_FALSE(general.isNull()) << "deleted only later";
    EXPECT_FALSE(general->isVisible());
    // Destroying the view takes the pending page with it, which the QPointer then shows as null.
    view.reset();
    EXPECT_TRUE(general.isNull()) << "no page outlives its view, and with it the root";
}

TEST_F(ConfigurationViewTest, APageAsksForTheApplyBarUntilAnotherPageIsChosen)
{
    ASSERT_TRUE(m_admin.logIn(QString()));
    auto view = makeView();
    view->resize(900, 600);
    view->show();
    // The spy counts the view's apply() signal; one click emits it once and runs the page's
    // connected slot once.
    QSignalSpy applies(view.get(), SIGNAL(apply()));

    tree(*view)->setCurrentObject("ApplyPage");
    EXPECT_TRUE(view->applyButton());
    EXPECT_TRUE(view->property("applyButton").toBool());
    view->findChild<QPushButton*>("applyButton")->click();
    EXPECT_EQ(1, applies.count());
    EXPECT_EQ(1, ApplyingPage::applied);

    // A page that sets no property leaves the bar off, so the property does not carry over from
    // the previous page.
    tree(*view)->setCurrentObject("GeneralConfigView");
    EXPECT_FALSE(view->applyButton());

    tree(*view)->setCurrentObject("ApplyPage");
    EXPECT_TRUE(view->applyButton());
    // Logging out clears the bar even though the Apply page was the chosen one.
    m_admin.logOut();
    EXPECT_FALSE(view->applyButton()) << "locking hides the bar";
}

TEST_F(ConfigurationViewTest, DeviceNoticesRebuildTheListOrTheShownDevicesTree)
{
    ASSERT_TRUE(m_admin.logIn(QString()));
    auto view = makeView();
    view->show();
    ASSERT_EQ("kov", devices(*view)->currentObject());

    // Each flag value is sent with a newly created device; for 16, 8, 4 and 1 the test expects a
    // rebuilt list that contains it, for 2, 64 and 32 an unchanged list. Devices from earlier rows
    // stay, so each row checks only its own new name.
    const struct
    {
        qint64 flags;
        bool rebuilt;
    } cases[] = {{16, true}, {8, true}, {4, true}, {1, true}, {2, false}, {64, false}, {32, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // The names run "dev.n1" to "dev.n7", as n is raised before use.
        const QString name = QStringLiteral("dev.n%1").arg(++n);
        ASSERT_NE(nullptr, device(name).get());
        view->refreshDevices(nullptr, c.flags);
        EXPECT_EQ(c.rebuilt, listedDevices(*view).contains(name));
        EXPECT_EQ("kov", devices(*view)->currentObject()) << "the chosen device stays";
    }

    // A device with one camera; its tree opens expanded when chosen.
    QIfPtr<IfDeviceInfo> cameras = device("dev.cams");
    // One bit set in a one-bit mask gives the device exactly channel 0 of kind "video", shown
    // under "Cameras", opened with "CameraPage" and named "Gate".
    QBitArray bits(1);
    bits.setBit(0);
    cameras->setKindText("video", "Cameras");
    cameras->setKindChannelView("video", "CameraPage");
    cameras->setKindChannels("video", bits, 1);
    cameras->setChannelName("video", 0, "Gate");
    // A rebuild lists the new device so that it can be selected.
    view->refreshDevices(nullptr, 8);
    devices(*view)->setSelectedObject("dev.cams");
    ASSERT_EQ("dev.cams", devices(*view)->currentObject());
    ASSERT_EQ(QStringList{"Cameras"}, treeTexts(*view));
    EXPECT_TRUE(tree(*view)->topLevelItem(0)->isExpanded());
    ASSERT_EQ(1, tree(*view)->topLevelItem(0)->childCount());
    EXPECT_EQ("Gate", tree(*view)->topLevelItem(0)->child(0)->text(0));

    // A renamed channel of another device changes nothing here.
    cameras->setChannelName("video", 0, "Yard");
    // Flag 32 with another device as object: the shown tree is left alone, so it keeps the old
    // name "Gate".
    view->refreshDevices(device("kov").get(), 32);
    EXPECT_EQ("Gate", tree(*view)->topLevelItem(0)->child(0)->text(0));

    // Of the shown device: the tree is built again, collapsed.
    view->refreshDevices(cameras.get(), 32);
    ASSERT_EQ(1, tree(*view)->topLevelItemCount());
    EXPECT_EQ("Yard", tree(*view)->topLevelItem(0)->child(0)->text(0));
    EXPECT_FALSE(tree(*view)->topLevelItem(0)->isExpanded());
    EXPECT_EQ("dev.cams", devices(*view)->currentObject());

    // The real notice of a new device arrives through the GUI thread's queue.
    ASSERT_NE(nullptr, device("dev.late").get());
    EXPECT_SOON(listedDevices(*view).contains("dev.late"), 5000);
    EXPECT_EQ("dev.cams", devices(*view)->currentObject());
}

// A camera named at length by its server: the page's title ends in "…"
// and asks for no more than 40 average characters of its face.
TEST_F(ConfigurationViewTest, ALongCameraNameIsCutInThePagesTitle)
{
    ASSERT_TRUE(m_admin.logIn(QString()));
    QIfPtr<IfDeviceInfo> cameras = device("dev.long");
    QBitArray bits(1);
    bits.setBit(0);
    cameras->setKindText("video", "Cameras");
    // The channel opens the test page, so choosing the camera builds a page the test knows.
    cameras->setKindChannelView("video", "ApplyPage");
    cameras->setKindChannels("video", bits, 1);
    // 256 characters, far longer than the title allows.
    const QString name(256, 'W');
    cameras->setChannelName("video", 0, name);
    auto view = makeView();
    view->resize(1280, 800);
    view->show();
    devices(*view)->setSelectedObject("dev.long");
    ASSERT_EQ("dev.long", devices(*view)->currentObject());
    QTreeWidgetItem* camera = tree(*view)->topLevelItem(0)->child(0);
    ASSERT_EQ(name, camera->text(0));
    tree(*view)->setCurrentItem(camera);
    auto* label = view->findChild<QLabel*>("configurationTitle");
    ASSERT_TRUE(title(*view).startsWith("WWW"));
    // U+2026, the horizontal ellipsis, ends the cut title.
    EXPECT_TRUE(title(*view).endsWith(QChar(0x2026)));
    // The label's width hint, counting twice its margin and its indent, may not exceed 40 average
    // characters of its font.
    EXPECT_LE(label->minimumSizeHint().width(),
              40 * label->fontMetrics().averageCharWidth() + 2 * label->margin() + label->indent());
}

TEST_F(ConfigurationViewTest, MetaObjectOrder)
{
    const QMetaObject& meta = QConfigurationView::staticMetaObject;
    // Each entry gives the kind, access, signature, parameter names and return type of one method
    // the class declares itself, listed in declaration order.
    expectOwnMethods(meta, {
        {QMetaMethod::Signal, QMetaMethod::Public, "apply()", {}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "setConfigTreeWidget(QString)", {"device"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "setConfigurationWidget(QString)", {"object"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "setUnlockedState(bool)", {"unlocked"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "refreshDevices(IfUnknownObject*,qlonglong)", {"object", "flags"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "adminLogin()", {}, "void"},
    });
    // The class declares exactly one property of its own, "applyButton", which the pages set on
    // their host.
    ASSERT_EQ(1, meta.propertyCount() - meta.propertyOffset());
    const QMetaProperty applyBar = meta.property(meta.propertyOffset());
    EXPECT_STREQ("applyButton", applyBar.name());
    EXPECT_STREQ("bool", applyBar.typeName());
    EXPECT_TRUE(applyBar.isWritable() && applyBar.isStored());

    const QMetaObject& page = QKovGeneralConfigurationView::staticMetaObject;
    // The page's slots: two public ones for the test tone and the delay, two private ones for its
    // box changes.
    expectOwnMethods(page, {
        {QMetaMethod::Slot, QMetaMethod::Public, "testAudio()", {}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Public, "updateDelay(int)", {"delay"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Private, "audioDeviceChanged(int)", {"index"}, "void"},
        {QMetaMethod::Slot, QMetaMethod::Private, "quickActionDelayChanged(int)", {"delay"}, "void"},
    });
}

TEST_F(ConfigurationViewTest, GeneralPageWithoutQuickAccessOrRoot)
{
    // Outside the application root there is no renderer factory to list, and
    // until the quick access manager exists its box stays at 0.
    auto* sink = new ToneSink;
    // The player writes into the counting sink instead of a sound device, so the test runs on
    // machines with or without sound.
    QAudioPlayer player(&m_kov, nullptr, sink);
    m_kov.parts.audio = &player;
    // Recorded before the page is built, so any device the page opens while preselecting would
    // raise the count.
    const int opens = sink->opens;
    QKovGeneralConfigurationView page(&m_kov, "GeneralConfigView", nullptr, nullptr, QVariantHash(), nullptr);
    EXPECT_EQ(opens, sink->opens) << "preselecting a device sets none";
    auto* renderers = page.findChild<QComboBox*>("setRendererComboBox");
    // Outside the application root no renderer factory is available, so the box stays empty.
    EXPECT_EQ(0, renderers->count());
    auto* delay = page.findChild<QSpinBox*>("quickActionDelaySpinBox");
    // The delay box starts at 0 within a range of 0 to 10000000, and updateDelay() sets its value.
    EXPECT_EQ(0, delay->value());
    EXPECT_EQ(0, delay->minimum());
    EXPECT_EQ(10000000, delay->maximum());
    page.updateDelay(250);
    EXPECT_EQ(250, delay->value());
    auto* audio = page.findChild<QComboBox*>("audioComboBox");
    // The device list depends on the machine: with none there is no selection, otherwise the box
    // shows the player's device.
    if (audio->count() == 0)
        EXPECT_EQ(-1, audio->currentIndex()) << "no devices: no selection";
    else
        EXPECT_EQ(player.deviceName(), audio->currentText());

    // The tone starts when "TEST" goes down, not when it comes up.
    auto* test = page.findChild<QPushButton*>("testButton");
    // The press alone must write data; the release adds none.
    QTest::mousePress(test, Qt::LeftButton);
    const qint64 played = sink->written;
    EXPECT_GT(played, 0);
    QTest::mouseRelease(test, Qt::LeftButton);
    EXPECT_EQ(played, sink->written);
    // The player is a local object, so the root stops pointing at it before it is destroyed.
    m_kov.parts.audio = nullptr;
}

TEST(GeneralConfigurationPage, PreselectsThePlayersDeviceElseTheDefault)
{
    // preselectedDevice() returns the index of the player's device in the list, else that of the
    // fallback, else -1; for "usb" and "pulse" that is 1, the fallback's place.
    const QStringList devices{"hw:0", "pulse", "hdmi"};
    const struct
    {
        const char* name;
        QStringList list;
        QString player;
        QString fallback;
        int expected;
    } cases[] = {
        {"the player's device", devices, "hdmi", "pulse", 2},
        {"a stored device that is gone: the default", devices, "usb", "pulse", 1},
        {"no stored device: the default", devices, "", "hw:0", 0},
        {"neither listed", devices, "usb", "spdif", -1},
        {"no devices at all", {}, "", "", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, QKovGeneralConfigurationView::preselectedDevice(c.list, c.player, c.fallback)) << c.name;
}

#include "ConfigurationViewTest.moc"
