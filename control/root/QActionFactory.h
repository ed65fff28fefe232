#pragma once

#include "ActionFactoryInterface.h"

#include <new>

class KovInterface;

// The action factory of one action class T, whose constructor takes (root,
// action id, parameters, parent) in this order. Factories that list items of
// their own derive from it and override createAction, hasItems and listItems.
template <class T>
class QActionFactory : public ActionFactoryInterface
{
    Q_DISABLE_COPY(QActionFactory)

public:
    QActionFactory(KovInterface* kov, int flags) : m_kov(kov), m_flags(flags) {}

    bool hasFlags(int mask) override { return (m_flags & mask) == mask; }

    QAction* createAction(QObject* parent, const QString& id, const QVariantHash& params) override
    {
        return new (std::nothrow) T(m_kov, id, params, parent);
    }

    bool hasItems() override { return false; }
    void listItems(QDomNode& parent) override { Q_UNUSED(parent) }

protected:
    // Not owned; the root outlives every registry.
    KovInterface* m_kov;
    int m_flags;
};
