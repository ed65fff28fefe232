#pragma once

#include "OvraSimRecording.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ovrasim {

// Video formats as the codec word names them.
enum OvraSimCodec : int
{
    CodecMpeg4 = 1, // MPEG-4 Part 2, encoder "mpeg4"
    CodecH264 = 5,  // encoder "libx264"
};

// One camera of the simulated recording server.
struct OvraSimCamera
{
    std::string name;  // 8-bit text as the server sends it; at most 30 bytes reach the wire
    uint8_t flags = 0; // record 6 flags: bit 0 PTZ kind 1, bit 2 PTZ kind 2
    int codec = CodecH264;
};

// Everything the simulated server is and does, fixed before start().
// Channel i of each kind is bit i of its mask; at most 32 per kind.
struct OvraSimConfig
{
    std::string address = "127.0.0.1";
    // Link 0 listens on port, link 1 on port + 1. 0 picks a free pair.
    uint16_t port = 0;

    std::string serverName = "OvraSim"; // 8-bit text, at most 30 bytes reach the wire
    // Login result per link (index 0: record 4 on port, 1: record 21 on port + 1);
    // 0 accepts, 1..4 refuse with the client's known reasons, others are sent as they are.
    int loginResult[2] = {0, 0};
    // When set, a login whose login or password differs is refused with result 1.
    bool checkCredentials = false;
    std::string login;
    std::string password;

    std::vector<OvraSimCamera> cameras;
    std::vector<std::string> inputs;  // names, index = input index
    std::vector<std::string> outputs; // names, index = output index
    std::vector<std::string> audio;   // names, index = audio channel index
    // Masks of the login reply; unset means one bit per configured entry.
    std::optional<uint32_t> liveMask;
    std::optional<uint32_t> archiveMask;
    std::optional<uint32_t> inputMask;
    std::optional<uint32_t> outputMask;
    std::optional<uint32_t> audioMask;

    // Initial states: bit i of each word.
    uint32_t inputStates = 0;
    uint32_t outputStates = 0;
    uint32_t motionMask = 0;
    uint32_t signalMask = 0;

    // Live video, the same size and rate for every camera. Width and height
    // are multiples of 8 (the codec word carries them in units of 8 or 16).
    int width = 352;
    int height = 288;
    int frameRate = 25;
    int keyInterval = 0; // frames from one key frame to the next; 0: one per second
    int clipFrames = 0;  // length of the looped clip; 0: two seconds
    bool encodeVideo = true; // false: no clips, no frames (quick start for tests without video)
    // Bits per second of each H.264 camera's clip; 0: defaultBitRate.
    int bitRate = 0;

    // A client's SetOutput (record 22) switches the output and reports it as an event.
    bool echoOutputs = true;

    // Recorded video of every camera of the archive mask (OvraSimRecording):
    // recordingMsecs in four segments of equal length from recordingBegin
    // (ms since the epoch, UTC) on; by default 40 s from 2026-01-01 00:00
    // UTC. With recordingRecent the recording ends when the server is made
    // (on a whole second), wherever recordingBegin says.
    int64_t recordingBegin = OvraSimRecording::kBegin;
    int64_t recordingMsecs = OvraSimRecording::kMsecs;
    bool recordingRecent = false;

    // The masks and timing with the defaults resolved.
    uint32_t resolvedLiveMask() const;
    uint32_t resolvedArchiveMask() const;
    uint32_t resolvedInputMask() const;
    uint32_t resolvedOutputMask() const;
    uint32_t resolvedAudioMask() const;
    int resolvedKeyInterval() const;
    int resolvedClipFrames() const;
    int resolvedBitRate() const;
    // What a camera sends at that size: 4 Mbit/s at 1920 x 1080, in
    // proportion to the area.
    static int defaultBitRate(int width, int height);

    // An empty string when the configuration can be served, else why not.
    std::string validate() const;

    // A server with `cameras` cameras of one codec, named "Camera 1" ..,
    // and `channels` inputs, outputs and audio channels, named likewise.
    static OvraSimConfig standard(int cameras, int channels = 2, int codec = CodecH264);

    // The defaults of names that the lists leave out.
    std::string cameraName(int index) const;
    std::string inputName(int index) const;
    std::string outputName(int index) const;
    std::string audioName(int index) const;
};

} // namespace ovrasim
