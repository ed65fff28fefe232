#pragma once

#include "EmapItem.h"
#include "QViewWidget.h"

#include <QHash>
#include <QPoint>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;

// A picture (site plan, floor map) with things placed over it: actions
// dropped on it become buttons, views dropped on it are embedded live. Each
// thing lives in a sub-window of an MDI area over the background label, so
// it keeps its place on the picture as the view scrolls. While the
// administrator is logged in things can be dropped, moved, resized,
// restyled and removed and the background changed; otherwise the
// sub-windows are frameless, fixed and only usable. The background and the
// items live in the per-server settings, the scroll position in the local
// ones, an embedded view's settings in the child groups named by its item's
// id.
class QEmapView : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QEmapView)

public:
    QEmapView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
              GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    // Saves, then writes the scroll position.
    ~QEmapView() override;

    bool save(GlobalSettingsInterface* settings) override;
    void load(GlobalSettingsInterface* settings) override;

protected slots:
    // Asks for a new background image.
    void setBackground();
    // Frames (unlocked) or fixes (locked) every sub-window.
    void setUnlocked(bool unlocked);
    void setUnlocked(QMdiSubWindow* subWindow, bool unlocked);
    // Removes the current sub-window's item after asking.
    void closeSubWindow();
    void setToolButtonTextBesideIcon();
    void setToolButtonTextUnderIcon();
    void setToolButtonTextOnly();
    void setToolButtonIconOnly();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiSubWindow* createItem(const QString& type, const QString& uuid, const QRect& rect, int style);
    QWidget* createItemWidget(const QString& type, const QString& uuid, int style);
    QWidget* createActionButton(QAction* action, int style);
    QMdiSubWindow* createSubWindow(QWidget* widget);
    void setBackgroundImage(const QString& path);
    // Has the area compute its scroll range from the background and the
    // sub-windows again.
    void updateScrollRange();
    void storeItemRect(QMdiSubWindow* subWindow);
    void restoreItemRect(QMdiSubWindow* subWindow);
    QRect toImageRect(const QRect& rect) const;
    QRect fromImageRect(const QRect& rect) const;
    void setItemToolButtonStyle(QMdiSubWindow* subWindow, int style);
    void restoreScrollPosition();
    void applyPendingScroll();
    void saveScrollPosition();
    void updateItemVisibility();
    // Whether the text may become an item: a registered action or view,
    // never an e-map.
    bool isDroppable(const QString& text) const;
    bool isLoggedIn() const;

    bool m_dragFlag = false;
    QMdiArea* m_mdiArea = nullptr;
    QLabel* m_backgroundLabel = nullptr;
    QString m_backgroundPath;
    QPoint m_lastMousePosition;
    QHash<QMdiSubWindow*, EmapItem> m_items;
    QAction* m_backgroundAction = nullptr;
    // The stored scroll position until the scroll bars have their range.
    bool m_scrollPending = false;
    // Set while the lock state of sub-windows changes: their moves then are
    // no changes of the arrangement.
    bool m_applyingLock = false;
    int m_visibilityTimer = 0;
    QPoint m_pendingScroll;
};
