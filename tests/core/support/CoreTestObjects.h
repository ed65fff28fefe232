#pragma once

#include "IfApp.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "IfObjectManager.h"
#include "QIfPtr.h"

#include <QString>

namespace coretest {

// The application's object of that name and interface; null when none.
template <class If>
QIfPtr<If> object(IfApp* app, const QString& name)
{
    void* out = nullptr;
    QIfPtr<If> result;
    if (app->objectManager()->queryObject(name, If::IID, &out))
        result.adopt(static_cast<If*>(out));
    return result;
}

// The application's device entry of that name; null when none.
inline QIfPtr<IfDeviceInfo> device(IfApp* app, const QString& name)
{
    QIfPtr<IfDeviceInfo> result;
    if (IfDeviceManager* devices = app->deviceManager()) {
        IfDeviceInfo* out = nullptr;
        devices->device(name, &out);
        result.adopt(out);
    }
    return result;
}

} // namespace coretest
