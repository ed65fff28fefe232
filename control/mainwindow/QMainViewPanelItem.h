#pragma once

#include "QViewWidget.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantHash>

class QBoxLayout;
class QPanelItemTabWidget;
class QToolButton;
class QWidget;

// One item of a side panel: a tab widget of views with a small tool bar to
// add a view as a new tab or close the current one. It keeps, per tab, the
// view's name, type, title and context in its per-server settings and makes
// the views again from there. An entry whose view type is not registered
// right now (a GUI plug-in that did not load this time) keeps its place in
// the stored lists without a tab, so a passing failure loses nothing.
class QMainViewPanelItem : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QMainViewPanelItem)

public:
    // Views made from the stored lists; the entries after them wait unshown
    // and are written back unchanged, in order. A view is added from the
    // add dialog only while the stored lists are shorter, so that it shows
    // at the next start too.
    static constexpr int MaxShownViews = 64;

    QMainViewPanelItem(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                       GlobalSettingsInterface* global, const QVariantHash& context, int panelOrientation,
                       QWidget* parent);
    ~QMainViewPanelItem() override;

    // Adds the view as a new last tab; "window", "archmode" and "archnum"
    // left unset in the context are taken from the item's context for types
    // that use them.
    void addView(const QString& type, const QString& title, const QString& name, QVariantHash context);
    // Runs the add dialog; true when a view type was chosen. With the
    // stored lists full, a box that names the bound comes instead.
    bool addNewView();

    const QString& viewName() const { return m_viewName; }
    QPanelItemTabWidget* tabWidget() const { return m_tabWidget; }

    bool save(GlobalSettingsInterface* settings) override;
    void load(GlobalSettingsInterface* settings) override;

signals:
    void removeRequested(const QString& uuid);

public slots:
    void onCloseButton();
    void onAddButton();

private:
    struct Entry
    {
        QString uuid;
        QString type;
        // The title of an entry without a tab; a shown one's is its tab text.
        QString title;
        QVariantHash context;
        QPointer<QWidget> view;
    };

    void setupForm();
    QToolButton* makeButton(QBoxLayout* box, const char* name, const char* icon, const char* toolTip,
                            const char* text);
    QVariantHash completedContext(const QString& type, QVariantHash context);
    QVariantHash storedLists() const;
    // True, after a box that names the bound, when the stored lists have no
    // room for one more view.
    bool refusedAtBound();
    void saveNow();

    QPanelItemTabWidget* m_tabWidget = nullptr;
    QWidget* m_horizontalToolBar = nullptr;
    QWidget* m_verticalToolBar = nullptr;
    QList<Entry> m_entries;
    bool m_loading = false;
};
