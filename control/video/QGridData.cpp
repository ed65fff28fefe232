#include "QGridData.h"

#include "QGridIconEngine.h"
#include "SettingsInterface.h"

#include <QDomElement>
#include <QStringList>

namespace {

const QString KeyGridData = QStringLiteral("gridData");
const QString KeyGridDataSize = QStringLiteral("gridDataSize");

// A base-10 attribute; missing or not a number counts as 0.
int intAttribute(const QDomElement& element, const QString& name)
{
    return element.attribute(name, QStringLiteral("0")).toInt(nullptr, 10);
}

// Stored corners farther out than this are no cell of any accepted grid;
// keeping them out also keeps every sum of coordinates inside int.
constexpr int GridDataFarCell = 1 << 20;

bool gridDataIsFar(int coordinate)
{
    return coordinate < -GridDataFarCell || coordinate > GridDataFarCell;
}

// A stored list of rectangles; a list of one entry comes back from the
// settings file as that one value. Only the first `cells` entries are
// converted; *outside is set when an entry lay outside the grid or the list
// was longer.
QList<QRect> gridDataRects(const QVariant& stored, const QSize& size, bool* outside)
{
    QList<QRect> rects;
    if (!stored.isValid())
        return rects;
    const int type = stored.userType();
    const QVariantList list = (type == QMetaType::QVariantList || type == QMetaType::QStringList)
                                  ? stored.toList()
                                  : QVariantList{stored};
    const int cells = size.width() * size.height();
    if (list.size() > cells)
        *outside = true;
    const QRect grid(QPoint(0, 0), size);
    const int count = qMin(cells, list.size());
    rects.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QRect entry = list.at(i).toRect();
        // The corners as stored: no arithmetic on values that may be anything.
        if (gridDataIsFar(entry.left()) || gridDataIsFar(entry.top()) || gridDataIsFar(entry.right())
            || gridDataIsFar(entry.bottom())) {
            *outside = true;
            rects.append(QRect());
            continue;
        }
        if (!entry.isNull() && (entry.normalized() & grid) != entry)
            *outside = true;
        rects.append(entry);
    }
    return rects;
}

} // namespace

QGridData::QGridData()
    : m_size(1, 1)
    , m_rects{QRect(0, 0, 1, 1)}
{
    rebuildIcon();
}

QGridData::QGridData(const QDomElement& layout)
{
    parse(layout);
    changed();
}

QGridData::~QGridData() = default;

bool QGridData::isAcceptedSize(const QSize& size)
{
    return size.width() >= 1 && size.width() <= MaxSide && size.height() >= 1 && size.height() <= MaxSide;
}

QRect QGridData::pixelRect(const QRect& area, const QSize& grid, const QSize& widget)
{
    if (area.isNull() || grid.isEmpty())
        return QRect();
    constexpr int spacing = 1;
    const int cw = int(double(widget.width() - (grid.width() + 1) * spacing) / grid.width());
    const int ch = int(double(widget.height() - (grid.height() + 1) * spacing) / grid.height());
    return QRect(area.x() * cw + area.x() * spacing + spacing, area.y() * ch + area.y() * spacing + spacing,
                 area.width() * cw + area.width() * spacing - spacing,
                 area.height() * ch + area.height() * spacing - spacing);
}

void QGridData::assign(GridDataInterface* other)
{
    if (!other || other == this)
        return;
    m_size = other->size();
    m_rects = other->rects();
    changed();
}

bool QGridData::checkRect(int index, const QRect& rect)
{
    // Entries beyond the grid's cells are no area: splitting one would
    // address cells that do not exist.
    if (index < 0 || index >= m_rects.size() || index >= m_size.width() * m_size.height())
        return false;
    const bool null = rect.width() == 0 && rect.height() == 0;
    if (!rect.isValid() && !null)
        return false;
    if ((rect & QRect(QPoint(0, 0), m_size)) != rect)
        return false;
    if (null)
        return true;
    // An area stays at the index of its top-left cell: the area numbers of
    // views, streams and contexts depend on it.
    if (index != rect.y() * m_size.width() + rect.x())
        return false;
    for (int j = 0; j < m_rects.size(); ++j) {
        if (j == index)
            continue;
        const QRect common = m_rects.at(j) & rect;
        if (!common.isEmpty() && common != m_rects.at(j))
            return false;
    }
    return true;
}

