#pragma once

#include "QContextData.h"
#include "QIfPtr.h"

#include <QAction>
#include <QString>
#include <QTimer>
#include <QVariantHash>

#include <memory>

class IfVideoChannel;
class KovInterface;
class QCoreCallback;

// Shows one camera (the action id is its core object name) as the view of
// the context's window, or of the current window when the context names
// none. The icon blinks between states 1 and 2 every 500 ms while the
// camera reports motion, shows 2 while it has a picture and 3 without a
// video signal or without a provider; a channel core does not know leaves
// the action disabled and without text.
class QVideoAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QVideoAction)

public:
    QVideoAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);
    // Leaves every core notification before the channel is released.
    ~QVideoAction() override;

    bool isBlinking() const { return m_timer.isActive(); }

public slots:
    void onStateChanged();
    void onConfigChanged();
    void onConnectionChanged();
    void onTriggered();
    void onIconChanged(const QString& object);
    void onTimer();

private:
    void showState(int state);

    KovInterface* m_kov;
    int m_blinkPhase = 0;
    QTimer m_timer;
    QString m_windowName;
    QString m_objectName;
    QContextData m_context;
    std::unique_ptr<QCoreCallback> m_callbacks;
    QIfPtr<IfVideoChannel> m_channel;
};
