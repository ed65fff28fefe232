#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAxClassRegistry;
class QAxContainer;
class QCloseEvent;
class QLabel;
class QStackedWidget;
class QTimer;

// The host's window: the control, created by its ClassID through the
// registration file, fills it; a status line says whether the control
// loaded core and whether it is connected. The menu offers the container's
// setting of the administrator password.
class KovHostWindow : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY(KovHostWindow)

public:
    explicit KovHostWindow(QWidget* parent = nullptr);
    ~KovHostWindow() override;

    // Creates the control; false with errorString() when there is none.
    bool createControl(const QAxClassRegistry& registry);
    // Runs one "path.member args" call on the control and prints its result;
    // false, with the reason printed, when it fails. Calls that would carry a
    // password are refused.
    bool runCall(const QString& text);
    // Runs the calls in order. A call that starts a connection holds the
    // ones after it until the connection has settled (connected or not, at
    // most ConnectWaitMsecs), so they find the connected server's settings.
    void runCalls(const QStringList& calls);
    int failedCalls() const { return m_failedCalls; }
    // Calls still waiting when the window closed: they never run.
    int unrunCalls() const { return m_calls.size(); }

    static constexpr int ConnectWaitMsecs = 30000;
    // A PNG of the window is saved there when it closes.
    void setScreenshot(const QString& path) { m_screenshot = path; }

    QAxContainer* container() const { return m_container; }
    QString errorString() const { return m_error; }

    static const char* controlClassId();

public slots:
    void setAdministratorPassword();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void updateStatus();
    // While the control is disconnected the start screen covers it, made by
    // name through the control's view manager; it goes as soon as the state
    // leaves Disconnected.
    void followConnection();
    // Runs the queued calls until one leaves a connection being made.
    void runQueuedCalls();
    void giveUpConnectWait();

private:
    bool isConnecting();
    bool invoke(const QString& target, const QVariantList& arguments = {}, QVariant* result = nullptr);
    QObject* objectAt(const QString& target);
    void saveScreenshot();
    void warn(const QString& text);

    QStackedWidget* m_pages;
    QAxContainer* m_container;
    QPointer<QWidget> m_startScreen;
    QLabel* m_status;
    QPointer<QObject> m_connection;
    QString m_screenshot;
    QStringList m_calls;
    QTimer* m_connectWait;
    bool m_connectWaitOver = false;
    bool m_closed = false;
    int m_failedCalls = 0;
    QString m_error;
};
