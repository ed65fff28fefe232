#pragma once

class IfDeviceManager;
class IfTaskQueue;
class KovInterface;

// The GUI thread's task queue, over which core's notices become queued calls
// in the GUI thread; null when the root has no GUI-thread scheduler.
IfTaskQueue* guiTaskQueue(KovInterface* kov);

// core's device manager; null while core is not loaded.
IfDeviceManager* coreDeviceManager(KovInterface* kov);
