#pragma once

#include "VideoLayerFactoryInterface.h"

#include <new>

// The layer factory of one layer class T: a QObject with the layer interface
// as its second base, whose constructor takes (root, widget, display) in
// this order. A display without a widget gets no layer of it.
template <class T>
class QVideoLayerFactoryDefault : public VideoLayerFactoryInterface
{
    Q_DISABLE_COPY(QVideoLayerFactoryDefault)

public:
    QVideoLayerFactoryDefault() = default;

    VideoLayerInterface* create(KovInterface* kov, QWidget* widget, VideoDisplayInterfaceEx* display) override
    {
        if (!widget)
            return nullptr;
        return new (std::nothrow) T(kov, widget, display);
    }
};
