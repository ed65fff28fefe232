/*
 * Hosts a browser control made by QBrowserControlLibrary and drives it only through Qt's
 * meta-object system by method name, connecting to its signals by string. A bar of buttons and the
 * address line sits above it; arrangeAddressLine moves the address line between the buttons' row
 * and a row of its own as the width changes, and updateMenuHiddenState shows or hides parts of the
 * bar by login state and the hide flag. Bookmarks shown in the menu live in m_favorites. Each
 * change is also queued in m_pendingFavorites and replayed onto the stored list when saving under
 * the group's lock, and onto a freshly loaded list. The last page is read from local settings at
 * construction and written after each completed navigation.
 */
#include "QBrowserViewWidget.h"

#include "GlobalSettingsInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "QAdminManager.h"
#include "QBrowserControlLibrary.h"
#include "QBrowserFavoritesAction.h"
#include "QBrowserFavoritesDialog.h"
#include "SettingsManagerInterface.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const CurrentPageKey = "currentPageUrl";
const char* const HideButtonsKey = "hideButtonsOnLogout";
// The shared bookmark group is a settings object separate from the view's own global settings;
// save and load tell the two apart by pointer.
const char* const FavoritesGroup = "browserFavorites";
const char* const FavoritesKey = "favorites";

QString browserViewText(const char* text)
{
    return QCoreApplication::translate("QBrowserViewWidgetClass", text);
}

// An empty icon path leaves the button without an icon; the "..." and Bookmarks buttons show only
// text.
QToolButton* makeToolButton(QWidget* parent, const char* name, const QString& icon, const QString& toolTip,
                            const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    if (!icon.isEmpty())
        button->setIcon(QIcon(icon));
    button->setToolTip(toolTip);
    button->setText(text);
    button->setAutoRaise(true);
    return button;
}

} // namespace

QBrowserViewWidget::QBrowserViewWidget(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                                       GlobalSettingsInterface* global, const QVariantHash& context,
                                       QWidget* parent)
    : QViewWidget(kov, viewName, local, global, context, parent)
{
    setupUi();
    m_hideButtonsOnLogout = false;
    // The control may be null; every call into it below checks m_browser first.
    m_browser = QBrowserControlLibrary::createControl(m_activeXWidget, m_kov ? m_kov->appLog() : nullptr);
    if (m_browser)
        m_activeXWidget->layout()->addWidget(m_browser);

    // Without an admin manager there is no login signal, and the bar state changes only through
    // the hide flag.
    if (QAdminManager* admin = m_kov ? m_kov->admin() : nullptr)
        connect(admin, &QAdminManager::loginChanged, this, &QBrowserViewWidget::updateMenuHiddenState);
    // Return emits both returnPressed and editingFinished; connectWithUrl() clears the modified
    // flag first, so editingFinished does not navigate a second time.
    connect(m_urlLineEdit, &QLineEdit::returnPressed, this, QOverload<>::of(&QBrowserViewWidget::connectWithUrl));
    connect(m_urlLineEdit, &QLineEdit::editingFinished, this, &QBrowserViewWidget::onAddressEditingFinished);
    connect(m_backToolButton, &QToolButton::clicked, this, &QBrowserViewWidget::back);
    connect(m_forwardToolButton, &QToolButton::clicked, this, &QBrowserViewWidget::forward);
    connect(m_refreshToolButton, &QToolButton::clicked, this, &QBrowserViewWidget::refresh);
    connect(m_stopToolButton, &QToolButton::clicked, this, &QBrowserViewWidget::stop);
    connect(m_favoritesToolButton, &QToolButton::clicked, this, QOverload<>::of(&QBrowserViewWidget::addToFavorites));
    connect(m_configToolButton, &QToolButton::clicked, this, &QBrowserViewWidget::showConfigMenu);
    if (m_browser) {
        // String-based connections are checked only at run time; a signature the control lacks
        // leaves that signal unconnected.
        connect(m_browser, SIGNAL(CommandStateChange(int, bool)), this,
                SLOT(on_WebBrowser_CommandStateChange(int, bool)));
        connect(m_browser, SIGNAL(NavigateComplete(QString)), this, SLOT(on_WebBrowser_NavigateComplete(QString)));
        connect(m_browser, SIGNAL(navigationRefused(QString)), this, SLOT(showCurrentPage()));
    }

    m_favoritesMenu = new QMenu(tr("Bookmarks"), this);
    m_goToToolButton->setMenu(m_favoritesMenu);
    m_goToToolButton->setPopupMode(QToolButton::InstantPopup);
    // The stylesheet hides the drop-down arrow, leaving only the button's text.
    m_goToToolButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));

    if (SettingsManagerInterface* settings = m_kov ? m_kov->settingsManager() : nullptr) {
        // The destructor deletes this settings object, so the view owns it.
        m_favoritesSettings = settings->globalSettings(QLatin1String(FavoritesGroup));
        m_favoritesSettings->setObserver(this);
        m_favoritesSettings->load();
    }
    updateMenuHiddenState();
    loadSettings();
    // Navigating to the stored page comes last, once the control and its signals are wired.
    loadCurrentPage();
}

