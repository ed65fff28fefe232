#pragma once

#include "KovAxExport.h"

class QCoreApplication;

// The application object of a process whose container has none: the layer
// makes one widget application before it creates the first object and keeps
// it for the rest of the process.
class KOVAX_EXPORT QAxApplication
{
public:
    // The process's application object, made when there is none.
    static QCoreApplication* ensure();
    // Whether the layer made the application object.
    static bool isOwn();
};
