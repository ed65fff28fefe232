#pragma once

#include "OvraSimServer.h"
#include "OvraTestLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// Helpers shared by the simulated server's tests.
namespace ovrasimtest {

using namespace std::chrono_literals;

constexpr uint32_t kLogin = 3;
constexpr uint32_t kLoginReply = 4;
constexpr uint32_t kEventLogin = 20;
constexpr uint32_t kEventLoginReply = 21;
constexpr uint32_t kRequest = 5;
constexpr uint32_t kStates = 7;
constexpr uint8_t kMainFlags = 0x40;
constexpr uint8_t kStreamFlags = 0xC0;

// A started server; the test fails at once when it does not start.
inline std::unique_ptr<ovrasim::OvraSimServer> startServer(const ovrasim::OvraSimConfig& config)
{
    auto server = std::make_unique<ovrasim::OvraSimServer>(config);
    server->start();
    return server;
}

// A configuration without video, for tests that need no pictures.
inline ovrasim::OvraSimConfig quietConfig(int cameras = 3, int channels = 2)
{
    ovrasim::OvraSimConfig config = ovrasim::OvraSimConfig::standard(cameras, channels);
    config.encodeVideo = false;
    return config;
}

// Logs in on link 0 (main link) or link 1 and returns the login reply.
inline std::optional<OvraTestLink::Frame> login(OvraTestLink& link, int linkIndex, uint8_t flags = kMainFlags)
{
    if (linkIndex == 0)
        link.send(kLogin, OvraTestLink::loginRecord("operator", "secret", flags));
    else
        link.send(kEventLogin, OvraTestLink::eventLoginRecord("operator", "secret"));
    return link.read();
}

} // namespace ovrasimtest
