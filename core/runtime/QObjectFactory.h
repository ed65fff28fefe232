#pragma once

#include "IfObjectFactory.h"
#include "QCoreRefCounted.h"
#include "QueryAnswer.h"

#include <QString>
#include <QtGlobal>

class IfApp;

// The object factory over the class T, built with the application object:
// each create builds a T with (application, name).
template <class T>
class QObjectFactory final : public QCoreRefCounted<IfObjectFactory>
{
public:
    explicit QObjectFactory(IfApp* app) : m_app(app) {}

    bool query(const Uuid& id, void** out) override { return _query(id, out); }

    bool create(const QString& name, void** out) override
    {
        T* object = new T(m_app, name);
        object->incRef();
        // The caller's reference; without `out` the object goes again.
        const bool created = object->query(IfUnknownObject::IID, out);
        object->decRef();
        return created;
    }

private:
    Q_DISABLE_COPY(QObjectFactory)

    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfUnknownObject::IID || id == IfObjectFactory::IID)
            return QueryAnswer::giveCounted<IfObjectFactory>(out, this);
        return QueryAnswer::refuse(out);
    }

    IfApp* m_app;
};
