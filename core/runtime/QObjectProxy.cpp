/*
 * Plain proxy whose constructor and destructor add nothing to QObjectProxyBase.
 */
#include "QObjectProxy.h"

#include <QString>

QObjectProxy::QObjectProxy(IfApp* app, const QString& name)
{
    Q_UNUSED(app)
    Q_UNUSED(name)
}

QObjectProxy::~QObjectProxy() = default;
