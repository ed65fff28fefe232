#pragma once

#include "QIfPtr.h"

#include <QAction>
#include <QString>
#include <QVariantHash>

#include <memory>

class IfAudioChannel;
class KovInterface;
class QCoreCallback;

// Makes one audio channel (the action id is its core object name) the
// current audio channel, or clears it when it is current already. The icon
// shows state 1 while the channel is current, 2 while another is, 3 while no
// provider serves it; a channel core does not know leaves the action
// disabled and without text.
class QAudioAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QAudioAction)

public:
    QAudioAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);
    // Leaves every core notification before the channel is released.
    ~QAudioAction() override;

public slots:
    void onAudioChannelChanged();
    void onTriggered();
    void onConnectionChanged();
    void onIconChanged(const QString& object);

private:
    void showState(int state);
    // The text follows the channel's name.
    void takeName();

    KovInterface* m_kov;
    QString m_objectName;
    std::unique_ptr<QCoreCallback> m_callbacks;
    QIfPtr<IfAudioChannel> m_channel;
};
