#pragma once

#include "QViewWidget.h"

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class QMainViewPanelItem;
class QPropertyAnimation;
class QSplitter;
class QToolButton;
class QWidget;

// One of the three side panels of a main view: a splitter of panel items.
// Docked, the main view gives it room beside the grid; undocked, it waits
// beyond the view's edge and slides in over the grid. It toggles between a
// small and a large size, and keeps its items, docked state, size and
// splitter proportions in its per-server settings. Items are added, removed
// and resized only while an administrator is logged in; docking and size
// are presentation and open to every operator.
class QMainViewPanel : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QMainViewPanel)

public:
    // Items made from the stored list; the names after them are not made
    // but written back unchanged, in order, after the items shown. An item
    // is added only while the stored list is shorter, so that it shows at
    // the next start too.
    static constexpr int MaxShownItems = 16;

    // The side comes from the last dot-separated part of the name: "left",
    // "bottom", anything else is the right panel.
    QMainViewPanel(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                   GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QMainViewPanel() override;

    // Slides an undocked panel in to the target; nothing for a panel without
    // items while no administrator is logged in.
    void slideIn(const QPoint& target);
    void slideOut(const QPoint& target, bool immediately);
    void setPanelGeometry(int x, int y, int width, int height);

    bool isEmpty() const;
    bool isDocked() const { return m_docked; }
    bool isSlidOut() const { return m_slidOut; }
    bool isLarge() const { return m_large; }
    int orientation() const { return m_orientation; }
    QSplitter* splitter() const { return m_splitter; }
    QList<QMainViewPanelItem*> items() const;

    bool save(GlobalSettingsInterface* settings) override;
    void load(GlobalSettingsInterface* settings) override;

signals:
    void dockedChanged();
    void sizeChanged();

public slots:
    void save();
    void dockPanel(bool docked);
    void changeSize();
    void onShowFinished();
    void onHideFinished();
    void appendView();
    void removeView(const QString& uuid);
    void onAdminloginChanged(bool logged);

private:
    void setupForm();
    QToolButton* makeButton(QWidget* owner, const char* name, const char* toolTip, const char* text);
    void createDefaultItems();
    QMainViewPanelItem* makeItem(const QString& name);
    void addItem(QMainViewPanelItem* item);
    // The stored list has no room for one more item.
    bool isFull() const;
    // Tells the operator, in a box that names the bound.
    void refuseItem();
    void applySize();
    void setDockButtons(bool on);
    QToolButton* sizeButton() const;
    bool isLoggedIn() const;

    QWidget* m_horizontalHeader = nullptr;
    QWidget* m_verticalHeader = nullptr;
    QToolButton* m_horizontalAddButton = nullptr;
    QToolButton* m_horizontalDockButton = nullptr;
    QToolButton* m_horizontalSizeButton = nullptr;
    QToolButton* m_verticalSizeButton = nullptr;
    QToolButton* m_verticalDockButton = nullptr;
    QToolButton* m_verticalAddButton = nullptr;
    QSplitter* m_splitter = nullptr;
    QPropertyAnimation* m_showAnimation = nullptr;
    QPropertyAnimation* m_hideAnimation = nullptr;
    int m_orientation = Qt::Vertical;
    bool m_slidOut = true;
    bool m_docked = false;
    bool m_busy = false;
    bool m_hasSettings = false;
    bool m_large = false;
    QIcon m_shrinkIcon;
    QIcon m_growIcon;
    // The stored item names beyond MaxShownItems.
    QStringList m_keptItems;
};