QBrowserViewWidget::~QBrowserViewWidget()
{
    if (m_favoritesSettings) {
        // A change still waiting for the lock is written now if the lock is
        // free: the save reads the stored list first, so nothing another view
        // wrote is lost by taking it without a reload.
        if (!m_pendingFavorites.isEmpty() && !m_favoritesSettings->hasLock()) {
            m_favoritesSettings->validate();
            m_favoritesSettings->lock();
        }
        m_favoritesSettings->save();
    }
    // The favorites group is saved and deleted separately from the view's own settings.
    saveSettings();
    delete m_favoritesSettings;
    m_favoritesSettings = nullptr;
}

void QBrowserViewWidget::setupUi()
{
    setObjectName(QStringLiteral("QBrowserViewWidgetClass"));
    resize(535, 387);
    setWindowTitle(browserViewText("QBrowserViewWidget"));

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(6);
    m_verticalLayout->setContentsMargins(11, 11, 11, 11);

    m_buttonsWidget = new QWidget(this);
    m_buttonsWidget->setObjectName(QStringLiteral("buttonsWidget"));
    auto* barLayout = new QVBoxLayout(m_buttonsWidget);
    m_barLayout = barLayout;
    barLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    barLayout->setSpacing(6);
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout();
    m_buttonsLayout = buttons;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    buttons->setSizeConstraint(QLayout::SetMinimumSize);
    barLayout->addLayout(buttons);

    m_backToolButton = makeToolButton(m_buttonsWidget, "backToolButton", QStringLiteral(":/icons/back.png"),
                                      browserViewText("Back"), QString());
    m_backToolButton->setEnabled(false);
    m_forwardToolButton = makeToolButton(m_buttonsWidget, "forwardToolButton", QStringLiteral(":/icons/forward.png"),
                                         browserViewText("Forward"), QString());
    m_forwardToolButton->setEnabled(false);
    m_refreshToolButton = makeToolButton(m_buttonsWidget, "refreshToolButton",
                                         QStringLiteral(":/icons/browser_refresh.png"), browserViewText("Reload"),
                                         QString());
    m_stopToolButton = makeToolButton(m_buttonsWidget, "stopToolButton", QStringLiteral(":/icons/browser_stop.png"),
                                      browserViewText("Stop"), QString());
    m_urlLineEdit = new QLineEdit(m_buttonsWidget);
    m_urlLineEdit->setObjectName(QStringLiteral("urlLineEdit"));
    m_urlLineEdit->setToolTip(browserViewText("URL"));
    m_favoritesToolButton = makeToolButton(m_buttonsWidget, "favoritesToolButton",
                                           QStringLiteral(":/icons/favorites.png"), browserViewText("Add bookmark"),
                                           QString());
    m_configToolButton = makeToolButton(m_buttonsWidget, "configToolButton", QStringLiteral(":/icons/config.png"),
                                        QString(), browserViewText("..."));
    m_goToToolButton = makeToolButton(m_buttonsWidget, "goToToolButton", QString(), QString(),
                                      browserViewText("Bookmarks"));
    // The address line must sit at index 4 of the buttons' row; arrangeAddressLine swaps it with a
    // stretch at that exact index.
    for (QWidget* widget : {static_cast<QWidget*>(m_backToolButton), static_cast<QWidget*>(m_forwardToolButton),
                            static_cast<QWidget*>(m_refreshToolButton), static_cast<QWidget*>(m_stopToolButton),
                            static_cast<QWidget*>(m_urlLineEdit), static_cast<QWidget*>(m_favoritesToolButton),
                            static_cast<QWidget*>(m_configToolButton), static_cast<QWidget*>(m_goToToolButton)})
        buttons->addWidget(widget);
    m_verticalLayout->addWidget(m_buttonsWidget);

    m_activeXWidget = new QWidget(this);
    m_activeXWidget->setObjectName(QStringLiteral("activeXWidget"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    m_activeXWidget->setSizePolicy(policy);
    // The zero-margin layout is where the constructor adds the browser control.
    auto* container = new QVBoxLayout(m_activeXWidget);
    container->setContentsMargins(0, 0, 0, 0);
    m_verticalLayout->addWidget(m_activeXWidget);
}

bool QBrowserViewWidget::isAdministrator() const
{
    QAdminManager* admin = m_kov ? m_kov->admin() : nullptr;
    return admin && admin->isLoggedIn();
}

// Calls without arguments; a missing method or missing control is ignored and nothing is returned.
void QBrowserViewWidget::callControl(const char* member)
{
    if (m_browser)
        QMetaObject::invokeMethod(m_browser, member);
}

// Stays an empty string when there is no control or the call fails.
QString QBrowserViewWidget::readControl(const char* member) const
{
    QString result;
    if (m_browser)
        QMetaObject::invokeMethod(m_browser, member, Q_RETURN_ARG(QString, result));
    return result;
}

void QBrowserViewWidget::connectWithUrl(const QString& url)
{
    if (m_browser)
        QMetaObject::invokeMethod(m_browser, "Navigate", Q_ARG(QString, url));
}

void QBrowserViewWidget::connectWithUrl()
{
    // Clearing the flag before navigating keeps the following editingFinished from navigating
    // again.
    m_urlLineEdit->setModified(false);
    connectWithUrl(m_urlLineEdit->text());
}

void QBrowserViewWidget::onAddressEditingFinished()
{
    // Return has navigated already; a click into the page must not reload it
    // nor lose the operator's unfinished text.
    if (m_urlLineEdit->isModified())
        connectWithUrl();
}

void QBrowserViewWidget::showCurrentPage()
{
    m_urlLineEdit->setText(readControl("LocationURL"));
}

void QBrowserViewWidget::back()
{
    callControl("GoBack");
}

void QBrowserViewWidget::forward()
{
    callControl("GoForward");
}

void QBrowserViewWidget::stop()
{
    callControl("Stop");
}

void QBrowserViewWidget::home()
{
    callControl("GoHome");
}

void QBrowserViewWidget::refresh()
{
    callControl("Refresh");
}

void QBrowserViewWidget::on_WebBrowser_CommandStateChange(int cmd, bool on)
{
    // Value 1 drives the Forward button and value 2 the Back button; other values are ignored.
    if (cmd == 1)
        m_forwardToolButton->setEnabled(on);
    else if (cmd == 2)
        m_backToolButton->setEnabled(on);
}

void QBrowserViewWidget::on_WebBrowser_NavigateComplete(const QString& url)
{
    m_urlLineEdit->setText(url);
    // The saved address is read back from the control rather than taken from the signal's
    // argument.
    saveCurrentPage();
}

void QBrowserViewWidget::saveCurrentPage()
{
    if (!m_localSettings)
        return;
    const QString url = readControl("LocationURL");
    // m_lastUrl is set by loadCurrentPage too, so returning to the stored page writes nothing.
    if (url == m_lastUrl)
        return;
    m_localSettings->setValue(QLatin1String(CurrentPageKey), url);
    m_lastUrl = url;
}

void QBrowserViewWidget::loadCurrentPage()
{
    if (!m_localSettings)
        return;
    m_lastUrl = m_localSettings->value(QLatin1String(CurrentPageKey)).toString();
    // An unset key gives an empty address, which is passed to Navigate as it is.
    connectWithUrl(m_lastUrl);
}

void QBrowserViewWidget::resizeEvent(QResizeEvent* event)
{
    QViewWidget::resizeEvent(event);
    arrangeAddressLine();
}

void QBrowserViewWidget::arrangeAddressLine()
{
    // What the row's buttons take, and what is left for the address line.
    int buttonsWidth = 0;
    // Only visible buttons count, each with the layout spacing; the address line itself is left
    // out.
    for (QWidget* button : {static_cast<QWidget*>(m_backToolButton), static_cast<QWidget*>(m_forwardToolButton),
                            static_cast<QWidget*>(m_refreshToolButton), static_cast<QWidget*>(m_stopToolButton),
                            static_cast<QWidget*>(m_favoritesToolButton), static_cast<QWidget*>(m_configToolButton),
                            static_cast<QWidget*>(m_goToToolButton)}) {
        if (!button->isHidden())
            buttonsWidth += button->sizeHint().width() + m_buttonsLayout->spacing();
    }
    const QMargins margins = m_verticalLayout->contentsMargins();
    const int room = width() - margins.left() - margins.right() - buttonsWidth;
    // Room for an address of about 32 characters.
    const bool ownRow = room < m_urlLineEdit->fontMetrics().averageCharWidth() * 32;
    const bool inOwnRow = m_barLayout->indexOf(m_urlLineEdit) >= 0;
    // Nothing moves unless the wanted place differs from the current one, so repeated resizes do
    // not rebuild the layout.
    if (ownRow == inOwnRow)
        return;
    if (ownRow) {
        m_buttonsLayout->removeWidget(m_urlLineEdit);
        // The stretch holds index 4 while the line is away and pushes the remaining buttons to the
        // right; the other branch deletes that spacer and puts the line back at the same index.
        m_buttonsLayout->insertStretch(4, 1);
        m_barLayout->addWidget(m_urlLineEdit);
    } else {
        m_barLayout->removeWidget(m_urlLineEdit);
        delete m_buttonsLayout->takeAt(4);
        m_buttonsLayout->insertWidget(4, m_urlLineEdit);
    }
}

void QBrowserViewWidget::updateMenuHiddenState()
{
    // An administrator sees the whole bar, anyone else sees it without the options and "Add
    // bookmark" buttons, and with the hide flag set the whole bar is hidden.
    if (isAdministrator()) {
        m_buttonsWidget->show();
        m_configToolButton->show();
        m_favoritesToolButton->show();
    } else if (m_hideButtonsOnLogout) {
        m_buttonsWidget->hide();
    } else {
        // Shown again, should the flag have been cleared while the bar was hidden.
        m_buttonsWidget->show();
        m_configToolButton->hide();
        m_favoritesToolButton->hide();
    }
    // Showing or hiding buttons changes the width they take, so the address line's place is
    // checked again.
    arrangeAddressLine();
}

void QBrowserViewWidget::showConfigMenu()
{
    if (!isAdministrator())
        return;
    QMenu menu(this);
    QAction* hide = menu.addAction(tr("Hide navigation bar when not in administrator mode"));
    hide->setCheckable(true);
    hide->setChecked(m_hideButtonsOnLogout);
    // triggered passes the new checked state, which becomes the flag.
    connect(hide, &QAction::triggered, this, &QBrowserViewWidget::toggleHidingButtonsOnLogout);
    const LoopGuard loop(this, &menu);
    menu.exec(QCursor::pos());
}

void QBrowserViewWidget::toggleHidingButtonsOnLogout(bool on)
{
    if (on == m_hideButtonsOnLogout)
        return;
    m_hideButtonsOnLogout = on;
    updateMenuHiddenState();
    setModified();
}

bool QBrowserViewWidget::save(GlobalSettingsInterface* settings)
{
    // Without the lock nothing is written and false is returned; otherwise the result is whether
    // unlocking succeeded.
    if (!settings || !settings->lock())
        return false;
    if (settings == m_favoritesSettings)
        saveFavorites();
    else
        settings->setValue(QLatin1String(HideButtonsKey), m_hideButtonsOnLogout);
    return settings->unlock();
}

void QBrowserViewWidget::load(GlobalSettingsInterface* settings)
{
    if (!settings)
        return;
    // The favorites group fills the bookmark list; any other settings object supplies the hide
    // flag.
    if (settings == m_favoritesSettings) {
        loadFavorites();
    } else {
        m_hideButtonsOnLogout = settings->value(QLatin1String(HideButtonsKey), false).toBool();
        updateMenuHiddenState();
    }
    settings->validate();
    // Changes that found the lock taken go in now that it was let go.
    if (settings == m_favoritesSettings && !m_pendingFavorites.isEmpty())
        m_favoritesSettings->modify();
}

void QBrowserViewWidget::saveFavorites()
{
    // Read, change, write under the lock: what other views stored since this
    // view last read the list stays.
    QVariantMap stored = m_favoritesSettings->value(QLatin1String(FavoritesKey)).toMap();
    // Pending changes are replayed in the order they were made onto the list just read.
    for (const QBrowserFavoritesChange& change : qAsConst(m_pendingFavorites))
        change.applyTo(stored);
    m_favoritesSettings->setValue(QLatin1String(FavoritesKey), stored);
    m_pendingFavorites.clear();
    // The list in memory becomes the merged stored list, so the menu also shows bookmarks other
    // views saved.
    m_favorites = stored;
    updateFavoritesMenu();
}

void QBrowserViewWidget::loadFavorites()
{
    m_favorites = m_favoritesSettings->value(QLatin1String(FavoritesKey)).toMap();
    // Reapplying the pending changes keeps this view's unsaved changes in the menu when a load
    // replaces the list.
    for (const QBrowserFavoritesChange& change : qAsConst(m_pendingFavorites))
        change.applyTo(m_favorites);
    updateFavoritesMenu();
}

void QBrowserViewWidget::changeFavorites(const QVector<QBrowserFavoritesChange>& changes)
{
    if (changes.isEmpty())
        return;
    for (const QBrowserFavoritesChange& change : changes) {
        change.applyTo(m_favorites);
        // Without a favorites group, changes are kept only in m_favorites and are never queued for
        // saving.
        if (m_favoritesSettings)
            m_pendingFavorites.append(change);
    }
    updateFavoritesMenu();
    // Refused while another view holds the lock: this view is then asked to
    // load once that view lets go, and takes the lock from there.
    if (m_favoritesSettings)
        m_favoritesSettings->modify();
}

void QBrowserViewWidget::updateFavoritesMenu()
{
    // The actions are parented to the menu, so clear deletes them together with their connections.
    m_favoritesMenu->clear();
    for (auto it = m_favorites.constBegin(); it != m_favorites.constEnd(); ++it) {
        auto* action = new QBrowserFavoritesAction(m_kov, it.key(), m_favoritesMenu);
        action->setUrl(it.value().toString());
        m_favoritesMenu->addAction(action);
        connect(action, QOverload<const QString&>::of(&QBrowserFavoritesAction::triggered), this,
                QOverload<const QString&>::of(&QBrowserViewWidget::connectWithUrl));
    }
    m_favoritesMenu->addSeparator();
    QAction* manage = m_favoritesMenu->addAction(tr("Manage bookmarks ..."));
    connect(manage, &QAction::triggered, this, &QBrowserViewWidget::manageFavorites);
    manage->setVisible(isAdministrator());
    if (QAdminManager* admin = m_kov ? m_kov->admin() : nullptr)
        connect(admin, &QAdminManager::loginChanged, manage, &QAction::setVisible);
}

bool QBrowserViewWidget::addToFavorites(const QString& title, const QString& url)
{
    // An existing name is refused rather than overwritten.
    if (!isAdministrator() || title.isEmpty() || url.isEmpty() || m_favorites.contains(title))
        return false;
    changeFavorites({QBrowserFavoritesChange::store(title, url)});
    return true;
}

void QBrowserViewWidget::addToFavorites()
{
    if (!isAdministrator())
        return;
    const QString title = readControl("LocationName");
    const QString url = readControl("LocationURL");
    bool confirmed = false;
    const LoopGuard loop(this);
    QString name = QInputDialog::getText(this, tr("Web browser"), tr("Enter name of your bookmark:"),
                                         QLineEdit::Normal, title, &confirmed);
    if (!loop.ownerAlive())
        return;
    // A cancelled prompt becomes an empty name, so the add fails and the next line returns without
    // a message.
    if (!confirmed)
        name.clear();
    if (addToFavorites(name, url) || !confirmed)
        return;
    QString message;
    // For a confirmed name that failed, the message checks an empty name first, then an empty URL,
    // and otherwise reports a duplicate.
    if (name.isEmpty())
        message = tr("Bookmark name is empty !");
    else if (url.isEmpty())
        message = tr("URL is empty !");
    else
        message = tr("Bookmark with this name already exists !");
    QMessageBox::critical(this, tr("Web browser"), message, QMessageBox::Ok);
}

void QBrowserViewWidget::removeFromFavorites(const QString& title)
{
    if (!isAdministrator() || !m_favorites.contains(title))
        return;
    changeFavorites({QBrowserFavoritesChange::remove(title)});
}

void QBrowserViewWidget::manageFavorites()
{
    if (!isAdministrator())
        return;
    QBrowserFavoritesDialog dialog(this, Qt::WindowFlags());
    dialog.setFavorites(m_favorites);
    const LoopGuard loop(this, &dialog);
    // Nothing changes unless the dialog was accepted, the guard's owner still exists and the
    // dialog recorded an edit.
    if (dialog.exec() != QDialog::Accepted || !loop.ownerAlive() || !dialog.isModified())
        return;
    // The edited list is turned into changes against the list the dialog was filled from, which
    // then go through the same queue as single additions.
    changeFavorites(QBrowserFavoritesChange::between(m_favorites, dialog.favorites()));
}
