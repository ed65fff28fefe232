/*
 * Null-tolerant ways from the root to its GUI-thread scheduler, handed out as an IfTaskQueue
 * through IfTaskScheduler, and to core's device manager.
 */
#include "KovCoreAccess.h"

#include "IfApp.h"
#include "IfTaskScheduler.h"
#include "KovInterface.h"
#include "QKovTaskScheduler.h"

IfTaskQueue* guiTaskQueue(KovInterface* kov)
{
    QKovTaskScheduler* gui = kov ? kov->guiThread() : nullptr;
    return gui ? static_cast<IfTaskScheduler*>(gui) : nullptr;
}

IfDeviceManager* coreDeviceManager(KovInterface* kov)
{
    IfApp* app = kov ? kov->app() : nullptr;
    return app ? app->deviceManager() : nullptr;
}
