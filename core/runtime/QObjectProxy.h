#pragma once

#include "QObjectProxyBase.h"

class IfApp;
class QString;

// The plain named proxy of the "object", "scheduler" and "ovra" factories:
// a provider (a plug-in's connection, the scheduler service) attaches to it
// and serves what clients send.
class QObjectProxy final : public QObjectProxyBase<IfObjectProxy, IfObjectProxyService>
{
public:
    // Keeps neither the application nor the name.
    QObjectProxy(IfApp* app, const QString& name);
    ~QObjectProxy() override;
};