bool QGridData::setRect(int index, const QRect& rect)
{
    if (!checkRect(index, rect))
        return false;
    const QRect old = m_rects.at(index);
    m_rects[index] = rect;
    for (int j = 0; j < m_rects.size(); ++j) {
        if (j != index && m_rects.at(j) != rect && m_rects.at(j).intersects(rect))
            m_rects[j] = QRect();
    }
    if (!old.isNull()) {
        for (int y = old.top(); y <= old.bottom(); ++y)
            for (int x = old.left(); x <= old.right(); ++x)
                if (!rect.contains(x, y))
                    m_rects[y * m_size.width() + x] = QRect(x, y, 1, 1);
    }
    changed();
    return true;
}

void QGridData::save(SettingsInterface* settings) const
{
    QVariantList list;
    list.reserve(m_rects.size());
    for (const QRect& rect : m_rects)
        list.append(rect);
    settings->setValue(KeyGridData, list);
    settings->setValue(KeyGridDataSize, m_size);
}

void QGridData::load(SettingsInterface* settings, QStringList* refused)
{
    const QVariant storedSize = settings->value(KeyGridDataSize);
    const QSize size = storedSize.toSize();
    if (isAcceptedSize(size)) {
        bool outside = false;
        const QList<QRect> rects = gridDataRects(settings->value(KeyGridData), size, &outside);
        if (!rects.isEmpty()) {
            m_rects = rects;
            m_size = size;
        }
        if (outside && refused)
            refused->append(KeyGridData);
    } else if (storedSize.isValid() && refused) {
        refused->append(KeyGridDataSize);
    }
    changed();
}

void QGridData::parse(const QDomElement& layout)
{
    if (layout.tagName() != QLatin1String("layout"))
        return;
    const int w = intAttribute(layout, QStringLiteral("w"));
    const int h = intAttribute(layout, QStringLiteral("h"));
    // Sides out of bounds would make the cell list as large as the file
    // says: such a grid is no grid.
    if (w > MaxSide || h > MaxSide)
        return;
    m_size = QSize(w, h);
    if (w > 0 && h > 0) {
        m_rects.reserve(w * h);
        for (int i = 0; i < w * h; ++i)
            m_rects.append(QRect());
    }
    if (w < 0 || h < 0)
        return;
    for (QDomElement r = layout.firstChildElement(QStringLiteral("rect")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("rect"))) {
        // Wide arithmetic: the attributes may hold any number.
        const qint64 x = intAttribute(r, QStringLiteral("x"));
        const qint64 y = intAttribute(r, QStringLiteral("y"));
        const qint64 rw = intAttribute(r, QStringLiteral("w"));
        const qint64 rh = intAttribute(r, QStringLiteral("h"));
        if (rw < 1 || rh < 1 || x < 0 || y < 0 || x + rw > w || y + rh > h)
            continue;
        m_rects[int(y * w + x)] = QRect(int(x), int(y), int(rw), int(rh));
    }
}

void QGridData::normalise()
{
    if (!isAcceptedSize(m_size))
        m_size = QSize(1, 1);
    if (m_rects.isEmpty())
        m_rects.append(QRect(0, 0, 1, 1));
    const QRect grid(QPoint(0, 0), m_size);
    const int cells = m_size.width() * m_size.height();
    // Entries beyond the cells would be areas outside the grid.
    if (m_rects.size() > cells)
        m_rects.erase(m_rects.begin() + cells, m_rects.end());
    for (int i = 0; i < cells; ++i) {
        if (i >= m_rects.size())
            m_rects.append(QRect());
        else if (!m_rects.at(i).isNull())
            m_rects[i] = m_rects.at(i).normalized() & grid;
    }
}

void QGridData::rebuildIcon()
{
    // Drawn when first shown: loading a tree of layouts changes far more
    // grids than it shows.
    m_icon = QIcon(new QGridIconEngine(m_size, m_rects));
}

void QGridData::changed()
{
    normalise();
    rebuildIcon();
}
