#pragma once

class IfUnknownObject;

// One notification as QCallback hands it to its slots: valid only while the
// signal runs. While it waits and while the signal runs it holds one
// reference on the object.
struct QCallbackArgs
{
    IfUnknownObject* object = nullptr;
    void* data = nullptr;
    int value = 0;
};
