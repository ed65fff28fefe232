/*
 * Main window that hosts the control in a container on a stacked widget, with a connection start
 * screen as a second page while the connection is down. createControl loads the control, finds its
 * connection object and follows its state changes. Command-line calls are queued and run in order,
 * but held while the connection reports state 1, for at most ConnectWaitMsecs per state. Each
 * state change clears the give-up flag and resumes the queue on a later event-loop turn. Closing
 * saves an optional screenshot, marks the window closed so no queued call runs, and closes the
 * container.
 */
#include "KovHostWindow.h"

#include "QAxClassRegistry.h"
#include "QAxCommand.h"
#include "QAxContainer.h"
#include "QViewManager.h"
#include "KovInterface.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

// Members that take a password as an argument: a command line is no place
// for one, it stays in the shell's history and the process list.
bool takesPassword(const QString& member)
{
    // Example: "setPassword" and "LOGIN" are refused; "logOut" is not.
    return member.contains(QLatin1String("password"), Qt::CaseInsensitive)
        || member.compare(QLatin1String("logIn"), Qt::CaseInsensitive) == 0;
}

QObject* objectOf(const QVariant& value)
{
    // Values that hold no object give null, so callers can treat plain results and missing objects
    // alike.
    return value.canConvert<QObject*>() ? value.value<QObject*>() : nullptr;
}

} // namespace

const char* KovHostWindow::controlClassId()
{
    return "{6EE2ACF1-8495-4738-8160-4176DA150EA5}";
}

KovHostWindow::KovHostWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_pages(new QStackedWidget(this))
    , m_container(new QAxContainer(m_pages))
    , m_status(new QLabel(this))
    , m_connectWait(new QTimer(this))
{
    // Single shot: the wait is given up once, then calls run until the next state change starts a
    // new wait.
    m_connectWait->setSingleShot(true);
    m_connectWait->setInterval(ConnectWaitMsecs);
    connect(m_connectWait, &QTimer::timeout, this, &KovHostWindow::giveUpConnectWait);
    m_pages->addWidget(m_container);
    setCentralWidget(m_pages);
    statusBar()->addWidget(m_status, 1);
    QMenu* menu = menuBar()->addMenu(tr("&Control"));
    QAction* password = menu->addAction(tr("Administrator password..."));
    connect(password, &QAction::triggered, this, &KovHostWindow::setAdministratorPassword);
    setWindowTitle(QStringLiteral("KOV"));
    resize(1280, 800);
}

KovHostWindow::~KovHostWindow() = default;

bool KovHostWindow::createControl(const QAxClassRegistry& registry)
{
    if (!m_container->setControl(registry, QString::fromLatin1(controlClassId()))) {
        m_error = m_container->errorString();
        m_status->setText(tr("No control: %1").arg(m_error));
        return false;
    }
    QVariant name;
    // The title changes only when the control gives a non-empty name.
    if (invoke(QStringLiteral("app.dealers.longName"), {}, &name) && !name.toString().isEmpty())
        setWindowTitle(name.toString());
    m_connection = objectAt(QStringLiteral("app.connection"));
    if (m_connection) {
        // String-based connections are resolved at run time; a signal the object lacks is simply
        // not connected.
        connect(m_connection, SIGNAL(connectionStateChanged(bool)), this, SLOT(updateStatus()));
        connect(m_connection, SIGNAL(connectionStateChanged(ConnectionState)), this, SLOT(followConnection()));
    }
    // Both run once here so the status and the shown page match the current state before any
    // signal arrives.
    updateStatus();
    followConnection();
    return true;
}

void KovHostWindow::runCalls(const QStringList& calls)
{
    // Appended, so calls from several runCalls come out in one order.
    m_calls += calls;
    runQueuedCalls();
}

