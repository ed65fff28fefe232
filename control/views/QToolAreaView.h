#pragma once

#include "QViewWidget.h"
#include "ToolAreaObject.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QDropEvent;
class QMimeData;

// A free-form tool bar: the administrator drags actions onto it, where they
// become buttons snapped to a grid of square cells, moves them by dragging,
// changes how they show and removes them; the operator simply clicks them.
// The arrangement lives in the view's per-server settings ("types", "rects"
// and "styles", index-aligned). The main view header makes one as its user
// tool bar and the PTZ panel derives from it, through gridStep,
// placedObjects, placeAction, removeAllActions and the virtual save and load.
class QToolAreaView : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QToolAreaView)

public:
    QToolAreaView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                  GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    // Saves through the view's own per-server settings.
    ~QToolAreaView() override;

    // The size of one square cell in pixels.
    int gridStep() const { return m_gridStep; }
    const QHash<QWidget*, ToolAreaObject>& placedObjects() const { return m_placedObjects; }
    // Deletes every placed widget.
    void removeAllActions();
    // Puts the action's widget on the cells, shrunk by 2 pixels on each side,
    // without any overlap check; false when no action is made for the id.
    bool placeAction(const QRect& cells, const QString& actionId, int buttonStyle);

    bool save(GlobalSettingsInterface* settings) override;
    void load(GlobalSettingsInterface* settings) override;

public slots:
    // The object's menu at the screen position (administrator only).
    void displayObjectContextMenu(QWidget* object, QPoint pos);
    // Administrator mode: grid, drop highlight and hint, and editing.
    void setPaintGrid(bool paintGrid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // What a drag of a placed object carries: its action id, the hot spot
    // of the last press, its size in cells and its style. Null for a widget
    // that is not placed here.
    QMimeData* objectMimeData(QWidget* object) const;

private:
    QWidget* createActionWidget(const QString& actionId, int buttonStyle);
    QRect pixelRect(const QRect& cells) const;
    QSize cellsForSize(const QSize& size) const;
    QSize cellsForWidget(QWidget* widget) const;
    void removeObject(QWidget* widget);
    bool isFree(const QRect& cells) const;
    QPoint dropCell(const QDropEvent* event) const;
    QSize dropCellSize(const QMimeData* data);
    // The most cells a side or a position may count: their pixels still fit
    // the largest widget.
    int cellLimit() const;
    void setDropCell(const QPoint& cell);
    void setDropCellSize(const QSize& size);
    void resetDropHighlight();
    void startObjectDrag(QWidget* widget);
    void fitObject(QWidget* button);
    bool isLoggedIn() const;

    int m_gridStep = 36;
    bool m_paintGrid = false;
    QPoint m_dropCell;
    QSize m_dropCellSize;
    bool m_dropAllowed = true;
    QPointer<QWidget> m_pressedObject;
    QPoint m_pressPosition;
    QHash<QWidget*, ToolAreaObject> m_placedObjects;
};
