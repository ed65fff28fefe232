/*
 * Runs a main view as a tab bar in the header with a page stack below it, where tab i and page i
 * belong together: each add, removal and move changes both, and the tab bar's current index picks
 * the page. Each tab's data hash holds its id, type, full label and context, and the id names the
 * settings groups its view gets. load shows what it can of the stored list and sets the rest aside
 * as kept entries, each with a place among the shown tabs; save merges both back in that order.
 * Operator changes are written at once through saveNow, and while the header is undocked, the
 * root's mouse signals slide it in near the top edge and out after a delay.
 */
#include "QMainViewWidget.h"

#include "AppLogInterface.h"
#include "GlobalSettingsInterface.h"
#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "QAdminManager.h"
#include "QControlDialog.h"
#include "QKov.h"
#include "QMainViewBase.h"
#include "QMainViewHeader.h"
#include "QMainViewPanel.h"
#include "QMainViewTabBar.h"
#include "QMainViewToolBar.h"
#include "QViewManager.h"
#include "RetiredViews.h"
#include "ShowRefusal.h"
#include "ShownText.h"
#include "UuidName.h"
#include "ViewFactoryFlags.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragMoveEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>

#include <iterator>

namespace {

// Keys of the per-server settings: the list of tab ids, and hashes from each id to its type, label
// and context.
const QString TabNames = QStringLiteral("tabNames");
const QString TabTypes = QStringLiteral("tabTypes");
const QString TabLabels = QStringLiteral("tabLabels");
const QString TabContexts = QStringLiteral("tabContexts");
const QString HeaderDocked = QStringLiteral("headerDocked");
// Keys of each tab's data hash on the tab bar.
const QString IdKey = QStringLiteral("id");
const QString TypeKey = QStringLiteral("type");
const QString ContextKey = QStringLiteral("context");
// The tab's label as stored; the tab shows it cut to a length a tab bar can
// lay out.
const QString LabelKey = QStringLiteral("label");
// A default tab shown in place of stored tabs that cannot show this time,
// when storing it would push one of them past what a start shows: it is
// not written.
const QString UnstoredKey = QStringLiteral("unstored");

// The pointer may stay away from a shown, undocked header this long.
const int HeaderHideDelay = 1000;
// How far around the header or above the view the pointer still counts.
const int HeaderSlack = 3;
// The band below the view's top edge that brings the header back.
const int HoverBand = 12;

// The tabs made when loading left none. Their ids are fixed, so their views' settings groups keep
// the same names at every start; titles are only marked here and translated by tr where the tabs
// are made.
const struct
{
    const char* id;
    const char* type;
    const char* title;
} DefaultTabs[] = {
    {"tab_live", "LiveView", QT_TRANSLATE_NOOP("QMainViewWidget", "Live view")},
    {"tab_arch", "ArchView", QT_TRANSLATE_NOOP("QMainViewWidget", "Browse archive")},
    {"tab_config", "ConfigView", QT_TRANSLATE_NOOP("QMainViewWidget", "Application settings")},
};

// Caption of the boxes this view shows.
QString title()
{
    return QMainViewWidget::tr("KOV");
}

} // namespace

void setTabValue(QTabBar* tabBar, int index, const QString& key, const QVariant& value)
{
    // Reads the whole hash and writes it back, so the tab's other keys stay as they were.
    QVariantHash data = tabBar->tabData(index).toHash();
    data.insert(key, value);
    tabBar->setTabData(index, data);
}

QVariant tabValue(const QTabBar* tabBar, int index, const QString& key)
{
    // An absent key gives an invalid QVariant, which reads as false or empty; so a tab without the
    // unstored key counts as stored.
    return tabBar->tabData(index).toHash().value(key);
}

