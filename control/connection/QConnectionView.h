#pragma once

#include "QConnectionAddress.h"
#include "QViewWidget.h"

class QConnectionListWidget;
class QLabel;
class QToolButton;

// The start screen of a window that is not connected: branding, a large
// clock, an exit button for full-screen use and, in the middle, the profile
// list. A click on a profile connects it, after completing it in the editor
// when connection data is missing; a profile just added is connected at once
// and marked as new. The connection is always started from the event loop,
// since the state change may make the host delete this view. A host that
// deletes it later while its editor, question or drag runs has it go once
// that loop has returned.
class QConnectionView : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QConnectionView)

public:
    QConnectionView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                    GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);

    QConnectionAddress pendingAddress() const { return m_pendingAddress; }

public slots:
    void connectAddress(const QConnectionAddress& address);
    void addressAdded(const QConnectionAddress& address);
    void queuedConnect();
    void exit();
    void updateLayout();

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    void updateClock();
    void queueConnect(const QConnectionAddress& address);

    QConnectionAddress m_pendingAddress;
    QWidget* m_connectTop = nullptr;
    QLabel* m_connectApplication = nullptr;
    QLabel* m_connectCompany = nullptr;
    QToolButton* m_connectExitButton = nullptr;
    QLabel* m_logo = nullptr;
    QWidget* m_connectBottom = nullptr;
    QLabel* m_connectTime = nullptr;
    QLabel* m_connectDate = nullptr;
    QWidget* m_connectBackground = nullptr;
    QConnectionListWidget* m_list = nullptr;
};
