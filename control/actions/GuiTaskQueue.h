#pragma once

class IfTaskQueue;
class KovInterface;

// The GUI thread's task queue of the root, for callbacks of core notifiers
// that must run in the GUI thread; null without a root or its scheduler.
IfTaskQueue* guiTaskQueue(KovInterface* kov);
