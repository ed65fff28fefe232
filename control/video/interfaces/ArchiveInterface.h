#pragma once

#include <QtPlugin>

class ArchivePlayerInterface;
class QObject;

// The archive players of the control, numbered like core's archive readers.
class ArchiveInterface
{
public:
    virtual int playerCount() = 0;
    // Null for a number outside 0 .. playerCount() - 1.
    virtual ArchivePlayerInterface* player(int index) = 0;
    virtual QObject* playerObject(int index) = 0;

protected:
    ~ArchiveInterface() = default;
};

Q_DECLARE_INTERFACE(ArchiveInterface, "com.ordex.Kov.ArchiveInterface/1.0")
