#pragma once

#include "QIfPtr.h"

#include <QBasicTimer>
#include <QList>
#include <QVariantHash>
#include <QWidget>

class GlobalSettingsInterface;
class IfGetOvraServerStates;
class IfObjectProxy;
class KovInterface;
class LocalSettingsInterface;
class QServerInfoView;
class QTimerEvent;
class QVBoxLayout;

// The configuration page of core's list of recording servers: one row per
// entry with address, port, login, password and the live connection state,
// a command to change the number of entries, and Apply to write the rows
// back. The states are polled without a wait dialog, one request at a time.
class QOvraConfigurationView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QOvraConfigurationView)

public:
    QOvraConfigurationView(KovInterface* root, const QString& name, LocalSettingsInterface* local,
                           GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QOvraConfigurationView() override;

private slots:
    void initView();
    void setServers();
    void applyChanges();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QServerInfoView* appendRow();
    void restartPoll();
    // The first row with data whose port is not one TCP can use; -1 when
    // every row is fine.
    int firstBadPort() const;

    KovInterface* m_root;
    QBasicTimer m_poll;
    QIfPtr<IfObjectProxy> m_proxy;
    QList<QServerInfoView*> m_rows;
    QIfPtr<IfGetOvraServerStates> m_pending;
    QVBoxLayout* m_rowLayout = nullptr;
};
