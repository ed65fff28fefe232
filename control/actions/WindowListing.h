#pragma once

#include <QString>

#include <functional>

class KovInterface;

// Calls `item` with the name and title of each window in the window
// manager's list that still has a window object, in list order.
void listWindows(KovInterface* kov, const std::function<void(const QString& name, const QString& title)>& item);
