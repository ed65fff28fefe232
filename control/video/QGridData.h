#pragma once

#include "GridDataInterface.h"

#include <QObject>

class QDomElement;
class QStringList;
class SettingsInterface;

// The geometry of one grid layout (see GridDataInterface) and its outline
// picture, redrawn after every change. Built from a "layout" element of the
// layout catalogue, copied into every layout's settings and stored there.
// Takes no lock: its owner guards it.
class QGridData : public QObject, public GridDataInterface
{
    Q_OBJECT
    Q_INTERFACES(GridDataInterface)
    Q_DISABLE_COPY(QGridData)

public:
    // Columns and rows accepted from files; the built-in catalogue goes up to 9.
    static constexpr int MaxSide = 64;

    // One cell holding one area.
    QGridData();
    // Parsed from a "layout" element ("w", "h" and its "rect" children);
    // whatever the element lacks or holds wrongly gives way to the 1 x 1 grid
    // or is left out.
    explicit QGridData(const QDomElement& layout);
    ~QGridData() override;

    // Both sides from 1 to MaxSide.
    static bool isAcceptedSize(const QSize& size);
    // The pixels an area covers in a widget of the given size: cells of equal
    // whole-pixel size with one pixel between them and before the first
    // column and row; the pixels left over stay at the right and bottom. A
    // null area has a null rectangle.
    static QRect pixelRect(const QRect& area, const QSize& grid, const QSize& widget);

    // GridDataInterface
    void assign(GridDataInterface* other) override;
    const QSize& size() const override { return m_size; }
    const QList<QRect>& rects() const override { return m_rects; }
    QIcon icon() override { return m_icon; }
    bool checkRect(int index, const QRect& rect) override;
    bool setRect(int index, const QRect& rect) override;

    // Keys "gridData" (every entry, null ones included) and "gridDataSize".
    void save(SettingsInterface* settings) const;
    // Takes the stored grid when its size is accepted and its list not empty;
    // keeps the current one otherwise. Entries beyond columns x rows and
    // entries that leave the grid are not taken. The keys whose stored value
    // was out of range are added to refused.
    void load(SettingsInterface* settings, QStringList* refused = nullptr);

private:
    void parse(const QDomElement& layout);
    void normalise();
    void rebuildIcon();
    void changed();

    QIcon m_icon;
    QSize m_size;
    QList<QRect> m_rects;
};
