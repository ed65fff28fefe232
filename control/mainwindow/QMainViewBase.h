#pragma once

#include "QViewWidget.h"

#include <QPoint>

class QDragMoveEvent;
class QMainViewPanel;
class QMouseEvent;
class QResizeEvent;
class QToolButton;

// The body of the main live and archive views: a central grid view with
// three side panels (left, right, bottom). A docked panel takes its room
// beside the grid; an undocked one waits beyond the edge and slides in over
// the grid when the pointer reaches that edge (auto-show) or its edge button
// is pressed (button mode), and slides out when the pointer leaves it or the
// operator clicks into the grid. The live or archive mode set here is
// inherited by every view inside. Stores nothing of its own: the grid and
// the panels keep their own settings in the children "central",
// "leftPanel", "rightPanel" and "bottomPanel".
class QMainViewBase : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QMainViewBase)

public:
    QMainViewBase(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                  GlobalSettingsInterface* global, const QVariantHash& context, int archiveMode, QWidget* parent);
    ~QMainViewBase() override;

    void setAutoShowPanels(bool autoShow);

    QWidget* centralView() const { return m_central; }
    QMainViewPanel* leftPanel() const { return m_leftPanel; }
    QMainViewPanel* rightPanel() const { return m_rightPanel; }
    QMainViewPanel* bottomPanel() const { return m_bottomPanel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void updateWidgetsGeometry();
    void updateCentralWidgetGeometry();
    void checkIfHideLeftPanel();
    void checkIfHideRightPanel();
    void checkIfHideBottomPanel();
    void checkIfShowLeftPanel();
    void checkIfShowRightPanel();
    void checkIfShowBottomPanel();
    void showLeftPanel();
    void showRightPanel();
    void showBottomPanel();
    void onMouseMoved(QWidget* widget, QMouseEvent* e);
    void onMouseDragMoved(QWidget* widget, QDragMoveEvent* e);
    void onMousePressed(QWidget* widget, QMouseEvent* e);
    void onMouseEvent(QWidget* widget, const QPoint& p);
    void onAdminloginChanged(bool logged);
    int leftPanelWidth();
    int rightPanelWidth();
    int bottomPanelHeight();

private:
    QToolButton* makeEdgeButton(const char* name, Qt::ArrowType arrow);
    QMainViewPanel* makePanel(const char* side, const char* group);
    void updatePanelsGeometry();
    void updateButtonsGeometry();
    // A panel's edge button is offered while it holds items or an
    // administrator is logged in.
    bool isButtonOffered(QMainViewPanel* panel) const;
    void showOfferedButtons();
    bool isLoggedIn() const;
    // The docked bottom panel's height, which shortens the side edges.
    int dockedBottomHeight();
    void hideIfCursorLeft(QMainViewPanel* panel, const QRect& keep, const QPoint& target);
    QPoint hiddenLeft();
    QPoint hiddenRight();
    QPoint hiddenBottom();

    QWidget* m_central = nullptr;
    QMainViewPanel* m_leftPanel = nullptr;
    QMainViewPanel* m_rightPanel = nullptr;
    QMainViewPanel* m_bottomPanel = nullptr;
    QToolButton* m_leftButton = nullptr;
    QToolButton* m_rightButton = nullptr;
    QToolButton* m_bottomButton = nullptr;
    int m_edgeZone = 8;
    int m_buttonSize = 16;
    bool m_autoShow = true;
};
