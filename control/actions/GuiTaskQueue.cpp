/*
 * Returns the root's GUI-thread scheduler, cast to its task-queue interface, or null.
 */
#include "GuiTaskQueue.h"

#include "KovInterface.h"
#include "QKovTaskScheduler.h"

IfTaskQueue* guiTaskQueue(KovInterface* kov)
{
    QKovTaskScheduler* gui = kov ? kov->guiThread() : nullptr;
    return gui ? static_cast<IfTaskScheduler*>(gui) : nullptr;
}
