/*
 * Makes a readback layer for each display and remembers the newest one in `latest`.
 */
#include "TestReadbackFactory.h"

#include "TestReadbackLayer.h"

VideoLayerInterface* TestReadbackFactory::create(KovInterface*, QWidget*, VideoDisplayInterfaceEx*)
{
    return latest = new TestReadbackLayer(m_size);
}
