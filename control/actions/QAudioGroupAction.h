#pragma once

#include <QDomElement>
#include <QString>
#include <QVariantHash>
#include <QWidgetAction>

class KovInterface;
class QCallback;
class QDomNode;
class QXmlComboBox;

// Chooses the current audio channel: in a toolbar a box lists the audio
// channels of the connected devices under the folder "Audio channels"
// ("audioGroup") and follows the current item; picking an entry makes it
// the current audio channel. Triggered, it clears the choice.
class QAudioGroupAction : public QWidgetAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QAudioGroupAction)

public:
    // Device changes waiting for the GUI thread; further ones are dropped.
    static constexpr int MaxQueuedEvents = 1000;

    QAudioGroupAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);
    ~QAudioGroupAction() override;

    // The folder "Audio channels" with the audio channels of every connected
    // device, appended to the node; there even when it stays empty.
    static QDomElement appendGroup(KovInterface* kov, QDomNode& parent);

public slots:
    void onDevicesChanged();
    void onAudioChannelChanged();
    void onTriggered();

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    void fill(QXmlComboBox* box);
    QList<QXmlComboBox*> boxes() const;
    // The current audio channel, "audioGroup" when none is chosen.
    QString selection() const;

    KovInterface* m_kov;
    // Owned as a child; detached first when the action goes.
    QCallback* m_callback = nullptr;
    // Set while the boxes follow the current item.
    bool m_following = false;
};
