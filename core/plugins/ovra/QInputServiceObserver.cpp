/*
 * Forwards name and active-state changes to the attached object when it answers the input-service
 * interface. Each call queries the currently attached service again, so attaching elsewhere or
 * detaching takes effect at once.
 */
#include "QInputServiceObserver.h"

#include "IfInputService.h"
#include "IfTaskScheduler.h"
#include "QIfPtr.h"

QInputServiceObserver::QInputServiceObserver(IfTaskScheduler* scheduler, int tag)
    : QObjectProxyObserver(scheduler, tag)
{
}

QInputServiceObserver::~QInputServiceObserver() = default;

void QInputServiceObserver::setName(const QString& name)
{
    // The service is held for the duration of the call while the input is used.
    QIfPtr<IfObjectProxyService> service = attachedService();
    QIfPtr<IfInputService> input = QIfPtr<IfInputService>::queryFrom(service.get());
    if (input)
        input->setName(name);
}

void QInputServiceObserver::setActive(bool active)
{
    QIfPtr<IfObjectProxyService> service = attachedService();
    QIfPtr<IfInputService> input = QIfPtr<IfInputService>::queryFrom(service.get());
    if (input)
        input->setActive(active);
}
