#pragma once

#include "ActionFactoryInterface.h"

#include <QDomElement>

class KovInterface;

// What every action factory that lists a family of actions shares: the root,
// the flags and the item XML it appends. The family's ids are a registered
// name, "." and a parameter.
class QItemActionFactory : public ActionFactoryInterface
{
    Q_DISABLE_COPY(QItemActionFactory)

public:
    QItemActionFactory(KovInterface* kov, int flags)
        : m_kov(kov)
        , m_flags(flags)
    {}

    bool hasFlags(int mask) override
    {
        return (m_flags & mask) == mask;
    }
    bool hasItems() override
    {
        return true;
    }

    // Appends an "item" with object, text and icon to the node, made by the
    // node's document.
    static QDomElement appendItem(QDomNode& node, const QString& object, const QString& text, const QString& icon);
    // The last "."-separated field of an id, the last `count` fields joined
    // by "." for count > 1.
    static QString lastFields(const QString& id, int count = 1);

protected:
    // Not owned; the root outlives every registry.
    KovInterface* m_kov;
    int m_flags;
};
