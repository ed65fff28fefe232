#pragma once

#include <cstdint>
#include <vector>

namespace ovrasim {

struct OvraSimConfig;
class OvraSimSession;
class OvraSimSessions;

// How the simulated server answers its clients: logins on both links, the
// names and states after the login, the events of link 1, and the device
// states (inputs, outputs, motion, signal) that the events report. Runs on
// the server's thread.
class OvraSimProtocol
{
public:
    OvraSimProtocol(const OvraSimConfig& config, OvraSimSessions& sessions);
    OvraSimProtocol(const OvraSimProtocol&) = delete;
    OvraSimProtocol& operator=(const OvraSimProtocol&) = delete;

    // Acts on one received record.
    void handle(OvraSimSession& session, uint32_t type, const std::vector<uint8_t>& payload);

    // The result of later logins on a link (0: port, 1: port + 1).
    void setLoginResult(int link, int result);
    // Changes a state and reports it to every logged-in event link.
    void setInput(int index, bool active);
    void setOutput(int index, bool active);
    void setCameraStates(uint32_t motion, uint32_t signal);

private:
    int loginResult(int link, const std::vector<uint8_t>& payload) const;
    void onLogin(OvraSimSession& session, const std::vector<uint8_t>& payload);
    void onEventLogin(OvraSimSession& session, const std::vector<uint8_t>& payload);
    void onRequest(OvraSimSession& session, const std::vector<uint8_t>& payload);
    void onCameraMask(OvraSimSession& session, const std::vector<uint8_t>& payload);
    void onSetOutput(const std::vector<uint8_t>& payload);

    const OvraSimConfig& m_config;
    OvraSimSessions& m_sessions;
    int m_loginResult[2];
    uint32_t m_inputStates;
    uint32_t m_outputStates;
    uint32_t m_motionMask;
    uint32_t m_signalMask;
};

} // namespace ovrasim
