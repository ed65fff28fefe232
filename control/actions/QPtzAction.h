#pragma once

#include <QAction>
#include <QVariantHash>

class KovInterface;
class PTZManagerInterface;

// A PTZ motion that runs while the action is held: checking it starts the
// motion at the shared speed, unchecking it stops it. Buttons and keys that
// honour "uncheckAfterRelease" check it on press and uncheck it on release.
// An action made for a parameter it does not know is disabled, has no text
// and sends nothing.
class QPtzAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(bool uncheckAfterRelease READ uncheckAfterRelease CONSTANT)
    Q_DISABLE_COPY(QPtzAction)

public:
    QPtzAction(KovInterface* kov, const QString& param, const QVariantHash& params, QObject* parent);

    bool uncheckAfterRelease() const { return true; }
    int speed() const { return m_speed; }

public slots:
    // Starts (ok) or stops the motion; the base has none.
    virtual void performAction(bool ok);
    void onSpeedChanged(int speed);

protected:
    // Sets the text of the parameter's direction: +1 for the first word, -1
    // for the second, 0 (and a disabled action without text) for any other.
    int directionOf(const QString& plus, const QString& plusText, const QString& minus, const QString& minusText);
    // Leaves the action disabled and without text.
    void markUnknown();
    // Sends the stop of a motion still held. Each motion calls it from its
    // own destructor, where its performAction is still reachable: an action
    // deleted while held (made for one call, or taken away with its key)
    // must not leave the camera moving.
    void stopIfHeld();
    // Null without a root or a PTZ manager.
    PTZManagerInterface* ptz() const;
    // Runs the manager's operation with direction x speed while held (ok)
    // and with 0 on release; nothing for direction 0 (an unknown parameter).
    void runDirected(void (PTZManagerInterface::*operation)(int), int direction, bool ok);

    KovInterface* m_kov;
    QString m_param;
    int m_speed = 400;
};
