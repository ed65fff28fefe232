#pragma once

#include "QViewFactory.h"

// The factory of a configuration page class T: pages are opened by name
// only, so the factory offers them for no panel, tab or layout cell.
template <class T>
class QGenericViewFactory : public QViewFactory<T>
{
public:
    explicit QGenericViewFactory(KovInterface* root) : QViewFactory<T>(root, 0) {}
};
