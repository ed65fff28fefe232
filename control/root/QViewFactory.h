#pragma once

#include "ViewFactoryInterface.h"

#include <new>

class KovInterface;

// The view factory of one view class T, whose constructor takes (root, view
// name, local settings, global settings, context, parent) in this order.
template <class T>
class QViewFactory : public ViewFactoryInterface
{
    Q_DISABLE_COPY(QViewFactory)

public:
    QViewFactory(KovInterface* kov, int flags) : m_kov(kov), m_flags(flags) {}

    bool hasFlags(int mask) override { return (m_flags & mask) == mask; }

    QWidget* createView(QWidget* parent, const QString& name, LocalSettingsInterface* local,
                        GlobalSettingsInterface* global, const QVariantHash& context) override
    {
        return new (std::nothrow) T(m_kov, name, local, global, context, parent);
    }

protected:
    // Not owned; the root outlives every registry.
    KovInterface* m_kov;
    int m_flags;
};