void KovHostWindow::runQueuedCalls()
{
    // The control went with the window: what is left is reported, not run.
    while (!m_closed && !m_calls.isEmpty()) {
        // After a timed-out wait, calls run even while connecting, until followConnection clears
        // the flag.
        if (!m_connectWaitOver && isConnecting()) {
            if (!m_connectWait->isActive())
                m_connectWait->start();
            return; // resumed by the state change or by the time limit
        }
        m_connectWait->stop();
        // A failed call is counted and the queue goes on to the next one.
        if (!runCall(m_calls.takeFirst()))
            ++m_failedCalls;
    }
}

void KovHostWindow::giveUpConnectWait()
{
    std::fprintf(stderr, "kov-host: the connection did not settle within %d s; running the remaining calls\n",
                 ConnectWaitMsecs / 1000);
    m_connectWaitOver = true;
    runQueuedCalls();
}

bool KovHostWindow::isConnecting()
{
    QVariant state;
    // Without a connection object nothing counts as connecting, so calls never wait.
    return m_connection && invoke(QStringLiteral("app.connection.state"), {}, &state) && state.toInt() == 1;
}

void KovHostWindow::followConnection()
{
    // A new state ends any waiting; calls resume once this signal is done.
    m_connectWaitOver = false;
    // Deferred so the calls do not run inside the connection's own signal.
    if (!m_calls.isEmpty())
        QTimer::singleShot(0, this, &KovHostWindow::runQueuedCalls);
    QVariant state;
    // Only a readable state of 0 counts as disconnected; an unreadable state shows the control.
    const bool disconnected = m_connection && invoke(QStringLiteral("app.connection.state"), {}, &state)
        && state.toInt() == 0;
    if (!disconnected) {
        if (m_startScreen) {
            // The screen may be in the middle of its own click handler.
            m_pages->removeWidget(m_startScreen);
            m_startScreen->deleteLater();
        }
        m_pages->setCurrentWidget(m_container);
        return;
    }
    if (m_startScreen)
        return;
    auto* kov = qobject_cast<KovInterface*>(objectAt(QStringLiteral("app")));
    ViewManagerInterface* views = kov ? kov->views() : nullptr;
    // If no start screen can be made, the current page is left as it is and a later state change
    // tries again.
    m_startScreen = views ? views->createView(m_pages, QStringLiteral("ConnectionView"), nullptr, nullptr, {}) : nullptr;
    if (!m_startScreen)
        return;
    m_pages->addWidget(m_startScreen);
    m_pages->setCurrentWidget(m_startScreen);
}

bool KovHostWindow::invoke(const QString& target, const QVariantList& arguments, QVariant* result)
{
    if (m_container->invoke(target, arguments, result))
        return true;
    // m_error keeps the last failure for the warnings that show it.
    m_error = m_container->errorString();
    return false;
}

QObject* KovHostWindow::objectAt(const QString& target)
{
    QVariant value;
    return invoke(target, {}, &value) ? objectOf(value) : nullptr;
}

void KovHostWindow::updateStatus()
{
    // Before a control exists there is nothing to ask.
    if (!m_container->control())
        return;
    // The root makes its archive object only once core runs.
    const bool core = objectAt(QStringLiteral("app.archive")) != nullptr;
    QVariant connected;
    const bool isConnected = m_connection && invoke(QStringLiteral("app.connection.isConnected"), {}, &connected)
        && connected.toBool();
    m_status->setText(QStringLiteral("%1   |   %2")
                          .arg(core ? tr("Core loaded") : tr("Core not loaded"),
                               isConnected ? tr("Connected") : tr("Not connected")));
}

