/*
 * Holds one layout's grid, a record per cell (view, stream, zoom, context, free values) and free
 * per-layout params, all read and written under one recursive mutex. Storing setters check that
 * they run in the object's own thread, change the state under the lock, then call modify() to mark
 * the global handle changed, and emit their signal only after the lock is released. The handle
 * calls back save() and load(): save writes the params, four keys per cell and the grid, and load
 * reads them back, sizes the cell records to the loaded grid, logs refused stream values and
 * refreshes the manager's icon. Video layouts store only their params.
 */
#include "QGridLayoutSettings.h"

#include "AppLogInterface.h"
#include "GlobalSettingsInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "QGridLayoutManager.h"
#include "QSettingsManager.h"

#include <QMutexLocker>
#include <QStringList>
#include <QThread>

#include <utility>

namespace {

// The whole picture in zoom units: no zoom.
constexpr QRect FullPicture(0, 0, 10000, 10000);

// Key of the per-layout params hash; per-cell keys come from areaKey and never collide with it.
const QString KeyParams = QStringLiteral("params");

// Per-cell key: the name, "_" and the cell index, so "view" for cell 3 gives "view_3".
QString areaKey(const char* name, int area)
{
    return QLatin1String(name) + QLatin1Char('_') + QString::number(area);
}

// Name of a cell's child settings group, e.g. "a2" for cell 2; the getters and removers below all
// use it, so a removed group is the one a view was given.
QString areaGroup(int area)
{
    return QLatin1Char('a') + QString::number(area);
}

// Width times height of the grid, e.g. a 3x2 grid has 6 cells; m_areas is sized to this.
int cellCount(const QGridData& grid)
{
    return grid.size().width() * grid.size().height();
}

// Inside the picture and no larger than it, keeping the size where it can.
QRect clampZoom(const QRect& zoom)
{
    // Normalized first, so a rect given with a negative width or height is flipped before the
    // checks.
    QRect r = zoom.normalized();
    if (r.isEmpty())
        return FullPicture;
    // Shrinking comes before moving, so the moves below always fit the rect inside.
    if (r.width() > FullPicture.width())
        r.setWidth(FullPicture.width());
    if (r.height() > FullPicture.height())
        r.setHeight(FullPicture.height());
    if (r.left() < 0)
        r.moveLeft(0);
    if (r.top() < 0)
        r.moveTop(0);
    // Example: left 9000, width 2000 gives right 10999, past 9999, so the rect moves to left 8000
    // and keeps its width.
    if (r.right() > FullPicture.right())
        r.moveRight(FullPicture.right());
    if (r.bottom() > FullPicture.bottom())
        r.moveBottom(FullPicture.bottom());
    return r;
}

} // namespace

// m_settingsName is built from the id argument, so it does not depend on member order.
QGridLayoutSettings::QGridLayoutSettings(KovInterface* kov, const QString& id, const QString& gridType,
                                         QObject* parent)
    : QObject(parent)
    , m_kov(kov)
    , m_video(id.startsWith(QLatin1String("video.")))
    , m_id(id)
    , m_settingsName(settingsNameOf(id))
    , m_manager(kov->layouts())
{
    SettingsManagerInterface* settings = m_kov->settingsManager();
    m_local.reset(settings->localSettings(m_settingsName));
    m_global.reset(settings->globalSettings(m_settingsName));
    // Makes this object the one the handle calls back for save() and load().
    m_global->setObserver(this);
    // A grid type is taken only for an editable layout and only when the manager knows it;
    // otherwise the default grid stays.
    if (!m_video && !gridType.isEmpty() && m_manager) {
        if (QGridData* type = m_manager->gridTypeObject(gridType))
            m_grid.assign(type);
    }
    // The records exist before load(), which resizes them again to the stored grid.
    m_areas.resize(cellCount(m_grid));
    if (m_video)
        m_areas[0].view = m_id;
    // Does nothing without a server id; for a video layout it reads only the params.
    load(m_global.get());
    // A new layout is written a little later.
    if (!gridType.isEmpty())
        modify();
}

