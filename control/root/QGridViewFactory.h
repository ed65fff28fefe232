#pragma once

#include "QGridLayoutView.h"
#include "QViewFactory.h"

// The factory of the grid views a window's layouts and layout groups are
// shown in; a class of its own for those two registrations.
class QGridViewFactory : public QViewFactory<QGridLayoutView>
{
public:
    using QViewFactory<QGridLayoutView>::QViewFactory;
};
