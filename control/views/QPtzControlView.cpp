/*
 * Sets up the floating PTZ tool window on top of the tool area base. The constructor turns a fixed
 * table of twenty buttons into index-aligned id and cell lists, then loads again so load can fall
 * back on them. load places the stored buttons when any stored list holds something, the defaults
 * otherwise, then sizes the window from the stored width and height; save adds that size to the
 * base's lists. The position goes to local settings in the destructor, and whether the window can
 * be resized follows the administrator login.
 */
#include "QPtzControlView.h"

#include "AdminManagerInterface.h"
#include "GlobalSettingsInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "QAdminManager.h"
#include "SettingsList.h"

#include <QResizeEvent>

namespace {

// The same key names the base writes; load reads them only to see whether anything was stored.
const QString PtzControlTypesKey = QStringLiteral("types");
const QString PtzControlRectsKey = QStringLiteral("rects");
const QString PtzControlStylesKey = QStringLiteral("styles");
// The window's size in pixels, kept with the layout by save and read back by load.
const QString WidthKey = QStringLiteral("width");
const QString HeightKey = QStringLiteral("height");
// The window's position, kept in local settings apart from the layout.
const QString XKey = QStringLiteral("x");
const QString YKey = QStringLiteral("y");

// The default grid: 3 columns and 8 rows of cells.
constexpr int DefaultColumns = 3;
constexpr int DefaultRows = 8;
// The same value as Qt's QWIDGETSIZE_MAX, the largest size a widget takes, so as a maximum it
// lifts the limit.
constexpr int MaximumExtent = 16777215;

// The default buttons in list order, each on one cell (column, row).
const struct
{
    const char* id;
    int column;
    int row;
} DefaultButtons[] = {
    {"PtzMove.up_left", 0, 0},    {"PtzMove.up", 1, 0},        {"PtzMove.up_right", 2, 0},
    {"PtzMove.left", 0, 1},       {"PtzMove.right", 2, 1},     {"PtzMove.down_left", 0, 2},
    {"PtzMove.down", 1, 2},       {"PtzMove.down_right", 2, 2}, {"PtzZoom.zoom_in", 0, 3},
    {"PtzZoom.zoom_out", 2, 3},   {"PtzPreset.recall.0", 0, 4}, {"PtzPreset.recall.1", 1, 4},
    {"PtzPreset.recall.2", 2, 4}, {"PtzPreset.recall.3", 0, 5}, {"PtzPreset.recall.4", 1, 5},
    {"PtzPreset.recall.5", 2, 5}, {"PtzPreset.recall.6", 0, 6}, {"PtzPreset.recall.7", 1, 6},
    {"PtzPreset.recall.8", 2, 6}, {"PtzPreset.recall.9", 1, 7},
};

} // namespace

QPtzControlView::QPtzControlView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                 GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QToolAreaView(kov, viewName, local, global, context, parent)
{
    setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("PTZ"));
    // Twenty entries: the eight moves around an empty middle cell, zoom in and out in row 3,
    // presets 0 to 8 as a 3 by 3 block and preset 9 centred in row 7.
    for (const auto& button : DefaultButtons) {
        m_defaultIds.append(QString::fromLatin1(button.id));
        m_defaultCells.append(QRect(button.column, button.row, 1, 1));
    }
    // The base loaded before this class could place the defaults.
    loadSettings();
    // Both coordinates default to 0 when nothing was stored.
    if (m_localSettings)
        move(m_localSettings->value(XKey, 0).toInt(), m_localSettings->value(YKey, 0).toInt());
    // Later login changes fix or free the size; the call after this sets the state at
    // construction.
    if (QAdminManager* admin = m_kov ? m_kov->admin() : nullptr)
        connect(admin, &QAdminManager::loginChanged, this, &QPtzControlView::setResizable);
    AdminManagerInterface* admin = m_kov ? m_kov->adminManager() : nullptr;
    setResizable(admin && admin->isLoggedIn());
}

QPtzControlView::~QPtzControlView()
{
    if (m_localSettings) {
        m_localSettings->setValue(XKey, x());
        m_localSettings->setValue(YKey, y());
    }
    saveSettings();
}

void QPtzControlView::load(GlobalSettingsInterface* settings)
{
    // Without settings the base only empties the area, and the size stays as it is.
    if (!settings) {
        QToolAreaView::load(settings);
        return;
    }
    // One non-empty list is enough to skip the defaults; the base then places only as many entries
    // as the shortest list holds, which may be none.
    const bool stored = !settingsList(settings->value(PtzControlTypesKey)).isEmpty()
        || !settingsList(settings->value(PtzControlRectsKey)).isEmpty()
        || !settingsList(settings->value(PtzControlStylesKey)).isEmpty();
    if (stored) {
        // Places what the three lists have in common and validates the handle.
        QToolAreaView::load(settings);
    } else {
        removeAllActions();
        placeDefaults();
        settings->validate();
    }
    // The default size is the default grid in pixels: with a step of 40 it would be 120 by 320.
    const int width = settings->value(WidthKey, DefaultColumns * gridStep()).toInt();
    const int height = settings->value(HeightKey, DefaultRows * gridStep()).toInt();
    resize(width, height);
    update();
}

bool QPtzControlView::save(GlobalSettingsInterface* settings)
{
    // Without the lock nothing is written and false goes back to the caller.
    if (!settings || !settings->lock())
        return false;
    settings->setValue(WidthKey, width());
    settings->setValue(HeightKey, height());
    // The buttons' lists, written under the lock taken here; the base lets
    // it go.
    return QToolAreaView::save(settings);
}

void QPtzControlView::resizeEvent(QResizeEvent* event)
{
    // Every size change, the one load makes included, marks the view modified so the size is
    // saved.
    setModified();
    QToolAreaView::resizeEvent(event);
}

void QPtzControlView::setResizable(bool enabled)
{
    // A minimum of 0 and the maximum extent together undo an earlier setFixedSize.
    if (enabled) {
        setMinimumSize(0, 0);
        setMaximumSize(MaximumExtent, MaximumExtent);
    } else {
        // Minimum and maximum both become the current size, so a later resize, such as the one in
        // load, is held at this size too.
        setFixedSize(size());
    }
}

void QPtzControlView::placeDefaults()
{
    // Each default becomes an icon-only button on its single cell; an id for which no widget can
    // be made is skipped.
    for (int i = 0; i < m_defaultIds.size(); ++i)
        placeAction(m_defaultCells.at(i), m_defaultIds.at(i), Qt::ToolButtonIconOnly);
}
