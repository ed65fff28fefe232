#pragma once

#include "KovPluginInterface.h"

#include <QObject>
#include <QString>

class QAction;

// Stands in for the connection manager: a source of connection changes.
class ConnectionSource : public QObject
{
    Q_OBJECT

signals:
    void connectionStateChanged(bool connected);
};

// Stands in for the message center: the pop-up's feed, counting how often it
// is asked for the next message, which it answers with "nothing left".
class MessageSource : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void nextMessage()
    {
        ++nextCalls;
        emit currentMessageChanged(QString(), nullptr);
    }

    int nextCalls = 0;

signals:
    void currentMessageChanged(const QString& message, QAction* action);
    void messageCountChanged(int count);
};

// A built-in service with the plug-in interface; its set-up answer is chosen
// by the test.
class BuiltinService : public QObject, public KovPluginInterface
{
    Q_OBJECT
    Q_INTERFACES(KovPluginInterface)

public:
    BuiltinService(const QString& name, bool initResult)
        : m_initResult(initResult)
    {
        setObjectName(name);
    }
    bool init(const QString& folder, KovInterface*) override
    {
        initFolder = folder;
        return m_initResult;
    }
    void exit() override { ++exits; }

    QString initFolder;
    int exits = 0;

private:
    bool m_initResult;
};
