#pragma once

#include <QString>
#include <QtPlugin>

class QWidget;
class VideoRendererInterface;

// Makes the renderer of one kind for a display's widget.
class VideoRendererFactoryInterface
{
public:
    virtual ~VideoRendererFactoryInterface() = default;
    virtual QString name() = 0;
    // Null when the widget cannot host this kind; the caller owns the result.
    virtual VideoRendererInterface* create(QWidget* widget) = 0;
};

Q_DECLARE_INTERFACE(VideoRendererFactoryInterface, "com.ordex.Kov.VideoRendererFactoryInterface/1.0")
