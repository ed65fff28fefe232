#pragma once

#include "IfObjectProxyObserver.h"

namespace coretest {

// A proxy observer that handles nothing and attaches nowhere: a provider for
// objects whose observer only has to exist.
class NullProxyObserver final : public IfObjectProxyObserver
{
public:
    void handle(IfMsgBase*) override {}
    bool attach(IfObjectProxyService*) override { return false; }
    bool attach(IfObjectManager*, const QString&) override { return false; }
    bool detach() override { return false; }
};

} // namespace coretest
