#pragma once

#include "QContextData.h"

#include <QGLWidget>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QVariantHash>
#include <QVector>

#include <memory>

class GlobalSettingsInterface;
class KovInterface;
class LocalSettingsInterface;
class QCoreCallback;
class QGridLayoutSettings;
class QGridLayoutToolBar;
class QGridLayoutViewProxy;
class QPushButton;
class VideoDisplayFactoryInterface;
class VideoDisplayInterfaceEx;
class WindowStateInterface;

// The grid of one window's current layout: a video display draws the video
// areas into this GL widget from the display thread, embedded views fill
// the other areas, and the operator double-clicks, drops view ids, removes
// embedded views and cycles through the layouts of a layout group. The
// widget never touches GL in the GUI thread: it paints nothing, swaps
// nothing, and its context belongs to the display while one exists. The
// display exists only while the widget is shown.
class QGridLayoutView : public QGLWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QGridLayoutView)

public:
    // The view follows the window state named by the context's "window";
    // it owns both settings objects.
    QGridLayoutView(KovInterface* kov, const QString& name, LocalSettingsInterface* local,
                    GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    // Deletes the display first, which hands the GL context back.
    ~QGridLayoutView() override;

    QString currentView() const { return m_current; }
    QString previousView() const { return m_previous; }
    bool isEditMode() const { return m_editMode; }
    QGridLayoutSettings* gridLayoutSettings() const { return m_layoutSettings; }
    VideoDisplayInterfaceEx* display() const { return m_display; }
    QList<QRect> areaRects() const { return m_areaRects; }
    // Null where the area shows no embedded view.
    QGridLayoutViewProxy* proxy(int area) const;
    bool isCycling() const { return m_cyclingTimer.isActive(); }
    int cyclingInterval() const { return m_cyclingTimer.interval(); }
    QPushButton* previousButton() const { return m_previousButton; }
    QPushButton* nextButton() const { return m_nextButton; }
    QGridLayoutToolBar* toolBar() const { return m_toolBar; }
    // The first area that contains the point, else -1.
    int areaAt(const QPoint& pos) const;

signals:
    void refreshRequired();
    void resizedAreaChanged(QRect resizedArea);
    void hidden();
    void shown();

public slots:
    void setGridLayoutSettings(const QString& fullType);
    void setEditMode(bool enabled);
    // Asks, then empties the area.
    void removeView(int item);
    // Makes the embedded views anew for the display's areas.
    void updateGrid();
    void previousLayout();
    void nextLayout();
    void createDisplay();
    void destroyDisplay();

protected:
    // The factory the displays come from: the root's.
    virtual VideoDisplayFactoryInterface* displayFactory();

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void mouseMoved(const QPoint& pos, Qt::MouseButtons buttons);
    void showEntry();
    void setLayoutSettings(QGridLayoutSettings* settings);
    void recreateDisplay();
    void areaUpdate();
    bool createProxy(int area, const QString& view);
    void removeProxy(int area);
    void deleteProxies();
    void placeProxies();
    void showDeleteButtons(bool visible);
    bool isLoggedIn() const;
    WindowStateInterface* windowState() const;

    KovInterface* m_kov;
    bool m_editMode = false;
    int m_entryIndex = 0;
    QContextData m_context;
    std::unique_ptr<QCoreCallback> m_callbacks;
    QString m_current;
    QString m_previous;
    QList<QPair<QString, int>> m_cyclingList;
    QList<QRect> m_areaRects;
    QVector<QGridLayoutViewProxy*> m_proxies;
    QTimer m_cyclingTimer;
    // Owned by the layout manager.
    QGridLayoutSettings* m_layoutSettings = nullptr;
    VideoDisplayInterfaceEx* m_display = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QGridLayoutToolBar* m_toolBar = nullptr;
};
