#pragma once

#include <QString>
#include <QUuid>

// One class as the registration file records it.
struct QAxClassEntry
{
    QUuid classId;
    QUuid interfaceId;
    QUuid eventsId;
    QString className;
    bool creatable = false;
    QString library;
    QUuid typeLibId;
    QString typeLibName;
    QString typeLibVersion;
    QUuid appId;
};
