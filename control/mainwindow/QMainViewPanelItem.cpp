#include "QMainViewPanelItem.h"

#include "ConfirmQuestion.h"
#include "GlobalSettingsInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "QAdminManager.h"
#include "QControlDialog.h"
#include "QPanelItemTabWidget.h"
#include "QViewManager.h"
#include "RetiredViews.h"
#include "ShowRefusal.h"
#include "ShownText.h"
#include "UuidName.h"
#include "ViewFactoryFlags.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QSpacerItem>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const PanelItemContext = "QMainViewPanelItem";
// The add dialog's mode that offers the views a side panel may hold.
const int PanelDialogMode = 1;

const QString PanelItemUuidsKey = QStringLiteral("viewUuids");
const QString PanelItemTypesKey = QStringLiteral("viewTypes");
const QString TitlesKey = QStringLiteral("viewTitles");
const QString ContextsKey = QStringLiteral("viewContexts");

QString panelItemText(const char* source)
{
    return QCoreApplication::translate(PanelItemContext, source);
}

// The child settings of that name, or null without a parent group.
template <class Settings>
Settings* childOf(Settings* settings, const QString& name)
{
    return settings ? settings->child(name) : nullptr;
}

} // namespace

QMainViewPanelItem::QMainViewPanelItem(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                       GlobalSettingsInterface* global, const QVariantHash& context,
                                       int panelOrientation, QWidget* parent)
    : QViewWidget(kov, viewName, local, global, context, parent)
{
    setupForm();
    loadSettings();

    const bool bottom = panelOrientation == Qt::Horizontal;
    m_tabWidget->setTabPosition(bottom ? QTabWidget::West : QTabWidget::South);
    QWidget* toolBar = bottom ? m_verticalToolBar : m_horizontalToolBar;
    (bottom ? m_horizontalToolBar : m_verticalToolBar)->hide();
    QAdminManager* admin = m_kov ? m_kov->admin() : nullptr;
    toolBar->setVisible(admin && admin->isLoggedIn());
    if (admin)
        connect(admin, &QAdminManager::loginChanged, toolBar, &QWidget::setVisible);
}

QMainViewPanelItem::~QMainViewPanelItem() = default;

void QMainViewPanelItem::setupForm()
{
    setObjectName(QStringLiteral("QMainViewPanelItem"));
    setWindowTitle(panelItemText("QMainViewPanelItem"));
    resize(488, 318);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    m_horizontalToolBar = new QWidget(this);
    m_horizontalToolBar->setObjectName(QStringLiteral("horizontalToolBar"));
    auto* row = new QHBoxLayout(m_horizontalToolBar);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(1);
    row->setContentsMargins(1, 1, 1, 1);
    makeButton(row, "horizontalAddButton", ":/icons/add.png", "Add a new tab ...", "...");
    makeButton(row, "horizontalCloseButton", ":/icons/delete.png", "Close the current tab", "Close");
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(m_horizontalToolBar, 0, 1);

    m_tabWidget = new QPanelItemTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_tabWidget->setTabPosition(QTabWidget::South);
    grid->addWidget(m_tabWidget, 1, 1);

    m_verticalToolBar = new QWidget(this);
    m_verticalToolBar->setObjectName(QStringLiteral("verticalToolBar"));
    auto* column = new QVBoxLayout(m_verticalToolBar);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(1);
    column->setContentsMargins(1, 1, 1, 1);
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    makeButton(column, "verticalAddButton", ":/icons/add.png", "Add a new tab ...", "...");
    makeButton(column, "verticalCloseButton", ":/icons/delete.png", "Close the current tab", "...");
    grid->addWidget(m_verticalToolBar, 1, 2);
}

QToolButton* QMainViewPanelItem::makeButton(QBoxLayout* box, const char* name, const char* icon,
                                            const char* toolTip, const char* text)
{
    auto* button = new QToolButton(box->parentWidget());
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setIconSize(QSize(12, 12));
    button->setAutoRaise(true);
    button->setToolTip(panelItemText(toolTip));
    button->setText(panelItemText(text));
    box->addWidget(button);
    const bool add = QByteArray(name).endsWith("AddButton");
    if (add)
        connect(button, &QToolButton::released, this, &QMainViewPanelItem::onAddButton);
    else
        connect(button, &QToolButton::released, this, &QMainViewPanelItem::onCloseButton);
    return button;
}

QVariantHash QMainViewPanelItem::completedContext(const QString& type, QVariantHash context)
{
    // Each key is looked up once, which puts it into the hash: the stored
    // context always names all three. A missing number reads as 0, which is
    // a choice of its own and is kept.
    const QVariantHash own = m_context.toHash();
    QViewManager* views = m_kov ? m_kov->views() : nullptr;
    const auto flagged = [&](int flag) { return views && views->hasFlags(type, flag); };
    QVariant& window = context[QStringLiteral("window")];
    if (window.toString().isEmpty() && flagged(ViewBoundToWindow))
        window = own.value(QStringLiteral("window"));
    QVariant& number = context[QStringLiteral("archnum")];
    if (number.toInt() == -1 && flagged(ViewArchivePlayer))
        number = own.value(QStringLiteral("archnum"));
    QVariant& mode = context[QStringLiteral("archmode")];
    if (mode.toInt() == -1 && flagged(ViewStreamChoice))
        mode = own.value(QStringLiteral("archmode"));
    return context;
}

