/*
 * Builds the root that panel item tests run against: a settings manager on a temporary directory
 * connected to profile "c1", a view manager with the probe types, an administrator manager with a
 * login, and an icon manager with plain coloured icons, all wired into m_kov's parts. SetUp must
 * run before the helpers, because they open settings handles through m_settings. stored and store
 * walk a dotted path of child handles down from a top group. PanelProbeView reports the last
 * dotted section of its global group's name, which shows tests under which name an item created
 * each view.
 */
#include "PanelFixture.h"

#include "GlobalSettingsInterface.h"
#include "LocalSettingsFile.h"
#include "LocalSettingsInterface.h"
#include "QMainViewPanelItem.h"
#include "QPanelItemTabWidget.h"
#include "QSettingsGlobal.h"
#include "QSettingsGroup.h"
#include "QViewFactory.h"

#include <QIcon>
#include <QPixmap>

#include <memory>

namespace {

// A factory that makes nothing, like one whose view failed.
class NullFactory : public QViewFactory<PanelProbeView>
{
public:
    using QViewFactory<PanelProbeView>::QViewFactory;
    // Returning null makes "Broken" behave like a view whose creation fails, so restore tests can
    // check that the item drops such an entry.
    QWidget* createView(QWidget*, const QString&, LocalSettingsInterface*, GlobalSettingsInterface*,
                        const QVariantHash&) override
    {
        return nullptr;
    }
};

} // namespace

PanelProbeView::PanelProbeView(KovInterface* kov, const QString& name, LocalSettingsInterface* local,
                               GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QViewWidget(kov, name, local, global, context, parent)
{
}

QString PanelProbeView::name() const
{
    // The name comes from the global settings handle, not from the view's own name. A handle that
    // is not a QSettingsGlobal gives an empty string. Example: a group named "item.Probe1" gives
    // "Probe1".
    auto* handle = dynamic_cast<QSettingsGlobal*>(m_globalSettings);
    return handle ? handle->group()->name().section(QLatin1Char('.'), -1) : QString();
}

void PanelFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // The local settings file and the settings path both point into the temporary directory, so
    // each test starts from an empty profile.
    setLocalSettingsFile(m_dir.path());
    m_settings.setSettingsPath(m_dir.path());
    ASSERT_TRUE(m_settings.connectServer("c1"));
    // init has to come before registering. ViewManagerTest shows that an uninitialised manager has
    // no categories and that registerView refuses an unknown category such as "Other".
    m_views.init();
    m_kov.parts.views = &m_views;
    m_kov.parts.admin = &m_admin;
    m_kov.parts.adminManager = &m_admin;
    m_kov.parts.settings = &m_settings;
    m_kov.parts.settingsManager = &m_settings;
    m_kov.parts.icons = &m_icons;
    m_kov.parts.iconManager = &m_icons;
    // Each size icon gets a different colour, so the four are distinct pixmaps.
    const char* const sizeIcons[] = {"panel_resize_left", "panel_resize_right", "panel_resize_up", "panel_resize_down"};
    const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        QPixmap plain(12, 12);
        plain.fill(colours[i]);
        m_icons.setIcon(QString::fromLatin1(sizeIcons[i]), QIcon(plain));
    }
    // Bit 1 is set for every type. Bits 8, 16 and 32 each make a type take one key of the item's
    // context: "window", "archmode" or "archnum" respectively, as
    // AViewTakesTheItemsContextOnlyForWhatItsTypeUses checks.
    const struct
    {
        const char* type;
        int flags;
    } types[] = {{"Probe", 1}, {"WindowProbe", 1 | 8}, {"StreamProbe", 1 | 16}, {"PlayerProbe", 1 | 32}};
    for (const auto& t : types)
        ASSERT_TRUE(m_views.registerView(t.type, "Other", t.type, "", new QViewFactory<PanelProbeView>(&m_kov, t.flags)));
    // "Broken" has an empty category, so it is never listed in a category but can still be
    // created.
    ASSERT_TRUE(m_views.registerView("Broken", "", "Broken", "", new NullFactory(&m_kov, 1)));
    // Tests start logged in so the tool bars show. The orientation test logs out first to see them
    // hidden.
    ASSERT_TRUE(m_admin.logIn(QString()));
}

void PanelFixture::TearDown()
{
    // The profile is disconnected while the managers and the temporary directory still exist.
    m_settings.disconnectServer();
}

GlobalSettingsInterface* PanelFixture::global(const QString& group)
{
    return m_settings.globalSettings(group);
}

LocalSettingsInterface* PanelFixture::local(const QString& group)
{
    return m_settings.localSettings(group);
}

namespace {

// The handle of a dotted path's last group; every handle on the way goes
// with the returned one.
std::unique_ptr<GlobalSettingsInterface> handleOn(QSettingsManager& settings, const QString& path)
{
    // The first part names a top group and each further part a child of the previous handle.
    // Example: "item.view1" opens "item", then its child "view1".
    const QStringList parts = path.split('.');
    std::unique_ptr<GlobalSettingsInterface> handle(settings.globalSettings(parts.first()));
    for (int i = 1; i < parts.size(); ++i)
        handle.reset(handle->child(parts.at(i)));
    return handle;
}

} // namespace

QVariantHash PanelFixture::stored(const QString& path)
{
    // The temporary handle is destroyed at the end of this statement, after its values are copied
    // out.
    return handleOn(m_settings, path)->values();
}

void PanelFixture::store(const QString& path, const QVariantHash& values)
{
    std::unique_ptr<GlobalSettingsInterface> handle = handleOn(m_settings, path);
    handle->validate();
    // setValues runs between lock and unlock, and the test stops if either fails. Other handles on
    // the group, such as a panel item's, see this as a write through another handle.
    ASSERT_TRUE(handle->lock());
    handle->setValues(values);
    ASSERT_TRUE(handle->unlock());
}

void PanelFixture::reconnect()
{
    // Restore tests rely on this step so that a new item reads what an earlier item wrote to the
    // files.
    m_settings.disconnectServer();
    ASSERT_TRUE(m_settings.connectServer("c1"));
}

QList<PanelProbeView*> PanelFixture::probes(QMainViewPanelItem* item)
{
    QList<PanelProbeView*> found;
    // qobject_cast gives null for a page that is not a PanelProbeView, so the list still has one
    // entry per tab, index for index, and callers assert non-null where they need to.
    for (int i = 0; i < item->tabWidget()->count(); ++i)
        found << qobject_cast<PanelProbeView*>(item->tabWidget()->widget(i));
    return found;
}

QStringList PanelFixture::tabTexts(QMainViewPanelItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->tabWidget()->count(); ++i)
        texts << item->tabWidget()->tabText(i);
    return texts;
}
