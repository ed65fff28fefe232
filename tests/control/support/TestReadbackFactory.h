#pragma once

#include "VideoLayerFactoryInterface.h"

#include <QSize>

class TestReadbackLayer;

// Puts a readback layer of the size on top of every display made and
// remembers the newest; the display owns the layers.
class TestReadbackFactory : public VideoLayerFactoryInterface
{
public:
    explicit TestReadbackFactory(const QSize& size) : m_size(size) {}
    VideoLayerInterface* create(KovInterface* kov, QWidget* parent, VideoDisplayInterfaceEx* display) override;

    TestReadbackLayer* latest = nullptr;

private:
    QSize m_size;
};