QGridLayoutSettings::~QGridLayoutSettings() = default;

bool QGridLayoutSettings::enabled()
{
    QMutexLocker lock(&m_mutex);
    return m_enabled;
}

QString QGridLayoutSettings::id()
{
    return m_id;
}

int QGridLayoutSettings::areaCount()
{
    QMutexLocker lock(&m_mutex);
    return cellCount(m_grid);
}

// Both values are copied under one lock, so the size and the rects belong to the same grid.
void QGridLayoutSettings::gridData(QSize& size, QList<QRect>& rects)
{
    QMutexLocker lock(&m_mutex);
    size = m_grid.size();
    rects = m_grid.rects();
}

void QGridLayoutSettings::gridData(GridDataInterface* target)
{
    if (!target)
        return;
    QMutexLocker lock(&m_mutex);
    target->assign(&m_grid);
}

void QGridLayoutSettings::setView(int area, const QString& view)
{
    if (!isOwnThread("setView"))
        return;
    {
        QMutexLocker lock(&m_mutex);
        // An equal value returns here, with neither modify() nor a signal; a video layout's single
        // cell never changes its view.
        if (m_video || !inRange(area) || m_areas.at(area).view == view)
            return;
        m_areas[area].view = view;
        // The old context belonged to the previous view and is dropped with it.
        m_areas[area].context.clear();
    }
    modify();
    emit viewChanged(area, view);
}

QString QGridLayoutSettings::view(int area)
{
    QMutexLocker lock(&m_mutex);
    return inRange(area) ? m_areas.at(area).view : QString();
}

// The zoom is never stored, so this setter neither checks the thread nor calls modify().
void QGridLayoutSettings::setZoom(int area, const QRect& zoom)
{
    const QRect r = clampZoom(zoom);
    {
        QMutexLocker lock(&m_mutex);
        if (!inRange(area) || m_areas.at(area).zoom == r)
            return;
        m_areas[area].zoom = r;
    }
    emit zoomChanged(area, r);
}

QRect QGridLayoutSettings::zoom(int area)
{
    QMutexLocker lock(&m_mutex);
    // A record whose zoom was never set reads as the full picture, so isZoom() is false for it.
    if (!inRange(area) || m_areas.at(area).zoom.isEmpty())
        return FullPicture;
    return m_areas.at(area).zoom;
}

bool QGridLayoutSettings::isZoom(int area)
{
    return zoom(area) != FullPicture;
}

void QGridLayoutSettings::setParam(const QString& name, const QVariant& value)
{
    if (!isOwnThread("setParam"))
        return;
    {
        QMutexLocker lock(&m_mutex);
        // A missing name reads as an invalid QVariant, so setting an invalid value for it changes
        // nothing.
        if (m_params.value(name) == value)
            return;
        m_params.insert(name, value);
    }
    modify();
    emit paramChanged(name);
}

QVariant QGridLayoutSettings::param(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    return m_params.value(name);
}

void QGridLayoutSettings::setValue(int area, const QString& name, const QVariant& value)
{
    if (!isOwnThread("setValue"))
        return;
    {
        QMutexLocker lock(&m_mutex);
        if (m_video || !inRange(area) || m_areas.at(area).values.value(name) == value)
            return;
        m_areas[area].values.insert(name, value);
    }
    modify();
    emit valueChanged(area, name, value);
}

QVariant QGridLayoutSettings::value(int area, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    return inRange(area) ? m_areas.at(area).values.value(name) : QVariant();
}

bool QGridLayoutSettings::setStream(int area, int stream)
{
    if (!isOwnThread("setStream"))
        return false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_video || !inRange(area) || m_areas.at(area).stream == stream)
            return false;
        m_areas[area].stream = stream;
    }
    modify();
    emit streamChanged(area, stream);
    // Callers of old rely on false, changed or not.
    return false;
}

int QGridLayoutSettings::stream(int area)
{
    QMutexLocker lock(&m_mutex);
    // 0 both out of range and for a cell whose stream was never set.
    return inRange(area) ? m_areas.at(area).stream : 0;
}

