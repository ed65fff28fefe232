/*
 * Turns each PTZ request into one core message or command on the current video channel. The
 * channel is bound in the constructor and rebound whenever the current item's channel changes.
 * message<> yields a message only while the channel is bound and attached, and send fills and
 * sends it. The last pan, tilt, zoom, iris and focus speeds actually sent are remembered so that a
 * channel change can stop them. The speed property is only stored and signalled here.
 */
#include "QPtzManager.h"

#include "CoreMessage.h"
#include "CurrentItemInterface.h"
#include "IfApp.h"
#include "IfObjectManager.h"
#include "IfOvraMessages.h"
#include "IfVideoChannel.h"
#include "KovInterface.h"
#include "QCurrentItem.h"

namespace {

// The PtzCmd types of absolute positioning.
constexpr int kDomePos = 24;
constexpr int kViewPos = 25;
constexpr int kDomeZoom = 28;

} // namespace

// Without a root nothing is bound, and every request finds no channel.
QPtzManager::QPtzManager(KovInterface* root, QObject* parent) : QObject(parent), m_root(root)
{
    if (!m_root)
        return;
    if (QCurrentItem* current = m_root->current())
        connect(current, &QCurrentItem::videoChannelChanged, this, &QPtzManager::onVideoChannelChanged);
    // Binds the current channel at once rather than waiting for the first change.
    onVideoChannelChanged();
}

QPtzManager::~QPtzManager() = default;

void QPtzManager::setSpeed(int speed)
{
    // Setting the same value emits nothing.
    if (speed == m_speed)
        return;
    m_speed = speed;
    emit speedChanged(speed);
}

int QPtzManager::speed()
{
    return m_speed;
}

int QPtzManager::ptzType()
{
    // 0 while unbound, so isPTZ and isAbsolutePosPTZ are both false then.
    return m_channel ? m_channel->ptzType() : 0;
}

bool QPtzManager::isPTZ()
{
    return ptzType() != 0;
}

bool QPtzManager::isAbsolutePosPTZ()
{
    return ptzType() == 2;
}

template <class IfX>
QIfPtr<IfX> QPtzManager::message(const char* name)
{
    // Callers treat an empty result as "send nothing".
    if (!m_channel || !m_channel->isAttached())
        return {};
    return makeCoreMessage<IfX>(m_root ? m_root->app() : nullptr, name);
}

template <class IfX, class Fill>
void QPtzManager::send(const char* name, Fill fill)
{
    const QIfPtr<IfX> msg = message<IfX>(name);
    if (!msg)
        return;
    // fill runs only when a message exists, so the remembered speeds change only for requests that
    // were actually sent.
    fill(*msgBody(msg.get()));
    m_channel->send(msg.get());
}

void QPtzManager::moveTilt(int tiltSpeed)
{
    // Keeps the last pan speed sent: after move(5,0), moveTilt(3) sends pan 5 and tilt 3.
    move(m_panSpeed, tiltSpeed);
}

void QPtzManager::movePan(int panSpeed)
{
    move(panSpeed, m_tiltSpeed);
}

void QPtzManager::move(int panSpeed, int tiltSpeed)
{
    send<IfPtzMoveMsg>("PtzMoveMsg", [&](QPtzMove& body) {
        // A nonzero remembered speed tells onVideoChannelChanged that the camera may still be
        // moving.
        m_panSpeed = body.panSpeed = panSpeed;
        m_tiltSpeed = body.tiltSpeed = tiltSpeed;
    });
}

void QPtzManager::sendPtzCmd(int type, int param0, int param1)
{
    const QIfPtr<IfPtzCmd> cmd = message<IfPtzCmd>("PtzCmd");
    if (!cmd)
        return;
    QPtzRequest* request = cmdRequest(cmd.get());
    request->type = type;
    request->param0 = param0;
    request->param1 = param1;
    // Unused parameters are zeroed explicitly.
    request->param2 = request->param3 = request->param4 = request->param5 = 0;
    // Fire and forget: the answer is never read.
    m_channel->send(cmd.get());
}

void QPtzManager::setDomePos(int x, int y)
{
    sendPtzCmd(kDomePos, x, y);
}

void QPtzManager::setViewPos(int x, int y)
{
    sendPtzCmd(kViewPos, x, y);
}

void QPtzManager::setDomeZoom(int zoom)
{
    sendPtzCmd(kDomeZoom, zoom, 0);
}

void QPtzManager::moveIris(int speed)
{
    send<IfPtzIrisMsg>("PtzIrisMsg", [&](QPtzIris& body) { m_irisSpeed = body.speed = speed; });
}

void QPtzManager::changeFocus(int speed)
{
    send<IfPtzFocusMsg>("PtzFocusMsg", [&](QPtzFocus& body) { m_focusSpeed = body.speed = speed; });
}

void QPtzManager::zoom(int speed)
{
    send<IfPtzZoomMsg>("PtzZoomMsg", [&](QPtzZoom& body) { m_zoomSpeed = body.zoomSpeed = speed; });
}

void QPtzManager::recallPreset(int preset)
{
    // Presets send only a position, and nothing is remembered.
    send<IfPtzPresetRecallMsg>("PtzPresetRecallMsg", [&](QPtzPresetRecall& body) { body.position = preset; });
}

void QPtzManager::savePreset(int preset)
{
    send<IfPtzPresetSaveMsg>("PtzPresetSaveMsg", [&](QPtzPresetSave& body) { body.position = preset; });
}

void QPtzManager::onVideoChannelChanged()
{
    // Nothing may keep turning once the operator looks elsewhere.
    if (m_panSpeed || m_tiltSpeed)
        move(0, 0);
    if (m_zoomSpeed)
        zoom(0);
    if (m_irisSpeed)
        moveIris(0);
    if (m_focusSpeed)
        changeFocus(0);
    // Cleared whether or not the stops could be sent, since the new channel starts idle.
    m_panSpeed = m_tiltSpeed = m_zoomSpeed = m_irisSpeed = m_focusSpeed = 0;
    m_channel.reset();

    CurrentItemInterface* current = m_root ? m_root->currentItem() : nullptr;
    IfApp* app = m_root ? m_root->app() : nullptr;
    IfObjectManager* objects = app ? app->objectManager() : nullptr;
    const QString name = current ? current->videoChannel() : QString();
    void* out = nullptr;
    // The channel is bound only when the item names one and the object manager returns it with the
    // video channel interface; otherwise it stays unbound and requests do nothing.
    if (objects && !name.isEmpty() && objects->queryObject(name, IfVideoChannel::IID, &out) && out)
        m_channel.adopt(static_cast<IfVideoChannel*>(out));
}