bool KovHostWindow::runCall(const QString& text)
{
    QAxCommand command;
    QString error;
    if (!QAxCommand::parse(text, &command, &error)) {
        std::fprintf(stderr, "kov-host: --call \"%s\": %s\n", qPrintable(text), qPrintable(error));
        return false;
    }
    // Only the last part of the path is checked, so "app.admin.setPassword" is refused by its
    // member name.
    if (takesPassword(command.target().last())) {
        std::fprintf(stderr,
                     "kov-host: --call %s refused: passwords are never taken from the command line; "
                     "use \"Administrator password...\"\n",
                     qPrintable(command.target().join('.')));
        return false;
    }
    QVariant result;
    if (!m_container->invoke(command, &result)) {
        std::fprintf(stderr, "kov-host: --call %s: %s\n", qPrintable(command.target().join('.')),
                     qPrintable(m_container->errorString()));
        return false;
    }
    QString shown = result.toString();
    // Objects are shown by class name, since their text form says nothing.
    if (QObject* object = objectOf(result))
        shown = QString("(%1)").arg(QLatin1String(object->metaObject()->className()));
    std::printf("kov-host: %s -> %s\n", qPrintable(command.target().join('.')),
                result.isValid() ? qPrintable(shown) : "done");
    std::fflush(stdout);
    updateStatus();
    return true;
}

void KovHostWindow::warn(const QString& text)
{
    QMessageBox::warning(this, windowTitle(), text);
}

void KovHostWindow::setAdministratorPassword()
{
    const QString title = tr("Administrator password");
    QVariant enabled;
    if (!invoke(QStringLiteral("app.admin.enabled"), {}, &enabled)) {
        warn(tr("The control has no administrator lock: %1").arg(m_error));
        return;
    }
    // With a password set, only who knows it may change it.
    bool loggedInHere = false;
    if (enabled.toBool()) {
        QVariant wasLoggedIn;
        // Recorded before logging in, so a session that was already open is not closed at the end.
        invoke(QStringLiteral("app.admin.isLoggedIn"), {}, &wasLoggedIn);
        bool ok = false;
        const QString current =
            QInputDialog::getText(this, title, tr("Current password:"), QLineEdit::Password, QString(), &ok);
        if (!ok)
            return;
        QVariant accepted;
        if (!invoke(QStringLiteral("app.admin.logIn"), {current}, &accepted) || !accepted.toBool()) {
            warn(tr("The password is not correct."));
            return;
        }
        loggedInHere = !wasLoggedIn.toBool();
    }
    bool ok = false;
    const QString first = QInputDialog::getText(this, title, tr("New password (empty: no lock):"),
                                                QLineEdit::Password, QString(), &ok);
    QString second;
    if (ok)
        second = QInputDialog::getText(this, title, tr("New password again:"), QLineEdit::Password, QString(), &ok);
    // Cancelling either dialog leaves ok false: nothing changes, but a login made here is still
    // undone below.
    if (ok && first != second)
        warn(tr("The two passwords differ; nothing was changed."));
    else if (ok && !(invoke(QStringLiteral("app.admin.setPassword"), {first})
                     && invoke(QStringLiteral("app.admin.enabled"), {!first.isEmpty()})))
        warn(tr("The password was not set: %1").arg(m_error));
    else if (ok)
        statusBar()->showMessage(first.isEmpty() ? tr("Administrator lock off") : tr("Administrator password set"),
                                 5000);
    if (loggedInHere)
        invoke(QStringLiteral("app.admin.logOut"));
}

void KovHostWindow::saveScreenshot()
{
    if (m_screenshot.isEmpty())
        return;
    // From the screen: the video cells are drawn by OpenGL into windows of
    // their own, which a widget's grab leaves black.
    QScreen* screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    // A null capture falls back to the widget's own grab.
    QPixmap picture = screen ? screen->grabWindow(winId()) : QPixmap();
    if (picture.isNull())
        picture = grab();
    if (picture.save(m_screenshot, "PNG")) {
        std::printf("kov-host: screenshot %dx%d saved to %s\n", picture.width(), picture.height(),
                    qPrintable(m_screenshot));
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "kov-host: cannot write the screenshot %s\n", qPrintable(m_screenshot));
    }
    // Cleared so the picture is saved once even if close events repeat.
    m_screenshot.clear();
}

void KovHostWindow::closeEvent(QCloseEvent* event)
{
    saveScreenshot();
    // Set before the container closes, so a deferred runQueuedCalls finds the queue closed.
    m_closed = true;
    m_connectWait->stop();
    // The container deletes the control, which stops core.
    m_container->close();
    QMainWindow::closeEvent(event);
}