QMainViewWidget::QMainViewWidget(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                 GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QViewWidget(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("MainViewWidget"));
    const QString headerGroup = QStringLiteral("MainViewHeader");
    // Made first: tabBar() reaches the tab bar through the header, so every later step needs it.
    m_header = new QMainViewHeader(kov, m_localSettings ? m_localSettings->child(headerGroup) : nullptr,
                                   m_globalSettings ? m_globalSettings->child(headerGroup) : nullptr,
                                   m_context.toHash(), this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("MainViewPages"));
    // Undocked, the pages fill the whole view and the header lies over their top; the stack goes
    // below it so the header stays visible.
    m_pages->stackUnder(m_header);
    m_header->toolBar()->setMainView(this);

    IconManagerInterface* icons = kov ? kov->iconManager() : nullptr;
    m_addAction = new QAction(tr("Add a new tab ..."), this);
    m_removeAction = new QAction(tr("Remove current tab"), this);
    m_editAction = new QAction(tr("Edit tab name ..."), this);
    if (icons) {
        m_addAction->setIcon(icons->icon(QStringLiteral("add"), 0));
        m_removeAction->setIcon(icons->icon(QStringLiteral("delete"), 0));
    }
    connect(m_addAction, &QAction::triggered, this, &QMainViewWidget::prepareNewTab);
    connect(m_removeAction, &QAction::triggered, this, &QMainViewWidget::removeCurrentTab);
    connect(m_editAction, &QAction::triggered, this, &QMainViewWidget::editTabName);

    // Tab index and page index are the same for every tab, so the tab bar's current index selects
    // the page directly.
    connect(tabBar(), &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    connect(tabBar(), &QTabBar::tabMoved, this, &QMainViewWidget::onTabMoved);

    loadSettings();

    if (auto* root = dynamic_cast<QKov*>(m_kov)) {
        connect(root, &QKov::mouseMoved, this, &QMainViewWidget::onMouseMoved);
        connect(root, &QKov::mouseDragMoved, this, &QMainViewWidget::onMouseDragMoved);
    }

    // When loading left no shown tab, the default tabs are made, in front of any kept entries.
    if (tabBar()->count() == 0)
        createDefaultTabs();

    connect(m_header, &QMainViewHeader::dockedChanged, this, &QMainViewWidget::onDockedChanged);
    updateWidgetsGeometry();
}

QMainViewWidget::~QMainViewWidget()
{
    saveSettings();
    // The header and its tab bar go before the pages: no tab signal may reach
    // this view or its pages meanwhile.
    disconnect(tabBar(), nullptr, this, nullptr);
    disconnect(tabBar(), nullptr, m_pages, nullptr);
}

bool QMainViewWidget::save(GlobalSettingsInterface* settings)
{
    // Nothing is written, and false comes back, without settings or when their lock is not taken.
    if (!settings || !settings->lock())
        return false;
    QStringList names;
    QVariantHash types;
    QVariantHash labels;
    QVariantHash contexts;
    // A kept entry writes only the parts it had, so a key absent from the stored hashes stays
    // absent.
    auto keep = [&](const KeptTab& kept) {
        names << kept.id;
        if (kept.type.isValid())
            types.insert(kept.id, kept.type);
        if (kept.label.isValid())
            labels.insert(kept.id, kept.label);
        if (kept.context.isValid())
            contexts.insert(kept.id, kept.context);
    };
    // Kept tabs are in the order of their places: one walk merges them in.
    QTabBar* tabs = tabBar();
    auto kept = m_keptTabs.constBegin();
    for (int i = 0; i < tabs->count(); ++i) {
        // Every kept entry whose place is at most i goes before shown tab i. Example: kept places
        // 0 and 2 with tabs A, B, C write K0, A, B, K2, C.
        for (; kept != m_keptTabs.constEnd() && kept->position <= i; ++kept)
            keep(*kept);
        // A default tab marked unstored is skipped, though kept entries placed before it are still
        // written.
        if (tabValue(tabs, i, UnstoredKey).toBool())
            continue;
        const QString id = tabValue(tabs, i, IdKey).toString();
        names << id;
        types.insert(id, tabValue(tabs, i, TypeKey).toString());
        labels.insert(id, tabValue(tabs, i, LabelKey).toString());
        contexts.insert(id, tabValue(tabs, i, ContextKey));
    }
    // Kept entries placed at or past the tab count go last.
    for (; kept != m_keptTabs.constEnd(); ++kept)
        keep(*kept);
    settings->setValue(HeaderDocked, m_header->isDocked());
    QVariantHash values;
    values.insert(TabNames, names);
    values.insert(TabTypes, types);
    values.insert(TabLabels, labels);
    values.insert(TabContexts, contexts);
    settings->setValues(values);
    settings->unlock();
    return true;
}

void QMainViewWidget::load(GlobalSettingsInterface* settings)
{
    // Runs even without settings, so any load starts from no tabs and no kept entries.
    clearTabs();
    if (!settings)
        return;
    // A missing value leaves the header docked.
    m_header->setDocked(settings->value(HeaderDocked, true).toBool());
    const QVariantHash values = settings->values();
    const QVariantHash types = values.value(TabTypes).toHash();
    const QVariantHash labels = values.value(TabLabels).toHash();
    const QVariantHash contexts = values.value(TabContexts).toHash();
    const QStringList names = values.value(TabNames).toStringList();
    if (names.size() > MaxShownTabs) {
        if (AppLogInterface* log = m_kov ? m_kov->appLog() : nullptr)
            log->write(QStringLiteral("The stored tab list holds %1 tabs; the first %2 are shown, the others are "
                                      "kept as stored.")
                           .arg(names.size())
                           .arg(MaxShownTabs),
                       QStringLiteral("MainView"));
    }
    QViewManager* views = m_kov ? m_kov->views() : nullptr;
    for (int i = 0; i < names.size(); ++i) {
        const QString& id = names.at(i);
        // i counts stored entries, not shown tabs: with 70 entries the last 6 are kept, all placed
        // after the tabs shown by then.
        if (i >= MaxShownTabs) {
            m_keptTabs.append({id, types.value(id), labels.value(id), contexts.value(id), tabBar()->count()});
            continue;
        }
        const QString type = types.value(id).toString();
        // An empty type goes on to appendTab; only a named type the manager does not know is kept,
        // at the place it stood among the shown tabs.
        if (!type.isEmpty() && views && !views->isRegistered(type)) {
            m_keptTabs.append({id, types.value(id), labels.value(id), contexts.value(id), tabBar()->count()});
            continue;
        }
        // A tab without a stored context gets this view's own.
        const QVariantHash context = contexts.contains(id) ? contexts.value(id).toHash() : m_context.toHash();
        appendTab(labels.value(id).toString(), type, context, id);
    }
    settings->validate();
}

QTabBar* QMainViewWidget::tabBar() const
{
    return m_header->tabBar();
}

void QMainViewWidget::createDefaultTabs()
{
    // They stand in front of the kept entries: stored only when all of
    // those still show at a start once they can.
    const bool stored = m_keptTabs.size() + int(std::size(DefaultTabs)) <= MaxShownTabs;
    for (const auto& row : DefaultTabs) {
        if (appendTab(tr(row.title), QLatin1String(row.type), m_context.toHash(), QLatin1String(row.id)) && !stored)
            setTabValue(tabBar(), tabBar()->count() - 1, UnstoredKey, true);
    }
    // Entries kept from the stored list follow the default tabs.
    for (KeptTab& kept : m_keptTabs)
        kept.position = tabBar()->count();
    saveNow();
}

void QMainViewWidget::clearTabs()
{
    m_keptTabs.clear();
    while (tabBar()->count() > 0)
        tabBar()->removeTab(tabBar()->count() - 1);
    // A settings reload may come from inside a page's dialog: that page
    // waits for it, hidden.
    while (m_pages->count() > 0) {
        QWidget* page = m_pages->widget(m_pages->count() - 1);
        m_pages->removeWidget(page);
        RetiredViews::release(page);
    }
}

void QMainViewWidget::saveNow()
{
    if (m_globalSettings)
        save(m_globalSettings);
}

void QMainViewWidget::addNewTab(const QString& title, const QString& object, const QContextData& context,
                                const QString& uuid)
{
    addTabWithinBound(title, object, context.toHash(), uuid);
}

void QMainViewWidget::addNewTab(const QString& title, const QString& object, const QString& uuid)
{
    addTabWithinBound(title, object, m_context.toHash(), uuid);
}

int QMainViewWidget::storedTabCount() const
{
    int count = m_keptTabs.size();
    for (int i = 0; i < tabBar()->count(); ++i)
        if (!tabValue(tabBar(), i, UnstoredKey).toBool())
            ++count;
    return count;
}

bool QMainViewWidget::refusedAtBound()
{
    // A new tab goes to the end of the stored list: past the bound, the
    // next start would not show it.
    if (storedTabCount() < MaxShownTabs)
        return false;
    showRefusal(this, title(), tr("Can't add another tab: a main view holds at most %1 tabs!").arg(MaxShownTabs));
    return true;
}

void QMainViewWidget::addTabWithinBound(const QString& title, const QString& object, const QVariantHash& context,
                                        const QString& uuid)
{
    if (refusedAtBound())
        return;
    appendTab(title, object, context, uuid);
}

bool QMainViewWidget::appendTab(const QString& title, const QString& object, const QVariantHash& context,
                                const QString& uuid)
{
    QViewManager* views = m_kov ? m_kov->views() : nullptr;
    // The view gets the child groups named by the tab's uuid in both settings, so its settings
    // follow the tab through moves and renames.
    QWidget* view = views ? views->createView(this, object, m_localSettings ? m_localSettings->child(uuid) : nullptr,
                                              m_globalSettings ? m_globalSettings->child(uuid) : nullptr, context)
                          : nullptr;
    // Without a view manager or a made view no tab is added, so tabs and pages stay paired.
    if (view) {
        m_pages->addWidget(view);
        // The tab shows the cut text; the data keeps the full label, which save writes.
        const int index = tabBar()->addTab(ShownText::cut(title));
        setTabValue(tabBar(), index, LabelKey, title);
        setTabValue(tabBar(), index, IdKey, uuid);
        setTabValue(tabBar(), index, TypeKey, object);
        setTabValue(tabBar(), index, ContextKey, context);
    }
    // Checked whether or not this call added a tab; removeCurrentTab turns it off again at one
    // tab.
    if (tabBar()->count() > 1)
        m_removeAction->setEnabled(true);
    return view != nullptr;
}

void QMainViewWidget::prepareNewTab()
{
    // Refused before the dialog opens, so the operator fills in nothing that cannot be added.
    if (refusedAtBound())
        return;
    QControlDialog dialog(m_kov, this, 0);
    const LoopGuard loop(this, &dialog);
    // Nothing happens when the dialog was cancelled or when the guard reports this view gone.
    if (dialog.exec() != QDialog::Accepted || !loop.ownerAlive())
        return;
    const QString type = dialog.type();
    QVariantHash context = dialog.contextValues();
    const QVariantHash own = m_context.toHash();
    QViewManager* views = m_kov ? m_kov->views() : nullptr;
    auto typeHas = [&](int flag) { return views && views->hasFlags(type, flag); };
    const QString window = QStringLiteral("window");
    const QString archnum = QStringLiteral("archnum");
    const QString archmode = QStringLiteral("archmode");
    // Parts the dialog left unset are taken from this view's context, each only when the chosen
    // type carries the matching flag: an empty window, or an archnum or archmode of -1.
    if (context.value(window).toString().isEmpty() && typeHas(ViewBoundToWindow))
        context.insert(window, own.value(window));
    if (context.value(archnum).toInt() == -1 && typeHas(ViewArchivePlayer))
        context.insert(archnum, own.value(archnum));
    if (context.value(archmode).toInt() == -1 && typeHas(ViewStreamChoice))
        context.insert(archmode, own.value(archmode));
    // The stored list may have been read again while the dialog ran.
    if (refusedAtBound())
        return;
    // A fresh name from makeUuidName becomes the tab's id and the name of its settings groups.
    appendTab(dialog.name(), type, context, makeUuidName(QStringLiteral("tab")));
    saveNow();
}

void QMainViewWidget::removeCurrentTab()
{
    if (tabBar()->count() <= 1) {
        QMessageBox box(QMessageBox::Critical, title(), tr("Can't remove the last tab!"), QMessageBox::Ok, this,
                        Qt::Dialog | Qt::WindowStaysOnTopHint);
        const LoopGuard loop(this, &box);
        box.exec();
        return;
    }
    QMessageBox question(QMessageBox::Question, title(), tr("Are you sure you want to delete the current tab?"),
                         QMessageBox::Ok | QMessageBox::Cancel, nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    // Taken before the box runs, so the tab asked about is the one removed even if the current tab
    // changes meanwhile.
    const int index = tabBar()->currentIndex();
    // The box has no parent, yet it is this view's: it is rejected when the
    // view goes, and then nothing of the view is touched.
    const LoopGuard loop(this, &question);
    const int answer = question.exec();
    if (!loop.ownerAlive())
        return;
    if (answer == QMessageBox::Ok && index != -1) {
        const QString id = tabValue(tabBar(), index, IdKey).toString();
        // The page's view saves into its groups as it goes: it goes first.
        QWidget* page = m_pages->widget(index);
        m_pages->removeWidget(page);
        RetiredViews::release(page);
        // Its settings groups, named by its id, are removed in both settings.
        if (m_globalSettings)
            m_globalSettings->removeChild(id);
        if (m_localSettings)
            m_localSettings->removeChild(id);
        tabBar()->removeTab(index);
        // Kept entries after the removed tab move one place back.
        shiftKeptTabs(index, -1);
        saveNow();
    }
    if (tabBar()->count() <= 1)
        m_removeAction->setEnabled(false);
}

void QMainViewWidget::editTabName()
{
    const int index = tabBar()->currentIndex();
    if (index == -1)
        return;
    bool ok = false;
    const LoopGuard loop(this);
    const QString text = QInputDialog::getText(this, title(), tr("Enter new name :"), QLineEdit::Normal,
                                               tabBar()->tabText(index), &ok);
    if (!ok || !loop.ownerAlive())
        return;
    // A label the operator left as the tab showed it stays whole.
    const QString label = ShownText::kept(tabValue(tabBar(), index, LabelKey).toString(), text);
    setTabValue(tabBar(), index, LabelKey, label);
    tabBar()->setTabText(index, ShownText::cut(label));
    saveNow();
}

void QMainViewWidget::onTabMoved(int from, int to)
{
    // QTabBar has already moved the tab; the page goes to the same index so tab and page stay
    // paired.
    QWidget* page = m_pages->widget(from);
    if (!page)
        return;
    // Taking the current page out would switch pages: keep it shown.
    const bool current = m_pages->currentWidget() == page;
    m_pages->removeWidget(page);
    m_pages->insertWidget(to, page);
    if (current)
        m_pages->setCurrentWidget(page);
    // Example: tabs A B C D with a kept entry before C at place 2; moving D from 3 to 0 gives D A
    // B C, and the place becomes 3, still before C.
    shiftKeptTabs(from, to);
    saveNow();
}

void QMainViewWidget::shiftKeptTabs(int removed, int inserted)
{
    // A kept tab stays just before the same shown tab, or before the one
    // that followed that tab when it is removed or moved away.
    for (KeptTab& kept : m_keptTabs) {
        // Example of a removal: an entry at place 2 stands before C at 2; once C goes the place
        // stays 2, before the tab that followed C.
        if (kept.position > removed)
            --kept.position;
        // With -1, a plain removal, nothing is shifted back up.
        if (inserted >= 0 && kept.position >= inserted)
            ++kept.position;
    }
}

void QMainViewWidget::onDockedChanged()
{
    // Docking changes whether the pages start below the header or under it, and the new state is
    // written at once.
    updateWidgetsGeometry();
    saveNow();
}

void QMainViewWidget::resizeEvent(QResizeEvent* event)
{
    QViewWidget::resizeEvent(event);
    updateWidgetsGeometry();
}

void QMainViewWidget::updateWidgetsGeometry()
{
    // The header's height is its maximum height, whether or not it currently shows.
    const int h = m_header->maximumHeight();
    if (m_header->isDocked())
        m_pages->setGeometry(0, h, width(), height() - h);
    else
        m_pages->setGeometry(0, 0, width(), height());
    // Slid out, the header sits one height above the top edge, out of sight; otherwise at the top.
    m_header->setHeaderGeometry(0, m_header->isSlidOut() ? -h : 0, width(), h);
}

bool QMainViewWidget::isLoggedIn() const
{
    QAdminManager* admin = m_kov ? m_kov->admin() : nullptr;
    return admin && admin->isLoggedIn();
}

void QMainViewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint onTabBar = tabBar()->mapFrom(this, event->pos());
    // Opens only over a tab, and only for an administrator logged in through the admin manager.
    if (tabBar()->tabAt(onTabBar) == -1 || !isLoggedIn())
        return;
    QMenu menu;
    menu.addAction(m_editAction);
    menu.addSeparator();
    menu.addAction(m_addAction);
    menu.addAction(m_removeAction);
    menu.addSeparator();
    const LoopGuard loop(this, &menu);
    menu.exec(event->globalPos());
}

bool QMainViewWidget::withinPanelOrHeader(QWidget* widget)
{
    // Walks up the parent chain, so a child deep inside a panel or the header counts too.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<QMainViewPanel*>(w) || qobject_cast<QMainViewHeader*>(w))
            return true;
    return false;
}

void QMainViewWidget::onMouseMoved(QWidget* w, QMouseEvent* e)
{
    // Moves with a button held, or over a panel or the header, do not steer the header.
    if (e->buttons() != Qt::NoButton || withinPanelOrHeader(w))
        return;
    onMouseEvent(w, e->pos());
}

void QMainViewWidget::onMouseDragMoved(QWidget* w, QDragMoveEvent* e)
{
    if (withinPanelOrHeader(w))
        return;
    onMouseEvent(w, e->pos());
}

void QMainViewWidget::onMouseEvent(QWidget* w, const QPoint& p)
{
    // Pointer moves steer only an undocked header.
    if (!w || m_header->isDocked())
        return;
    const QPoint g = w->mapToGlobal(p);
    if (m_header->isSlidOut()) {
        const QPoint corner = parentWidget() ? parentWidget()->mapToGlobal(pos()) : mapToGlobal(QPoint(0, 0));
        // The band reaches 3 pixels above and beside the view and 9 into it, 12 minus the 3 above.
        // Example: a view at screen y 100 takes y 97 to 108.
        const QRect zone(corner - QPoint(HeaderSlack, HeaderSlack),
                         QSize(frameGeometry().width() + 2 * HeaderSlack, HoverBand));
        if (zone.contains(g))
            m_header->slideIn();
        return;
    }
    // Each move outside the header starts another timer; hideHeader checks the pointer again when
    // one fires, so coming back in time keeps the header.
    if (!m_header->frameGeometry().contains(mapFromGlobal(g)))
        QTimer::singleShot(HeaderHideDelay, this, &QMainViewWidget::hideHeader);
}

void QMainViewWidget::hideHeader()
{
    if (m_header->isSlidOut())
        return;
    const QPoint corner = mapToGlobal(m_header->pos()) - QPoint(HeaderSlack, HeaderSlack);
    // The area spans 3 pixels left, right and above the header, but none below. Example: a header
    // at the view's top with height 40 keeps the pointer from y -3 to 39.
    const QRect keep(corner, m_header->frameGeometry().size() + QSize(2 * HeaderSlack, HeaderSlack));
    if (!keep.contains(QCursor::pos()))
        m_header->slideOut();
}


// The texts as the tabs show them, cut, not the full stored labels.
QStringList QMainViewWidget::tabTitles() const
{
    QStringList titles;
    for (int i = 0; i < tabBar()->count(); ++i)
        titles << tabBar()->tabText(i);
    return titles;
}

int QMainViewWidget::currentTab() const
{
    return tabBar()->currentIndex();
}

void QMainViewWidget::setCurrentTab(int index)
{
    tabBar()->setCurrentIndex(index);
}

void QMainViewWidget::setAutoShowPanels(bool enable)
{
    for (int i = 0; i < m_pages->count(); ++i)
        if (auto* page = qobject_cast<QMainViewBase*>(m_pages->widget(i)))
            page->setAutoShowPanels(enable);
}

bool QMainViewWidget::isHeaderDocked() const
{
    return m_header->isDocked();
}

void QMainViewWidget::setHeaderDocked(bool docked)
{
    m_header->setDocked(docked);
}

QList<QAction*> QMainViewWidget::currentViewActions() const
{
    const int index = currentTab();
    // Page index matches tab index, so the current tab's page is its view.
    QWidget* view = index == -1 ? nullptr : m_pages->widget(index);
    return view ? view->actions() : QList<QAction*>();
}
