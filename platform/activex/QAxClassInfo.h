#pragma once

#include "KovAxExport.h"

#include <QString>
#include <QUuid>

struct QMetaObject;

// Reads the class infos that describe a class to containers.
class KOVAX_EXPORT QAxClassInfo
{
public:
    // The value of the class info, the most derived one when several classes
    // of the chain carry it; empty when there is none.
    static QString text(const QMetaObject* metaObject, const char* name);
    // The class info read as a uuid; null when missing or not a uuid.
    static QUuid uuid(const QMetaObject* metaObject, const char* name);
};