void QMainViewPanelItem::addView(const QString& type, const QString& title, const QString& name,
                                 QVariantHash context)
{
    Entry entry{name, type, title, context, nullptr};
    QViewManager* views = m_kov ? m_kov->views() : nullptr;
    if (views && views->isRegistered(type)) {
        context = completedContext(type, context);
        entry.context = context;
        QWidget* view = views->createView(m_tabWidget, type, childOf(m_localSettings, name),
                                          childOf(m_globalSettings, name), context);
        if (!view) {
            // The type is there but made nothing: the entry goes.
            if (!m_loading)
                saveNow();
            return;
        }
        entry.view = view;
        m_entries.append(entry);
        m_tabWidget->addTab(view, ShownText::cut(title));
    } else {
        // A type no factory serves now (that of a GUI plug-in that did not
        // load): the entry waits unshown and is kept as it is.
        m_entries.append(entry);
    }
    if (!m_loading)
        saveNow();
}

bool QMainViewPanelItem::refusedAtBound()
{
    // A new view goes to the end of the stored lists: past the bound, the
    // next start would not show it.
    if (m_entries.size() < MaxShownViews)
        return false;
    showRefusal(this, panelItemText("Add tab"),
                panelItemText("Can't add another tab: a panel holds at most %1 tabs!").arg(MaxShownViews));
    return true;
}

bool QMainViewPanelItem::addNewView()
{
    if (refusedAtBound())
        return false;
    QControlDialog dialog(m_kov, this, PanelDialogMode);
    const LoopGuard loop(this, &dialog);
    if (dialog.exec() != QDialog::Accepted || !loop.ownerAlive())
        return false;
    const QString type = dialog.type();
    // The stored lists may have been read again while the dialog ran.
    if (type.isEmpty() || refusedAtBound())
        return false;
    addView(type, dialog.name(), makeUuidName(type), dialog.contextValues());
    return true;
}

void QMainViewPanelItem::onAddButton()
{
    addNewView();
}

void QMainViewPanelItem::onCloseButton()
{
    if (m_tabWidget->count() <= 1) {
        emit removeRequested(m_viewName);
        return;
    }
    if (!confirmQuestion(this, panelItemText("Remove tab"), panelItemText("Are you sure you want to remove current tab?")))
        return;
    QWidget* view = m_tabWidget->currentWidget();
    if (!view)
        return;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).view == view) {
            m_entries.removeAt(i);
            break;
        }
    }
    m_tabWidget->removeTab(m_tabWidget->indexOf(view));
    RetiredViews::release(view);
    saveNow();
}

QVariantHash QMainViewPanelItem::storedLists() const
{
    QStringList uuids;
    QStringList types;
    QStringList titles;
    QVariantList contexts;
    for (const Entry& entry : m_entries) {
        uuids << entry.uuid;
        types << entry.type;
        // The tab shows its title cut; the entry keeps it whole.
        titles << entry.title;
        contexts << entry.context;
    }
    return {{PanelItemUuidsKey, uuids}, {PanelItemTypesKey, types}, {TitlesKey, titles}, {ContextsKey, contexts}};
}

void QMainViewPanelItem::saveNow()
{
    if (m_globalSettings)
        save(m_globalSettings);
}

bool QMainViewPanelItem::save(GlobalSettingsInterface* settings)
{
    if (!settings || !settings->lock())
        return false;
    settings->setValues(storedLists());
    return settings->unlock();
}

void QMainViewPanelItem::load(GlobalSettingsInterface* settings)
{
    if (!settings)
        return;
    const QVariantHash values = settings->values();
    const QStringList uuids = values.value(PanelItemUuidsKey).toStringList();
    const QStringList types = values.value(PanelItemTypesKey).toStringList();
    const QStringList titles = values.value(TitlesKey).toStringList();
    const QVariantList contexts = values.value(ContextsKey).toList();

    // Loaded again after another handle wrote the group: the stored tabs
    // replace the ones shown instead of being added to them.
    for (const Entry& entry : qAsConst(m_entries)) {
        if (!entry.view)
            continue;
        // The reload may come from inside a loop of the view: it waits, hidden.
        m_tabWidget->removeTab(m_tabWidget->indexOf(entry.view));
        RetiredViews::release(entry.view);
    }
    m_entries.clear();

    // Views made again from here save nothing until the handle is valid;
    // one save afterwards writes what the restore changed.
    m_loading = true;
    for (int i = 0; i < types.size(); ++i) {
        const QVariantHash context = i < contexts.size() ? contexts.at(i).toHash() : m_context.toHash();
        const QString name = i < uuids.size() && !uuids.at(i).isEmpty() ? uuids.at(i) : makeUuidName(types.at(i));
        if (i < MaxShownViews)
            addView(types.at(i), titles.value(i), name, context);
        else
            m_entries.append(Entry{name, types.at(i), titles.value(i), context, nullptr});
    }
    m_loading = false;
    settings->validate();

    // A one-entry list may come back from the file as a plain string: the
    // lists are compared as lists.
    const QVariantHash restored = storedLists();
    bool changed = restored.value(ContextsKey).toList() != contexts;
    for (const QString& key : {PanelItemUuidsKey, PanelItemTypesKey, TitlesKey})
        changed = changed || restored.value(key).toStringList() != values.value(key).toStringList();
    if (changed)
        save(settings);
}
