/*
 * Forwards a decoder's frames and picture sizes to one stream of the video channel service, and
 * answers queries for the counted media-object interface.
 */
#include "QVideoChannelAdapter.h"

#include "QueryAnswer.h"

QVideoChannelAdapter::QVideoChannelAdapter(int stream, IfVideoChannelService* service)
    : m_stream(stream)
    , m_service(service)
{
}

bool QVideoChannelAdapter::process(IfFrame* frame)
{
    // A null frame is passed over; true is returned in every case.
    if (frame && m_service)
        m_service->setStreamFrame(unsigned(m_stream), frame);
    return true;
}

bool QVideoChannelAdapter::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfMediaObjectAsync::IID)
        return QueryAnswer::giveCounted<IfMediaObjectAsync>(out, this);
    return QueryAnswer::refuse(out);
}

void QVideoChannelAdapter::setPictureSize(int width, int height)
{
    if (m_service)
        m_service->setStreamPictureSize(unsigned(m_stream), width, height);
}
