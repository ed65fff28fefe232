/*
 * Holds one browser test environment shared by the whole program: a singleton owning a temporary
 * folder, a settings manager connected to server "c1", an admin manager, a view manager, a local
 * page file and a page server. All of these are wired into its kov before the views are
 * registered. makeView builds browser views through the view manager and shows them. The stored*
 * helpers read the settings file directly, while storeFavorites writes through a locked global
 * handle. ModalScript polls for the active modal widget every 20 ms and hands each new one to the
 * next queued handler, rejecting any that come with none queued.
 */
#include "BrowserTestRig.h"

#include "ApplicationFolder.h"
#include "GlobalSettingsInterface.h"
#include "KovRegistrations.h"
#include "LocalSettingsFile.h"
#include "QAdminManager.h"
#include "QBrowserViewWidget.h"
#include "QSettingsManager.h"
#include "QViewManager.h"
#include "TestPageServer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// As the host program does before its application object exists, which the
// shared test main makes: the browser engine draws with shared OpenGL
// contexts. Only this program asks for them, so the other test programs
// start no OpenGL at all.
const bool SharedGlContexts = [] {
    // The attribute has to be set before the application object exists, so it runs during static
    // initialisation, before main.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

} // namespace

BrowserTestRig& BrowserTestRig::instance()
{
    // A function-local static: made on first call and kept until the program exits.
    static BrowserTestRig rig;
    return rig;
}

BrowserTestRig::BrowserTestRig()
    : m_dir(std::make_unique<QTemporaryDir>())
    , m_settings(std::make_unique<QSettingsManager>())
    , m_admin(std::make_unique<QAdminManager>())
    , m_views(std::make_unique<QViewManager>())
{
    setApplicationFolder(QStringLiteral(KOV_APP_DIR));
    setLocalSettingsFile(m_dir->path());
    m_settings->setSettingsPath(m_dir->path());
    // Connected once for the whole program; tests log in and out but never reconnect.
    m_settings->connectServer(QStringLiteral("c1"));
    m_views->init();

    // The page file is written before the server is built, since the server takes its address.
    QFile file(m_dir->filePath(QStringLiteral("page.html")));
    if (file.open(QIODevice::WriteOnly))
        file.write("<!DOCTYPE html><html><head><title>File page</title></head><body>File page</body></html>");
    file.close();
    m_server = std::make_unique<TestPageServer>(filePage());

    m_kov.parts.settingsManager = m_settings.get();
    m_kov.parts.settings = m_settings.get();
    m_kov.parts.adminManager = m_admin.get();
    m_kov.parts.admin = m_admin.get();
    m_kov.parts.views = m_views.get();
    // Views are registered only after the kov's parts point at the managers above.
    registerViews(&m_kov);
}

std::unique_ptr<QBrowserViewWidget> BrowserTestRig::makeView(LocalSettingsInterface* local, const QString& globalGroup)
{
    // An empty group name gives no global settings handle.
    GlobalSettingsInterface* global = globalGroup.isEmpty() ? nullptr : m_settings->globalSettings(globalGroup);
    QWidget* made = m_views->createView(nullptr, QStringLiteral("WebView"), local, global, QVariantHash());
    auto* view = qobject_cast<QBrowserViewWidget*>(made);
    if (view) {
        view->resize(640, 480);
        view->show();
        // Waits until the view is exposed, but only warns if it is not, so the test carries on.
        if (!QTest::qWaitForWindowExposed(view))
            qWarning("the browser view was not shown");
    }
    // Null when the made widget is not a browser view.
    return std::unique_ptr<QBrowserViewWidget>(view);
}

std::unique_ptr<QBrowserViewWidget> BrowserTestRig::makeView(const QString& localGroup, const QString& globalGroup)
{
    // An empty local group name gives no local settings handle.
    return makeView(localGroup.isEmpty() ? nullptr : m_settings->localSettings(localGroup), globalGroup);
}

QString BrowserTestRig::pageA() const
{
    return m_server->url(QStringLiteral("/a"));
}

QString BrowserTestRig::pageB() const
{
    return m_server->url(QStringLiteral("/b"));
}

QString BrowserTestRig::filePage() const
{
    return QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("page.html"))).toString();
}

int BrowserTestRig::requests(const QString& path) const
{
    return m_server->requests(path);
}

void BrowserTestRig::logIn()
{
    m_admin->logIn(QString());
}

void BrowserTestRig::logOut()
{
    m_admin->logOut();
}

