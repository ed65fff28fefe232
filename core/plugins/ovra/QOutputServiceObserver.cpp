/*
 * Forwards name and active-state changes to the attached object when it answers the output-service
 * interface. Each call queries the currently attached service again, so a detach or a new
 * attachment applies to the next call.
 */
#include "QOutputServiceObserver.h"

#include "IfOutputService.h"
#include "IfTaskScheduler.h"
#include "QIfPtr.h"

QOutputServiceObserver::QOutputServiceObserver(IfTaskScheduler* scheduler, int tag)
    : QObjectProxyObserver(scheduler, tag)
{
}

QOutputServiceObserver::~QOutputServiceObserver() = default;

void QOutputServiceObserver::setName(const QString& name)
{
    // The service is held for the duration of the call while the output is used.
    QIfPtr<IfObjectProxyService> service = attachedService();
    QIfPtr<IfOutputService> output = QIfPtr<IfOutputService>::queryFrom(service.get());
    if (output)
        output->setName(name);
}

void QOutputServiceObserver::setActive(bool active)
{
    QIfPtr<IfObjectProxyService> service = attachedService();
    QIfPtr<IfOutputService> output = QIfPtr<IfOutputService>::queryFrom(service.get());
    if (output)
        output->setActive(active);
}