void QGridLayoutSettings::setContext(int area, const QVariantHash& context)
{
    if (!isOwnThread("setContext"))
        return;
    {
        QMutexLocker lock(&m_mutex);
        if (m_video || !inRange(area) || m_areas.at(area).context == context)
            return;
        m_areas[area].context = context;
    }
    modify();
    emit contextChanged(area);
}

QVariantHash QGridLayoutSettings::context(int area)
{
    QMutexLocker lock(&m_mutex);
    return inRange(area) ? m_areas.at(area).context : QVariantHash();
}

bool QGridLayoutSettings::isAreaEmpty(int area)
{
    QMutexLocker lock(&m_mutex);
    const QList<QRect>& rects = m_grid.rects();
    // Checks the grid's rects, not the cell records: any index the grid has no rect for counts as
    // empty.
    return area < 0 || area >= rects.size() || rects.at(area).isEmpty();
}

bool QGridLayoutSettings::swap(int first, int second)
{
    QString firstView;
    QString secondView;
    {
        QMutexLocker lock(&m_mutex);
        if (!inRange(first) || !inRange(second))
            return false;
        // Whole records move, zoom included; the child settings groups keep their indexes.
        std::swap(m_areas[first], m_areas[second]);
        // The views are read under the lock, so the signals carry the state just after the swap.
        firstView = m_areas.at(first).view;
        secondView = m_areas.at(second).view;
    }
    // The swap is stored like any other edit. The save timer lives in the
    // GUI thread: a swap made elsewhere is marked there.
    if (QThread::currentThread() == thread())
        modify();
    else
        QMetaObject::invokeMethod(this, [this] { modify(); }, Qt::QueuedConnection);
    emit viewChanged(first, firstView);
    emit viewChanged(second, secondView);
    return true;
}

GlobalSettingsInterface* QGridLayoutSettings::areaGlobalSettings(int area)
{
    return m_global->child(areaGroup(area));
}

LocalSettingsInterface* QGridLayoutSettings::areaLocalSettings(int area)
{
    return m_local->child(areaGroup(area));
}

void QGridLayoutSettings::removeAreaGlobalSettings(int area)
{
    m_global->removeChild(areaGroup(area));
}

void QGridLayoutSettings::removeAreaLocalSettings(int area)
{
    m_local->removeChild(areaGroup(area));
}

bool QGridLayoutSettings::setRect(int area, const QRect& rect)
{
    // A video layout's single cell is fixed: it reports success without changing anything.
    if (m_video)
        return true;
    if (!isOwnThread("setRect"))
        return false;
    bool result = false;
    QIcon icon;
    {
        QMutexLocker lock(&m_mutex);
        // An equal rect counts as success with no modify() or signals.
        if (inRange(area) && m_grid.rects().value(area) == rect)
            return true;
        result = m_grid.setRect(area, rect);
        // The icon is taken under the lock and handed to the manager only after it is released.
        icon = m_grid.icon();
    }
    if (result) {
        modify();
        gridIconChanged(icon);
        emit gridChanged();
    }
    return result;
}

bool QGridLayoutSettings::checkRect(int area, const QRect& rect)
{
    QMutexLocker lock(&m_mutex);
    return m_grid.checkRect(area, rect);
}

bool QGridLayoutSettings::save(GlobalSettingsInterface* settings)
{
    if (!settings)
        return false;
    QMutexLocker lock(&m_mutex);
    // Nothing is written for a deleted layout, without a server id, or when the handle cannot be
    // locked; false tells the caller.
    if (!m_enabled || !hasServer() || !settings->lock())
        return false;
    // The mutex stays held while writing, so the stored cells and grid form one consistent
    // snapshot.
    settings->setValue(KeyParams, m_params);
    if (!m_video) {
        for (int i = 0; i < cellCount(m_grid); ++i) {
            const Area& area = m_areas.at(i);
            settings->setValue(areaKey("values", i), area.values);
            settings->setValue(areaKey("view", i), area.view);
            settings->setValue(areaKey("stream", i), area.stream);
            settings->setValue(areaKey("context", i), area.context);
        }
        m_grid.save(settings);
    }
    settings->unlock();
    return true;
}

