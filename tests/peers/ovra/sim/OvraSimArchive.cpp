/*
 * Serves the archive and map connections of the simulated server from m_recording. handle
 * dispatches by the session's role and the record type. A seek stores a cursor per session id,
 * holding a camera mask and a position in each camera's frames. Get-frames then merges the masked
 * cameras in time order and advances that cursor, so a seek must come first or nothing is sent.
 * Map requests sample each camera's recording kind at evenly spaced slot starts into three bitmask
 * lists, which go out run-length coded. forget drops a session's cursor.
 */
#include "OvraSimArchive.h"

#include "OvraSimClip.h"
#include "OvraSimConfig.h"
#include "OvraSimLiveVideo.h"
#include "OvraSimRecords.h"
#include "OvraSimSession.h"
#include "OvraSimSessions.h"
#include "OvraSimTime.h"

#include <algorithm>

namespace ovrasim {

namespace {

using R = OvraSimRecords;

// Written into the word at offset 48 of every map reply.
constexpr uint32_t kMapUseFlag = 0x80000000u;

} // namespace

OvraSimArchive::OvraSimArchive(const OvraSimConfig& config, OvraSimSessions& sessions, const OvraSimLiveVideo& video)
    : m_config(config)
    , m_sessions(sessions)
    , m_video(video)
    , m_recording(config)
{
}

void OvraSimArchive::handle(OvraSimSession& session, uint32_t type, const std::vector<uint8_t>& payload)
{
    const OvraSimLinkState& state = session.state();
    if (!state.loggedIn)
        return;
    if (state.role == OvraSimRole::Archive) {
        switch (type) {
        case kRefresh: {
            // 20 bytes: the first four stay zero, the begin time goes at 4 and the end time at 12,
            // both in wire time.
            R::Bytes range(20, 0);
            R::putU64(range, 4, uint64_t(OvraSimTime::toWire(m_recording.begin())));
            R::putU64(range, 12, uint64_t(OvraSimTime::toWire(m_recording.end())));
            m_sessions.send(session, kRange, range);
            break;
        }
        case kSeek:
            onSeek(session, payload);
            break;
        case kGetFrames:
            onGetFrames(session, payload);
            break;
        default:
            // The start record (1000) and the wanted stream size (44): logged only.
            break;
        }
    } else if (state.role == OvraSimRole::Map && type == kMapRequest) {
        onMapRequest(session, payload);
    }
}

void OvraSimArchive::forget(int session)
{
    m_cursors.erase(session);
}

void OvraSimArchive::onSeek(OvraSimSession& session, const std::vector<uint8_t>& payload)
{
    // Payload: wire time at 0, camera mask at 8, request id at 16. Shorter payloads get no reply.
    if (payload.size() < 24)
        return;
    const int64_t time = OvraSimTime::fromWire(int64_t(R::u64(payload, 0)));
    // Creates the cursor on the first seek and overwrites it on later ones, so frames always
    // continue from the last seek.
    Cursor& cursor = m_cursors[session.id()];
    cursor.cameras = R::u32(payload, 8);
    // Positions are set for all 32 cameras; only the mask limits which ones onGetFrames reads.
    for (int camera = 0; camera < 32; ++camera)
        cursor.positions[size_t(camera)] = m_recording.seekPosition(camera, time);
    R::Bytes done(36, 0);
    // The reply is 36 bytes, with the seek's request id echoed at 32 and the rest zero.
    R::putU32(done, 32, R::u32(payload, 16));
    m_sessions.send(session, kSeekDone, done);
}

void OvraSimArchive::onGetFrames(OvraSimSession& session, const std::vector<uint8_t>& payload)
{
    if (payload.size() < 12)
        return;
    // Count at 0 and request id at 8; bytes 4 to 7 are not read. A count of zero or less sends
    // nothing.
    const int32_t count = R::i32(payload, 0);
    const int32_t requestId = R::i32(payload, 8);
    auto found = m_cursors.find(session.id());
    // Without an earlier seek on this session there is no cursor, and nothing is sent.
    if (found == m_cursors.end())
        return;
    Cursor& cursor = found->second;
    for (int32_t number = 0; number < count; ++number) {
        // The seek's camera whose next frame comes first.
        int next = -1;
        OvraSimRecording::Frame frame;
        for (int camera = 0; camera < 32; ++camera) {
            if (!((cursor.cameras >> camera) & 1u))
                continue;
            const size_t position = cursor.positions[size_t(camera)];
            if (position >= m_recording.frameCount(camera))
                continue;
            const OvraSimRecording::Frame candidate = m_recording.frame(camera, position);
            // The strict less-than means the lowest camera number wins on equal times. Example: if
            // cameras 0 and 2 are next at times 100 and 90, camera 2's frame is sent and only its
            // position advances.
            if (next < 0 || candidate.time < frame.time) {
                next = camera;
                frame = candidate;
            }
        }
        // Every masked camera is past its last frame, so the reply ends with fewer than count
        // frames.
        if (next < 0)
            return;
        // The frame's number counts from 0 within this request and is copied into its record.
        ++cursor.positions[size_t(next)];
        // Text outranks key: a frame with both flags set goes out as kind 3.
        const int32_t kind = frame.text ? 3 : frame.key ? 1 : 2;
        m_sessions.send(session, kFrame,
                        frameRecord(frame.camera, OvraSimTime::toWire(frame.time), requestId, number, kind,
                                    framePayload(frame)));
    }
}

std::vector<uint8_t> OvraSimArchive::framePayload(const OvraSimRecording::Frame& frame) const
{
    if (frame.text) {
        // Four unread bytes, then the text and its zero byte.
        const std::string gap = OvraSimRecording::kGapText;
        // Four zero bytes, the gap text, and a trailing zero left by the vector's initial fill.
        R::Bytes text(4 + gap.size() + 1, 0);
        std::copy(gap.begin(), gap.end(), text.begin() + 4);
        return text;
    }
    const OvraSimClip* clip = m_video.clip(frame.camera);
    // Eight header bytes: the codec word at 0 and four zero bytes. A camera without a clip gets
    // only these.
    R::Bytes payload(8, 0);
    if (!clip)
        return payload;
    R::putU32(payload, 0, R::codecWord(clip->codec, clip->width, clip->height));
    // clipIndex wraps over the clip's packets, so a recording longer than the clip repeats its
    // packets.
    const auto& data = clip->packets[size_t(frame.clipIndex) % clip->packets.size()].data;
    payload.insert(payload.end(), data.begin(), data.end());
    return payload;
}

std::vector<uint8_t> OvraSimArchive::frameRecord(int camera, int64_t wireTime, int32_t requestId, int32_t number,
                                                 int32_t kind, const std::vector<uint8_t>& payload)
{
    // Fields sit at 0, 16, 44, 48, 52 and 56 of the 64-byte header, and all other header bytes
    // stay zero. The reserve lets the payload be appended without a second allocation.
    R::Bytes record(kFrameHeaderSize, 0);
    record.reserve(kFrameHeaderSize + payload.size());
    R::putU32(record, 0, uint32_t(camera));
    R::putU64(record, 16, uint64_t(wireTime));
    R::putU32(record, 44, uint32_t(requestId));
    R::putU32(record, 48, uint32_t(number));
    R::putU32(record, 52, uint32_t(kind));
    R::putU32(record, 56, uint32_t(payload.size()));
    record.insert(record.end(), payload.begin(), payload.end());
    return record;
}

void OvraSimArchive::onMapRequest(OvraSimSession& session, const std::vector<uint8_t>& payload)
{
    if (payload.size() < 20)
        return;
    // The top bit of the slot word is dropped, then the count is held to 1..kMaxMapSlots: 0 asks
    // for one slot, and 10000 gets 6000.
    const int slots = int(std::clamp<uint32_t>(R::u32(payload, 0) & 0x7fffffffu, 1, kMaxMapSlots));
    const uint64_t wireBegin = R::u64(payload, 4);
    const uint64_t wireEnd = R::u64(payload, 12);
    const int64_t begin = OvraSimTime::fromWire(int64_t(wireBegin));
    const int64_t end = OvraSimTime::fromWire(int64_t(wireEnd));

    // Per slot: the cameras with any recording, with alarm and with motion
    // recording at the slot's start.
    std::vector<int32_t> lists[3];
    for (auto& list : lists)
        list.assign(size_t(slots), 0);
    for (int m = 0; m < slots; ++m) {
        // Slot m samples the range at its own start: begin 0, end 1000 and 4 slots give times 0,
        // 250, 500 and 750.
        const int64_t time = begin + (end - begin) * m / slots;
        for (int camera = 0; camera < 32; ++camera) {
            const uint32_t bit = uint32_t(1) << camera;
            switch (m_recording.kindAt(camera, time)) {
            // Alarm falls through, so an alarm camera is also counted as recorded. Motion likewise
            // sets both its own list and list 0.
            case OvraSimRecording::Alarm: lists[1][size_t(m)] |= int32_t(bit); [[fallthrough]];
            case OvraSimRecording::Recorded: lists[0][size_t(m)] |= int32_t(bit); break;
            case OvraSimRecording::Motion:
                lists[2][size_t(m)] |= int32_t(bit);
                lists[0][size_t(m)] |= int32_t(bit);
                break;
            case OvraSimRecording::Nothing: break;
            }
        }
    }
    R::Bytes reply(kMapHeaderSize, 0);
    // The requested begin and end go out twice, at 0 and 8 and again at 16 and 24.
    R::putU64(reply, 0, wireBegin);
    R::putU64(reply, 8, wireEnd);
    R::putU64(reply, 16, wireBegin);
    R::putU64(reply, 24, wireEnd);
    size_t words = 0;
    for (int k = 0; k < 3; ++k) {
        const std::vector<int32_t> coded = runLengths(lists[k]);
        // The word counts of the three coded lists go at 32, 36 and 40. Each coded word goes at
        // the current end of the reply, so the lists follow the header in order.
        R::putU32(reply, 32 + 4 * size_t(k), uint32_t(coded.size()));
        for (int32_t word : coded) {
            R::putU32(reply, reply.size(), uint32_t(word));
            ++words;
        }
    }
    // The byte length of all coded words together, four bytes per word.
    R::putU32(reply, 44, uint32_t(4 * words));
    R::putU32(reply, 48, kMapUseFlag);
    m_sessions.send(session, kMapReply, reply);
}

std::vector<int32_t> OvraSimArchive::runLengths(const std::vector<int32_t>& values)
{
    std::vector<int32_t> out;
    size_t i = 0;
    // Example: 5 5 5 1 2 2 codes as (3 | top bit) 5, 1 1, (2 | top bit) 2. An empty list codes as
    // nothing.
    while (i < values.size()) {
        size_t run = 1;
        while (i + run < values.size() && values[i + run] == values[i])
            ++run;
        if (run > 1) {
            out.push_back(int32_t(uint32_t(run) | 0x80000000u));
            out.push_back(values[i]);
            i += run;
            continue;
        }
        // Values that differ from their successor go out as one literal run.
        size_t literal = 1;
        // A literal run grows while its next value differs from the one after it, or is the last
        // value, so it stops just before a run of two or more; 1 2 3 codes as 3 1 2 3.
        while (i + literal < values.size()
               && (i + literal + 1 >= values.size() || values[i + literal] != values[i + literal + 1]))
            ++literal;
        out.push_back(int32_t(literal));
        out.insert(out.end(), values.begin() + long(i), values.begin() + long(i + literal));
        i += literal;
    }
    return out;
}

} // namespace ovrasim
