/*
 * Passes each frame the decoder hands over to the audio channel service's frame publication. It
 * holds a reference to that service.
 */
#include "QAudioChannelAdapter.h"

#include "QueryAnswer.h"

QAudioChannelAdapter::QAudioChannelAdapter(IfAudioChannelService* service)
    : m_service(service)
{
}

bool QAudioChannelAdapter::process(IfFrame* frame)
{
    // A null frame or service is skipped, yet process still returns true, so the decoder never
    // sees a refusal.
    if (frame && m_service)
        m_service->publishFrame(frame);
    return true;
}

bool QAudioChannelAdapter::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfMediaObjectAsync::IID)
        return QueryAnswer::giveCounted<IfMediaObjectAsync>(out, this);
    return QueryAnswer::refuse(out);
}
