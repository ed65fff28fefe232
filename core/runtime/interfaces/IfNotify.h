#pragma once

#include "IfUnknownInterface.h"

class IfCallback;

// A notifier: calls each subscribed callback with the same arguments. Counted,
// with its own incRef and decRef at the end of its slot order.
class IfNotify : public IfUnknownInterface
{
public:
    static constexpr const Uuid& IID = IID_IfNotify;

    // Takes a reference on `callback`; the same pair may be subscribed twice.
    virtual bool subscribe(IfCallback* callback, int cookie) = 0;
    // False when no entry has that callback and cookie.
    virtual bool unsubscribe(IfCallback* callback, int cookie) = 0;
    virtual ~IfNotify() = default;
    virtual bool clear() = 0;
    virtual int incRef() = 0;
    virtual int decRef() = 0;
};
