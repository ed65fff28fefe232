#include "QMediaFrame.h"

#include "QFrameUtils.h"
#include "QMediaFrameAllocatedList.h"
#include "QueryAnswer.h"

QMediaFrame::QMediaFrame(std::shared_ptr<QMediaFrameAllocatedList> list, int capacity)
    : m_list(std::move(list))
    , m_capacity(capacity)
    , m_buffer(QFrameUtils::alloc(capacity))
{
}

QMediaFrame::~QMediaFrame()
{
    if (m_buffer)
        QFrameUtils::free(m_buffer);
}

int QMediaFrame::incRef()
{
    m_refCount.fetch_add(1, std::memory_order_relaxed);
    return 1;
}

int QMediaFrame::decRef()
{
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return 1;
    // The last reference went: a pooled frame returns to its class (which
    // destroys it when the class is closing), an unpooled one goes.
    if (m_list)
        m_list->giveBack(this);
    else
        delete this;
    return 0;
}

bool QMediaFrame::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfFrame::IID)
        return QueryAnswer::giveCounted<IfFrame>(out, this);
    return QueryAnswer::refuse(out);
}
