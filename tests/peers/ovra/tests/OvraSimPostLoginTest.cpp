/*
 * Checks what the simulated server does after login, using deviceConfig. On the main link it
 * answers name requests for cameras, inputs, outputs and audio, and state requests for inputs and
 * outputs. It pushes input, output and camera state changes to the logged-in event links, and it
 * ignores SetOutput for an output that was not announced. Requests are two bytes, a kind and an
 * index. Tests send several requests and read the answers in order, so a request that gets no
 * answer must leave nothing on the link. State changes come from server setters or a client record
 * and are read from each event connection in turn.
 */
#include "OvraSimTesting.h"

#include <functional>
#include <iterator>

using namespace ovrasimtest;
using ovrasim::OvraSimConfig;

namespace {

constexpr uint32_t kEvent = 10;
constexpr uint32_t kSetOutput = 22;
constexpr uint32_t kCameraStates = 43;

// Each mask and state is set to its own value so each payload below shows which one it carries.
OvraSimConfig deviceConfig()
{
    OvraSimConfig config;
    config.encodeVideo = false;
    config.cameras = {{"Entrance", 0x01, 5}, {"Yard", 0x05, 5}, {"Hall", 0x00, 5}};
    config.liveMask = 0x3;    // cameras 0 and 1
    config.archiveMask = 0x6; // cameras 1 and 2
    config.inputs = {"Door", "Window"};
    config.outputs = {"Siren"};
    config.audio = {"Mic"};
    // inputStates 0x2 means input 1 is on; outputStates 0x1 means output 0 is on.
    config.inputStates = 0x2;
    config.outputStates = 0x1;
    config.motionMask = 0x4;
    config.signalMask = 0x3;
    return config;
}

} // namespace

TEST(OvraSimPostLogin, RequestsAreAnsweredWithNamesAndStates)
{
    auto server = startServer(deviceConfig());
    OvraTestLink client(server->port());
    // Requests before the login are not answered.
    client.send(kRequest, OvraTestLink::bytes2(1, 0));
    auto reply = login(client, 0);
    ASSERT_TRUE(reply);
    ASSERT_EQ(kLoginReply, reply->type);

    struct Case
    {
        uint8_t kind;
        uint8_t index;
        uint32_t type; // 0: no answer
        std::vector<uint8_t> expected;
    };
    // Builds an expected name answer as the head bytes followed by the name zero-padded to width;
    // for example, a 5-byte head plus "Entrance" in 30 bytes gives 35 bytes.
    auto name = [](std::vector<uint8_t> head, const std::string& text, size_t width) {
        std::vector<uint8_t> b = head;
        b.insert(b.end(), text.begin(), text.end());
        b.resize(head.size() + width, 0);
        return b;
    };
    // Camera answers (type 6) carry the index and the camera's second configured value. Camera 2
    // is answered though it is only in the archive mask, while out-of-range indexes get nothing.
    // Kind 4 answers with the input states 2 and the output states 1 as 32-bit little-endian
    // words.
    const Case cases[] = {
        {1, 0, 6, name({0, 0x01, 0, 0, 0}, "Entrance", 30)},
        {1, 1, 6, name({1, 0x05, 0, 0, 0}, "Yard", 30)},
        {1, 2, 6, name({2, 0x00, 0, 0, 0}, "Hall", 30)}, // archive only
        {1, 3, 0, {}},                                   // not announced
        {2, 0, 8, name({0}, "Door", 30)},
        {2, 1, 8, name({1}, "Window", 30)},
        {2, 2, 0, {}},
        {3, 0, 9, name({0}, "Siren", 30)},
        {3, 1, 0, {}},
        {5, 0, 30, name({0, 0, 0, 0}, "Mic", 32)},
        {5, 40, 0, {}},
        {9, 0, 0, {}}, // unknown kind
        {4, 0, kStates, {2, 0, 0, 0, 1, 0, 0, 0}},
    };
    // All requests are sent before anything is read, so ordering and skipped answers are tested
    // together.
    for (const Case& c : cases)
        client.send(kRequest, OvraTestLink::bytes2(c.kind, c.index));
    // Answers come in the order asked; unanswered requests leave no trace.
    for (const Case& c : cases) {
        // A type of 0 marks a request with no answer, so nothing is read for it.
        if (!c.type)
            continue;
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " index " + std::to_string(c.index));
        auto answer = client.read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(c.type, answer->type);
        EXPECT_EQ(c.expected, answer->payload);
    }
}

TEST(OvraSimPostLogin, EventLinksHearStateChanges)
{
    auto server = startServer(deviceConfig());
    OvraTestLink events(uint16_t(server->port() + 1));
    OvraTestLink second(uint16_t(server->port() + 1));
    ASSERT_TRUE(login(events, 1));
    ASSERT_TRUE(login(second, 1));
    for (OvraTestLink* link : {&events, &second}) {
        auto states = link->read();
        ASSERT_TRUE(states);
        EXPECT_EQ(kCameraStates, states->type);
        // The payload is three 32-bit words: the motion mask 4, a zero word, and the signal mask
        // 3.
        EXPECT_EQ((std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}), states->payload);
    }

    struct Step
    {
        std::function<void()> act;
        uint32_t type;
        std::vector<uint8_t> expected;
    };
    // An event's first word is its code and its second the index: input on gives 22, input off 23,
    // output off 11 and output on 10, so input 1 on reads {22, ..., 1, ...}.
    const Step steps[] = {
        {[&] { server->setInput(1, true); }, kEvent, {22, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {[&] { server->setInput(0, false); }, kEvent, {23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {[&] { server->setOutput(0, false); }, kEvent, {11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // A client's SetOutput switches the output and is reported back.
        {[&] { events.send(kSetOutput, OvraTestLink::bytes2(0, 1)); }, kEvent, {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {[&] { server->setCameraStates(0x5, 0x80000001u); }, kCameraStates, {5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x80}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        steps[i].act();
        for (OvraTestLink* link : {&events, &second}) {
            auto event = link->read();
            ASSERT_TRUE(event);
            EXPECT_EQ(steps[i].type, event->type);
            EXPECT_EQ(steps[i].expected, event->payload);
        }
    }

    // A request for states on the main link reports the states as they are now.
    OvraTestLink link0(server->port());
    ASSERT_TRUE(login(link0, 0));
    // Input 1 is on, input 0 is off and output 0 was switched off and back on, so the words are
    // again 2 and 1.
    link0.send(kRequest, OvraTestLink::bytes2(4, 0));
    auto states = link0.read();
    ASSERT_TRUE(states);
    EXPECT_EQ(kStates, states->type);
    EXPECT_EQ((std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0}), states->payload);
}

TEST(OvraSimPostLogin, SetOutputOfAnUnannouncedOutputChangesNothing)
{
    auto server = startServer(deviceConfig());
    OvraTestLink events(uint16_t(server->port() + 1));
    ASSERT_TRUE(login(events, 1));
    ASSERT_TRUE(events.readType(kCameraStates));
    // Output 5 does not exist, since only one output is configured.
    events.send(kSetOutput, OvraTestLink::bytes2(5, 1));
    // The next event is the one set here, not an echo of output 5.
    ASSERT_TRUE(server->log().waitForRecord(1, kSetOutput, 10s));
    server->setInput(0, true);
    auto event = events.read();
    ASSERT_TRUE(event);
    // Code 22 is input on, so no output event came before it.
    EXPECT_EQ(22u, OvraTestLink::u32(event->payload, 0));
}