void QGridLayoutSettings::load(GlobalSettingsInterface* settings)
{
    if (!settings || !hasServer())
        return;
    QIcon icon;
    QStringList refused;
    {
        QMutexLocker lock(&m_mutex);
        // A missing params key gives an empty hash.
        m_params = settings->value(KeyParams).toHash();
        if (m_video) {
            settings->validate();
            // A video layout returns here, so neither the icon nor gridChanged is refreshed.
            return;
        }
        // The grid comes first: its cell count decides how many records are read below, and it may
        // add its own refused keys.
        m_grid.load(settings, &refused);
        // Records of cells that stay keep their zoom, which is never stored.
        m_areas.resize(cellCount(m_grid));
        for (int i = 0; i < m_areas.size(); ++i) {
            Area& area = m_areas[i];
            // Missing keys give empty hashes and strings.
            area.values = settings->value(areaKey("values", i)).toHash();
            area.view = settings->value(areaKey("view", i)).toString();
            area.stream = storedStream(settings, areaKey("stream", i), &refused);
            area.context = settings->value(areaKey("context", i)).toHash();
        }
        settings->validate();
        icon = m_grid.icon();
    }
    // Logging and the manager call happen after the lock is released.
    for (const QString& key : refused)
        logRefused(key);
    gridIconChanged(icon);
    emit gridChanged();
}

int QGridLayoutSettings::storedStream(GlobalSettingsInterface* settings, const QString& key, QStringList* refused)
{
    const QVariant stored = settings->value(key);
    // A missing key is not refused: the cell quietly gets stream 0.
    if (!stored.isValid())
        return 0;
    bool ok = false;
    // Example: a stored "-1" converts with ok true but is negative, so the key is refused and 0
    // returned; "abc" fails the conversion and is refused too.
    const int stream = stored.toInt(&ok);
    if (ok && stream >= 0)
        return stream;
    // Every camera has a first stream; a number no stream has shows nothing.
    refused->append(key);
    return 0;
}

void QGridLayoutSettings::logRefused(const QString& key) const
{
    AppLogInterface* log = m_kov->appLog();
    if (!log)
        return;
    QSettingsManager* settings = m_kov->settings();
    // Without a settings manager the line names the bare settings name instead of a file path.
    const QString file = settings ? settings->filePath(m_settingsName) : m_settingsName;
    log->write(QStringLiteral("Layout %1: the value of \"%2\" in %3 is out of range and was not taken")
                   .arg(m_id, key, file),
               QStringLiteral("LayoutSettings"));
}

void QGridLayoutSettings::setEnabled(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_enabled = enabled;
}

void QGridLayoutSettings::storeOrRemove()
{
    // Video layouts are never written or removed here.
    if (m_video)
        return;
    if (enabled())
        m_global->save();
    else if (QSettingsManager* settings = m_kov->settings())
        settings->removeGlobalSettings(m_settingsName);
}

bool QGridLayoutSettings::isOwnThread(const char* operation) const
{
    // Compares with the thread the object lives in, where the handle's save timer runs.
    if (QThread::currentThread() == thread())
        return true;
    // The handle's save timer lives in the GUI thread: a change made
    // elsewhere could never be saved.
    qWarning("layout %s: %s refused outside the GUI thread", qPrintable(m_id), operation);
    return false;
}

bool QGridLayoutSettings::hasServer() const
{
    QSettingsManager* settings = m_kov->settings();
    // An empty server id stops both save() and load().
    return settings && !settings->serverId().isEmpty();
}

void QGridLayoutSettings::modify()
{
    m_global->modify();
}

QString QGridLayoutSettings::settingsNameOf(const QString& id)
{
    // Every "." becomes "_", so "layout.abc" gives "layout_abc".
    return QString(id).replace(QLatin1Char('.'), QLatin1Char('_'));
}

void QGridLayoutSettings::gridIconChanged(const QIcon& icon)
{
    if (m_manager)
        m_manager->changeIcon(m_id, icon);
}