QVariant BrowserTestRig::storedValue(const QString& group, const QString& key) const
{
    // Reads the ini file the manager keeps for the group, under key "group/key", so it shows what
    // was written to disk rather than what a handle holds.
    QSettings file(m_settings->filePath(group), QSettings::IniFormat);
    return file.value(group + QLatin1Char('/') + key);
}

QVariantMap BrowserTestRig::storedFavorites() const
{
    return storedValue(QStringLiteral("browserFavorites"), QStringLiteral("favorites")).toMap();
}

void BrowserTestRig::storeFavorites(const QVariantMap& favorites)
{
    std::unique_ptr<GlobalSettingsInterface> peer(m_settings->globalSettings(QStringLiteral("browserFavorites")));
    peer->validate();
    // When the lock is refused, nothing is written and no error is reported.
    if (peer->lock()) {
        peer->setValue(QStringLiteral("favorites"), favorites);
        peer->unlock();
    }
}

ModalScript::ModalScript()
    : m_timer(new QTimer)
{
    // Polls every 20 ms until the script is destroyed.
    m_timer->setInterval(20);
    QObject::connect(m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer->start();
}

ModalScript::~ModalScript()
{
    delete m_timer;
}

void ModalScript::then(Handler handler)
{
    m_handlers.append(std::move(handler));
}

void ModalScript::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // Returns when no modal is showing, or when the one showing has not become visible yet.
    if (!modal || !modal->isVisible())
        return;
    // A QPointer goes null once its widget is deleted, so a new modal at a freed address does not
    // match an old entry.
    for (const QPointer<QWidget>& seen : qAsConst(m_seen))
        if (seen == modal)
            return;
    m_seen.append(modal);
    // With no handler queued, the modal is counted, its text kept for the failure message, and
    // then rejected so the test does not hang.
    if (m_handlers.isEmpty()) {
        ++m_unexpected;
        m_unexpectedTexts.append(dialogText(modal));
        rejectDialog(modal);
        return;
    }
    Handler handler = m_handlers.takeFirst();
    ++m_handled;
    // Run apart from the poll: a handler may open the next dialog and wait in
    // its event loop, where this timer must keep polling.
    QTimer::singleShot(0, modal, [handler, modal] { handler(modal); });
}

QWidget* browserControlOf(QBrowserViewWidget* view)
{
    // The browser engine's widget is the direct child of "activeXWidget" whose class name is
    // "BrowserControl".
    auto* container = view->findChild<QWidget*>(QStringLiteral("activeXWidget"));
    const QList<QWidget*> children = container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (qstrcmp(child->metaObject()->className(), "BrowserControl") == 0)
            return child;
    }
    return nullptr;
}

void typeAddress(QBrowserViewWidget* view, const QString& text)
{
    auto* line = view->findChild<QLineEdit*>(QStringLiteral("urlLineEdit"));
    // Selects the old address so that the typed text replaces it.
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

QString addressLine(QBrowserViewWidget* view)
{
    return view->findChild<QLineEdit*>(QStringLiteral("urlLineEdit"))->text();
}

bool showsPage(QBrowserViewWidget* view, const QString& url)
{
    // Both the control's reported location and the address line must show the address.
    return controlText(view, "LocationURL") == url && addressLine(view) == url;
}

QStringList bookmarkMenu(QBrowserViewWidget* view)
{
    auto* button = view->findChild<QToolButton*>(QStringLiteral("goToToolButton"));
    QStringList texts;
    // Separators give "-" and hidden entries are skipped, so entries hidden without rights drop
    // out.
    for (QAction* action : button->menu()->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("-");
        else if (action->isVisible())
            texts << action->text();
    }
    return texts;
}

QString controlText(QBrowserViewWidget* view, const char* member)
{
    QString result;
    if (QWidget* control = browserControlOf(view))
        QMetaObject::invokeMethod(control, member, Q_RETURN_ARG(QString, result));
    return result;
}

QString dialogText(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        return box->text();
    if (auto* input = qobject_cast<QInputDialog*>(modal))
        return input->textValue();
    // A modal that is neither a message box nor an input dialog gives its class name.
    return modal->metaObject()->className();
}

void acceptInput(QWidget* modal, const QString& text)
{
    auto* input = qobject_cast<QInputDialog*>(modal);
    // A modal that is not an input dialog is rejected instead, so the script keeps moving.
    if (!input) {
        rejectDialog(modal);
        return;
    }
    input->setTextValue(text);
    input->accept();
}

void rejectDialog(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

void pressMessageButton(QWidget* modal, int button)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    // A modal that is not a message box is rejected instead of pressed.
    if (!box) {
        rejectDialog(modal);
        return;
    }
    box->button(QMessageBox::StandardButton(button))->click();
}
