/*
 * Looks up a video channel object in core by name and sends it field-less core messages by name.
 * Both helpers tolerate a null kov or app and report failure through an empty pointer or false.
 */
#include "PtzPanoramaChannel.h"

#include "CoreMessage.h"
#include "IfApp.h"
#include "IfObjectManager.h"
#include "IfVideoChannel.h"
#include "KovInterface.h"

QIfPtr<IfVideoChannel> ptzChannelByName(KovInterface* kov, const QString& name)
{
    QIfPtr<IfVideoChannel> channel;
    IfApp* app = kov ? kov->app() : nullptr;
    IfObjectManager* objects = app ? app->objectManager() : nullptr;
    void* out = nullptr;
    // The query only runs with an object manager and a non-empty name, and a null result leaves
    // the pointer empty.
    if (objects && !name.isEmpty() && objects->queryObject(name, IfVideoChannel::IID, &out) && out)
        channel.adopt(static_cast<IfVideoChannel*>(out));
    return channel;
}

bool sendEmptyPtzMessage(KovInterface* kov, IfVideoChannel* channel, const char* name)
{
    // A missing or unattached channel is refused before any message is made.
    if (!channel || !channel->isAttached())
        return false;
    // The message is created by its registration name, and an unknown name gives an empty pointer
    // and false.
    const QIfPtr<IfMsgBase> message = makeCoreMessage<IfMsgBase>(kov ? kov->app() : nullptr, name);
    if (!message)
        return false;
    channel->send(message.get());
    return true;
}
