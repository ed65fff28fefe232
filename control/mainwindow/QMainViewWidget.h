#pragma once

#include "QViewWidget.h"

#include <QList>
#include <QPoint>
#include <QVariant>

class QAction;
class QContextMenuEvent;
class QDragMoveEvent;
class QMainViewHeader;
class QMouseEvent;
class QResizeEvent;
class QStackedWidget;
class QTabBar;

// The operator's working area while connected: the header across the top
// and below it one page per tab, each page a view made from a type, a title,
// a context and a unique name under which it keeps its settings. The tabs
// and the header's docked state live in the per-server settings; an
// administrator adds, renames, reorders and removes tabs.
class QMainViewWidget : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QMainViewWidget)

public:
    // Tabs shown from the stored list; the entries after them are not
    // shown but written back unchanged, in order, after the shown tabs. A
    // tab is added only while the stored list is shorter, so that it shows
    // at the next start too.
    static constexpr int MaxShownTabs = 64;

    QMainViewWidget(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                    GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QMainViewWidget() override;

    bool save(GlobalSettingsInterface* settings) override;
    void load(GlobalSettingsInterface* settings) override;

    QStringList tabTitles() const;
    // -1 when there is no tab.
    int currentTab() const;
    void setCurrentTab(int index);
    // Hands the flag to every page that is a main view with panels.
    void setAutoShowPanels(bool enable);

    bool isHeaderDocked() const;
    void setHeaderDocked(bool docked);
    // The current tab view's own actions; empty without a current tab.
    QList<QAction*> currentViewActions() const;

    QMainViewHeader* header() const { return m_header; }
    QTabBar* tabBar() const;
    QStackedWidget* pages() const { return m_pages; }
    QAction* newTabAction() const { return m_addAction; }
    QAction* removeTabAction() const { return m_removeAction; }
    QAction* editTabAction() const { return m_editAction; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

protected slots:
    void removeCurrentTab();
    void addNewTab(const QString& title, const QString& object, const QContextData& context, const QString& uuid);
    void addNewTab(const QString& title, const QString& object, const QString& uuid);
    void prepareNewTab();
    void editTabName();
    void onTabMoved(int from, int to);
    void onDockedChanged();
    void onMouseMoved(QWidget* w, QMouseEvent* e);
    void onMouseDragMoved(QWidget* w, QDragMoveEvent* e);
    void hideHeader();
    void onMouseEvent(QWidget* w, const QPoint& p);
    void updateWidgetsGeometry();

private:
    // A stored tab whose view type is not registered right now (a plug-in
    // that failed to load this time), or that stands beyond the tabs shown:
    // not shown, but written back unchanged at its place, so one bad start
    // or one damaged file does not lose it.
    struct KeptTab
    {
        QString id;
        QVariant type;
        QVariant label;
        QVariant context;
        // How many shown tabs stand before it; never less than that of
        // the kept tab before it.
        int position = 0;
    };

    // True when a view was made and its tab added.
    bool appendTab(const QString& title, const QString& object, const QVariantHash& context, const QString& uuid);
    // An add from outside: refused when the stored list is full.
    void addTabWithinBound(const QString& title, const QString& object, const QVariantHash& context,
                           const QString& uuid);
    // True, after a box that names the bound, when the stored list has no
    // room for one more tab.
    bool refusedAtBound();
    // The entries the next save writes: the stored tabs shown and the kept.
    int storedTabCount() const;
    void createDefaultTabs();
    void clearTabs();
    // Keeps the stored places of kept tabs when the shown tab at `removed`
    // goes, and comes back at `inserted` (-1: not at all).
    void shiftKeptTabs(int removed, int inserted);
    // Saves at once, when the view has per-server settings.
    void saveNow();
    bool isLoggedIn() const;
    static bool withinPanelOrHeader(QWidget* widget);

    QMainViewHeader* m_header = nullptr;
    QAction* m_addAction = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_editAction = nullptr;
    QStackedWidget* m_pages = nullptr;
    QList<KeptTab> m_keptTabs;
};

// The tab data of a main view's tab: a hash with "id", "type" and "context".
void setTabValue(QTabBar* tabBar, int index, const QString& key, const QVariant& value);
QVariant tabValue(const QTabBar* tabBar, int index, const QString& key);
