#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ovrasim {

// Record numbers (the frame type) of the recording-server protocol.
enum OvraSimRecordType : uint32_t
{
    RecordLogin = 3,          // client, port: 30 login, 30 password, u8 flags (0x40 main link)
    RecordLoginReply = 4,     // server, port: masks, result, server name (68 bytes)
    RecordRequest = 5,        // client, link 0: u8 kind, u8 index
    RecordCameraName = 6,     // server, link 0: u8 index, u8 flags, 3 unused, 30 name
    RecordStates = 7,         // server, link 0: u32 input states, u32 output states
    RecordInputName = 8,      // server, link 0: u8 index, 30 name
    RecordOutputName = 9,     // server, link 0: u8 index, 30 name
    RecordEvent = 10,         // server, link 1: i32 event, i32 index, 4 unused
    RecordVideoOn = 11,       // client: u32
    RecordCameraMask = 13,    // client, link 0: u32 camera mask
    RecordVideoFrame = 14,    // server: 21-byte frame header, payload
    RecordEventLogin = 20,    // client, port + 1: 30 login, 30 password
    RecordEventLoginReply = 21, // server, port + 1: the layout of record 4
    RecordSetOutput = 22,     // client, link 1: u8 output, u8 on
    RecordPtz = 24,           // client, link 1: u16 camera, u16 command, 6 f64
    RecordCameraQuality = 25, // client, link 0: i32 camera, key quality, delta quality, frame rate
    RecordAudioName = 30,     // server, link 0: i32 index, 32 name
    RecordEventsOn = 36,      // client, link 1: u32
    RecordAudio = 37,         // server, link 1: audio blocks (OvraSimAudio)
    RecordAudioListen = 39,   // client, link 1: u32 channel bit, u32, u32
    RecordEventSetup = 41,    // client, link 1: u32, u32, u32
    RecordCameraCodec = 42,   // client, link 0: i32 camera, i32 codec, 2 x i32
    RecordCameraStates = 43,  // server, link 1: u32 motion, u32 unused, u32 signal
    RecordStreamSize = 44,    // client, link 0: i32 camera, i32 width, i32 height, 32 zero
    RecordStreamRate = 45,    // client, stream connection: i32 camera, i32 frames per second, 2 x i32
};

// Kinds of record 5.
enum OvraSimRequestKind : uint8_t
{
    RequestCamera = 1,
    RequestInput = 2,
    RequestOutput = 3,
    RequestStates = 4,
    RequestAudio = 5,
};

// Events of record 10.
enum OvraSimEvent : int32_t
{
    EventOutputOn = 10,
    EventOutputOff = 11,
    EventInputOn = 22,
    EventInputOff = 23,
};

// The login reply (records 4 and 21).
struct OvraSimLoginReply
{
    uint32_t liveMask = 0;
    uint32_t archiveMask = 0;
    uint32_t inputMask = 0;
    uint32_t outputMask = 0;
    int32_t result = 0;
    uint32_t audioMask = 0;
    std::string serverName;
};

// Byte layouts of the records the simulated server sends, and little-endian
// access to received ones. Reads outside the bytes give 0.
class OvraSimRecords
{
public:
    using Bytes = std::vector<uint8_t>;

    static constexpr size_t kLoginReplySize = 68;
    static constexpr size_t kFrameHeaderSize = 21;
    static constexpr size_t kLoginFieldSize = 30;

    static Bytes loginReply(const OvraSimLoginReply& reply);
    static Bytes cameraName(int index, uint8_t flags, const std::string& name);
    static Bytes states(uint32_t inputs, uint32_t outputs);
    static Bytes channelName(int index, const std::string& name); // records 8 and 9
    static Bytes audioName(int index, const std::string& name);
    static Bytes event(int32_t event, int32_t index);
    static Bytes cameraStates(uint32_t motion, uint32_t signal);
    // Record 14: the 21-byte header, the codec word, 4 zero bytes, the bitstream.
    static Bytes videoFrame(int64_t wireTime, int channel, bool key, int codec,
                            int width, int height, const Bytes& bitstream);
    // The payload's first word: check byte, codec (bit 7: size in units of 8),
    // height and width in units of 16, else 8.
    static uint32_t codecWord(int codec, int width, int height);

    static void putU8(Bytes& b, size_t offset, uint8_t v);
    static void putU16(Bytes& b, size_t offset, uint16_t v);
    static void putU32(Bytes& b, size_t offset, uint32_t v);
    static void putU64(Bytes& b, size_t offset, uint64_t v);
    // Copies at most `width` bytes of text; the rest stays as it is.
    static void putText(Bytes& b, size_t offset, size_t width, const std::string& text);

    static uint8_t u8(const Bytes& b, size_t offset);
    static uint16_t u16(const Bytes& b, size_t offset);
    static uint32_t u32(const Bytes& b, size_t offset);
    static int32_t i32(const Bytes& b, size_t offset);
    static uint64_t u64(const Bytes& b, size_t offset);
    static double f64(const Bytes& b, size_t offset);
    // The bytes of a fixed field up to its first zero byte.
    static std::string text(const Bytes& b, size_t offset, size_t width);

private:
    OvraSimRecords() = delete;
};

} // namespace ovrasim
