/*
 * Answers the records that sessions receive, and keeps the login result of each link and the
 * input, output, motion and signal masks that later logins and events report. handle always lets a
 * login record on its link through and drops every other record from a session that is not logged
 * in. It moves event and stream connections to the archive or map role on their start record, then
 * dispatches by role to the private handlers. Replies go to the one session through send; the set
 * methods change a state and broadcast it to the event links.
 */
#include "OvraSimProtocol.h"

#include "OvraSimConfig.h"
#include "OvraSimRecords.h"
#include "OvraSimSession.h"
#include "OvraSimSessions.h"

namespace ovrasim {

namespace {

constexpr uint8_t kMainLinkFlags = 0x40;
constexpr uint32_t kArchiveStart = 1000;
constexpr uint32_t kMapStart = 15;
constexpr size_t kLoginSize = 60; // login and password; record 3 adds the flags byte

// The index is bounded before the shift, so a payload byte of 32..255 or a negative value just
// reads as absent.
bool hasBit(uint32_t mask, int index)
{
    return index >= 0 && index < 32 && (mask >> index) & 1u;
}

// Callers bound the index to 0..31 before calling.
uint32_t withBit(uint32_t mask, int index, bool on)
{
    const uint32_t bit = uint32_t(1) << index;
    return on ? mask | bit : mask & ~bit;
}

} // namespace

OvraSimProtocol::OvraSimProtocol(const OvraSimConfig& config, OvraSimSessions& sessions)
    : m_config(config)
    , m_sessions(sessions)
    , m_loginResult{config.loginResult[0], config.loginResult[1]}
    , m_inputStates(config.inputStates)
    , m_outputStates(config.outputStates)
    , m_motionMask(config.motionMask)
    , m_signalMask(config.signalMask)
{
}

void OvraSimProtocol::handle(OvraSimSession& session, uint32_t type, const std::vector<uint8_t>& payload)
{
    OvraSimLinkState& state = session.state();
    // Login records are handled before the logged-in check, so a session can log in again and get
    // a new role and result.
    if (session.link() == 0 && type == RecordLogin) {
        onLogin(session, payload);
        return;
    }
    if (session.link() == 1 && type == RecordEventLogin) {
        onEventLogin(session, payload);
        return;
    }
    if (!state.loggedIn)
        return;
    // An event login that goes on with the start record 1000 is an archive
    // connection, a stream login that goes on with record 15 the map
    // connection; OvraSimArchive serves both.
    if (session.link() == 1 && state.role == OvraSimRole::Events && type == kArchiveStart)
        state.role = OvraSimRole::Archive;
    if (session.link() == 0 && state.role == OvraSimRole::Stream && type == kMapStart)
        state.role = OvraSimRole::Map;
    // A connection just moved to Archive or Map matches neither branch, so its start record does
    // nothing more here.
    if (state.role == OvraSimRole::Main) {
        switch (type) {
        case RecordRequest:
            onRequest(session, payload);
            break;
        case RecordCameraMask:
            onCameraMask(session, payload);
            break;
        default:
            // Video on (11) and the wanted stream size (44) change nothing;
            // camera quality (25) and codec (42) are OvraSimCameraControl's.
            break;
        }
    } else if (state.role == OvraSimRole::Events) {
        if (type == RecordSetOutput)
            onSetOutput(payload);
        // PTZ (24), events on (36) and event set-up (41): logged only; the
        // audio request (39) is OvraSimCameraControl's.
    }
    // The records of connections in the role Stream are served by the
    // server's stream video.
}

int OvraSimProtocol::loginResult(int link, const std::vector<uint8_t>& payload) const
{
    // A configured nonzero result refuses every login whatever the credentials; only a configured
    // 0 checks them, and a mismatch then gives 1.
    const int result = m_loginResult[link];
    if (result == 0 && m_config.checkCredentials) {
        // The login sits at offset 0 and the password at offset 30, each read as a text field of
        // the login field width.
        const std::string login = OvraSimRecords::text(payload, 0, OvraSimRecords::kLoginFieldSize);
        const std::string password = OvraSimRecords::text(payload, 30, OvraSimRecords::kLoginFieldSize);
        if (login != m_config.login || password != m_config.password)
            return 1;
    }
    return result;
}

void OvraSimProtocol::onLogin(OvraSimSession& session, const std::vector<uint8_t>& payload)
{
    // The byte right after the two fields, at offset 60, picks the role: kMainLinkFlags makes a
    // main link and any other value a stream link. A shorter payload gets no reply at all.
    if (payload.size() < kLoginSize + 1)
        return;
    OvraSimLinkState& state = session.state();
    state.role = payload[kLoginSize] == kMainLinkFlags ? OvraSimRole::Main : OvraSimRole::Stream;
    OvraSimLoginReply reply;
    reply.result = loginResult(0, payload);
    state.loggedIn = reply.result == 0;
    if (state.loggedIn) {
        // A refused client learns nothing of the server.
        reply.liveMask = m_config.resolvedLiveMask();
        reply.archiveMask = m_config.resolvedArchiveMask();
        reply.inputMask = m_config.resolvedInputMask();
        reply.outputMask = m_config.resolvedOutputMask();
        reply.audioMask = m_config.resolvedAudioMask();
        reply.serverName = m_config.serverName;
    }
    // Clearing the mask makes every camera in the next mask count as newly added, so it restarts
    // at its key frame after each login.
    state.cameraMask = 0;
    // The reply goes out on a refusal too, then carrying only the result.
    m_sessions.send(session, RecordLoginReply, OvraSimRecords::loginReply(reply));
}

void OvraSimProtocol::onEventLogin(OvraSimSession& session, const std::vector<uint8_t>& payload)
{
    // The event login has no flags byte, so 60 bytes suffice.
    if (payload.size() < kLoginSize)
        return;
    OvraSimLinkState& state = session.state();
    state.role = OvraSimRole::Events;
    OvraSimLoginReply reply;
    reply.result = loginResult(1, payload);
    state.loggedIn = reply.result == 0;
    if (state.loggedIn) {
        reply.liveMask = m_config.resolvedLiveMask();
        reply.archiveMask = m_config.resolvedArchiveMask();
        reply.inputMask = m_config.resolvedInputMask();
        reply.outputMask = m_config.resolvedOutputMask();
        reply.audioMask = m_config.resolvedAudioMask();
        reply.serverName = m_config.serverName;
    }
    m_sessions.send(session, RecordEventLoginReply, OvraSimRecords::loginReply(reply));
    // A successful event login gets the current motion and signal masks right after its reply.
    if (state.loggedIn)
        m_sessions.send(session, RecordCameraStates, OvraSimRecords::cameraStates(m_motionMask, m_signalMask));
}

void OvraSimProtocol::onRequest(OvraSimSession& session, const std::vector<uint8_t>& payload)
{
    if (payload.size() < 2)
        return;
    // Kind and index are one byte each; any further payload bytes are ignored.
    const int kind = payload[0];
    const int index = payload[1];
    switch (kind) {
    case RequestCamera:
        // A camera's name is given when it is live or archived; its flags come from the configured
        // camera list, or are 0 beyond the list's end.
        if (hasBit(m_config.resolvedLiveMask() | m_config.resolvedArchiveMask(), index)) {
            const uint8_t flags = size_t(index) < m_config.cameras.size() ? m_config.cameras[size_t(index)].flags : 0;
            m_sessions.send(session, RecordCameraName,
                            OvraSimRecords::cameraName(index, flags, m_config.cameraName(index)));
        }
        break;
    case RequestInput:
        if (hasBit(m_config.resolvedInputMask(), index))
            m_sessions.send(session, RecordInputName, OvraSimRecords::channelName(index, m_config.inputName(index)));
        break;
    case RequestOutput:
        if (hasBit(m_config.resolvedOutputMask(), index))
            m_sessions.send(session, RecordOutputName, OvraSimRecords::channelName(index, m_config.outputName(index)));
        break;
    case RequestAudio:
        if (hasBit(m_config.resolvedAudioMask(), index))
            m_sessions.send(session, RecordAudioName, OvraSimRecords::audioName(index, m_config.audioName(index)));
        break;
    case RequestStates:
        m_sessions.send(session, RecordStates, OvraSimRecords::states(m_inputStates, m_outputStates));
        break;
    default:
        break;
    }
}

void OvraSimProtocol::onCameraMask(OvraSimSession& session, const std::vector<uint8_t>& payload)
{
    if (payload.size() < 4)
        return;
    OvraSimLinkState& state = session.state();
    // Example: an old mask 0b0101 and a new one 0b0110 give added 0b0010, so camera 1 restarts at
    // clip position 0, camera 2 keeps its position and camera 0 drops out.
    const uint32_t mask = OvraSimRecords::u32(payload, 0);
    // A camera that is newly asked for starts at its clip's key frame.
    const uint32_t added = mask & ~state.cameraMask;
    for (int i = 0; i < 32; ++i) {
        if (hasBit(added, i))
            state.clipPosition[size_t(i)] = 0;
    }
    state.cameraMask = mask;
}

void OvraSimProtocol::onSetOutput(const std::vector<uint8_t>& payload)
{
    // Only with echoOutputs set does a client's output command change the state; setOutput then
    // reports it as an event.
    if (payload.size() < 2 || !m_config.echoOutputs)
        return;
    const int index = payload[0];
    if (hasBit(m_config.resolvedOutputMask(), index))
        setOutput(index, payload[1] != 0);
}

void OvraSimProtocol::setLoginResult(int link, int result)
{
    // Any link other than 0 sets the result of link 1.
    m_loginResult[link == 0 ? 0 : 1] = result;
}

void OvraSimProtocol::setInput(int index, bool active)
{
    if (index < 0 || index >= 32)
        return;
    // The bit is written and the event broadcast even when the state does not change.
    m_inputStates = withBit(m_inputStates, index, active);
    m_sessions.broadcast(OvraSimRole::Events, RecordEvent,
                         OvraSimRecords::event(active ? EventInputOn : EventInputOff, index));
}

void OvraSimProtocol::setOutput(int index, bool active)
{
    if (index < 0 || index >= 32)
        return;
    m_outputStates = withBit(m_outputStates, index, active);
    m_sessions.broadcast(OvraSimRole::Events, RecordEvent,
                         OvraSimRecords::event(active ? EventOutputOn : EventOutputOff, index));
}

void OvraSimProtocol::setCameraStates(uint32_t motion, uint32_t signal)
{
    // Kept for the camera-states record that each later event login receives.
    m_motionMask = motion;
    m_signalMask = signal;
    m_sessions.broadcast(OvraSimRole::Events, RecordCameraStates, OvraSimRecords::cameraStates(motion, signal));
}

} // namespace ovrasim
