#pragma once

#include "VideoLayerInterface.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointer>

#include <memory>

class IfTaskScheduler;
class KovInterface;
class QActionVideoButton;
class QCoreTask;
class QDrag;
class QDropEvent;
class QMenu;
class QMouseEvent;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererInterface;

// Action buttons placed on a layout: each stands on a fine grid over the
// whole display and triggers its action when clicked. A logged-in
// administrator drops actions onto the display, moves buttons by dragging
// them, removes them and chooses their style through a button's menu. The
// buttons are stored in the layout's parameters, so every display of the
// layout shows them. Whoever can write the shared layout files can place any
// registered action there.
class QVideoLayerActions : public QObject, public VideoLayerInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface)
    Q_DISABLE_COPY(QVideoLayerActions)

public:
    static constexpr int Columns = 40;
    static constexpr int Rows = 30;
    // A press held longer than this on a button is no click.
    static constexpr int ClickMsecs = 250;

    QVideoLayerActions(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display);
    ~QVideoLayerActions() override;

    bool event(QEvent* event) override;
    QList<QAction*> contextActions(const QPoint&, int) override { return {}; }
    void initialize(IfTaskScheduler* scheduler) override;
    void frameReceived(int, IfFrame*) override {}
    void paint() override;
    void geometryChanged() override;
    void rebuild() override {}
    void clear() override;

    // The grid cell under a display point.
    QPoint cellAt(const QPoint& pos);
    // The button covering the cell, keyed there or reaching it from the left.
    QActionVideoButton* buttonAt(const QPoint& cell) const;
    // Whether the moved button (or a new one-cell button without one) may
    // stand at the cell.
    bool isFree(const QPoint& cell, QActionVideoButton* moved) const;
    QActionVideoButton* buttonKeyedAt(const QPoint& cell) const;
    int buttonCount() const { return m_buttons.size(); }
    // The menu of the button keyed at the cell; the caller owns it.
    QMenu* buttonMenu(const QPoint& cell);

protected:
    // Runs the drag modally; overridden by tests, where no drag can run.
    virtual Qt::DropAction execDrag(QDrag* drag);
    // Asks whether to remove the button.
    virtual bool confirmRemoval();

private:
    using Key = QPair<int, int>;
    static Key key(const QPoint& cell) { return qMakePair(cell.x(), cell.y()); }
    static QPoint cellOf(const Key& key) { return QPoint(key.first, key.second); }

    void load();
    void save();
    bool isAdmin() const;
    void computeCellSize();
    void place(QActionVideoButton* button, const QPoint& cell);
    bool mousePress(QMouseEvent* event);
    bool acceptDrag(QDropEvent* event, bool enter);
    bool drop(QDropEvent* event);
    void moveButton(const QPoint& cell);
    void showMenu(const QPoint& cell);
    void remove(QActionVideoButton* button);
    void runPlacement();
    void runRelease();

    KovInterface* m_kov;
    QWidget* m_widget;
    VideoDisplayInterfaceEx* m_display;
    VideoRendererInterface* m_renderer;
    IfTaskScheduler* m_scheduler = nullptr;
    std::unique_ptr<QCoreTask> m_releaseTask;
    std::unique_ptr<QCoreTask> m_placementTask;
    double m_cellWidth = 0.0;
    double m_cellHeight = 0.0;
    QMap<Key, QActionVideoButton*> m_buttons;
    // Removed buttons waiting for the display thread to drop their textures.
    QList<QActionVideoButton*> m_toRelease;
    // Dropped cells waiting for the display thread to place their buttons.
    QList<QPoint> m_toPlace;
    bool m_dragOver = false;
    bool m_droppedHere = false;
    bool m_droppedInPlace = false;
    QPoint m_dragCell;
    QActionVideoButton* m_moved = nullptr;
    QPoint m_movedFrom;
};
