#pragma once

#include "IfApp.h"
#include "IfObjectManager.h"
#include "QIfPtr.h"

#include <QString>

// The named object of core's object manager, asked for its interface IfX;
// empty when core is missing, no object has that name or it does not offer
// IfX. The holder keeps the one reference the caller gets.
template <class IfX>
QIfPtr<IfX> queryCoreObject(IfApp* app, const QString& name)
{
    QIfPtr<IfX> result;
    void* out = nullptr;
    if (app && app->objectManager() && app->objectManager()->queryObject(name, IfX::IID, &out) && out)
        result.adopt(static_cast<IfX*>(out));
    return result;
}
