#pragma once

#include <functional>

class IfTaskQueue;

// Runs `work` in the thread of the task queue (a display or archive thread)
// and waits until it ran. False when the queue did not take it or dropped it.
bool runInThread(IfTaskQueue* queue, const std::function<void()>& work);

// Runs `work` on a thread of its own and waits until it ended, without
// running the calling thread's events meanwhile.
void fromWorker(const std::function<void()>& work);
