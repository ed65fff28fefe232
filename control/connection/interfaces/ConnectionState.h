#pragma once

#include <QMetaType>

// The state of the control's one connection, as the connection manager
// publishes it with every change.
enum class ConnectionState
{
    Disconnected = 0,
    Connecting = 1,
    Connected = 2,
    Disconnecting = 3,
};

Q_DECLARE_METATYPE(ConnectionState)
