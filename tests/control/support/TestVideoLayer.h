#pragma once

#include "VideoLayerInterface.h"

#include <QList>

// A video layer that does nothing; tests override what they watch.
class TestVideoLayer : public VideoLayerInterface
{
public:
    bool event(QEvent*) override { return false; }
    QList<QAction*> contextActions(const QPoint&, int) override { return {}; }
    void initialize(IfTaskScheduler*) override {}
    void frameReceived(int, IfFrame*) override {}
    void paint() override {}
    void geometryChanged() override {}
    void rebuild() override {}
    void clear() override {}
};
