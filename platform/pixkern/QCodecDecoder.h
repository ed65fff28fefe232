#pragma once

#include <QtGlobal>

#include <deque>
#include <unordered_set>
#include <vector>

class IfFrame;
class IfFrameAllocator;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Decodes coded video frames with libavcodec into YUV 4:2:0 frames of the
// frame allocator. The codec decodes straight into allocator frames; a
// full-range or otherwise sampled picture, or one the codec placed
// differently, is copied or converted into one, and a picture larger than
// the requested size is scaled down into one. Used by one thread at a time.
//
// Decoded pictures have the plane layout of the allocator's video frames
// with a border of 64 pixels, except that rows are padded to a multiple of
// 64 bytes rather than 32: every row and plane then starts on the widest
// vector alignment, as the codecs need to write into them. A row that would
// come to a multiple of 1024 bytes (a 1920-wide picture's 2048) gets 64 more:
// rows a few apart would otherwise fall on the same cache sets, which the
// codec's block reads, many rows deep, keep evicting.
class QCodecDecoder
{
    Q_DISABLE_COPY(QCodecDecoder)

public:
    static constexpr int Border = 64;
    static constexpr int RowAlignment = 64;

    explicit QCodecDecoder(IfFrameAllocator* allocator);
    ~QCodecDecoder();

    // Decodes one coded frame (formats 1, 2 and 5). Each finished picture is
    // appended to `pictures` with one reference for the caller; a codec may
    // finish none or several per frame. False when the frame could not be
    // used at all.
    bool decode(IfFrame* coded, std::vector<IfFrame*>* pictures);
    // Forgets the stream: the next frame starts a new one.
    void reset();
    // Pictures larger than this in width or height are scaled down to it
    // (each side no larger than the picture's); 0 or less on either side
    // leaves them as decoded. Applies from the next picture handed out.
    void setRequestedSize(int width, int height);
    // The size of the last picture decoded, before any scaling; 0 before one.
    void lastPictureSize(int* width, int* height) const;
    // The size a picture of `width` x `height` is handed out at for a
    // request: each side the smaller of picture and request, rounded down to
    // even and at least 2, when the request is smaller on either side;
    // otherwise, or without a request, the picture's own size.
    static void scaledSize(int width, int height, int requestedWidth, int requestedHeight, int* outWidth,
                           int* outHeight);

    int format() const { return m_format; }

private:
    // A meta snapshot of a coded frame, found again by the number given to
    // its packet when the codec hands out the picture.
    struct Stamp
    {
        qint64 number;
        qint64 time;
        int channel;
        int userValue;
        bool flag;
        bool frameType;
    };

    // An allocator frame that the codec decodes into.
    struct Lent
    {
        QCodecDecoder* owner;
        IfFrame* frame;
        bool delivered;
    };

    static int getBuffer(AVCodecContext* context, AVFrame* picture, int flags);
    static void releaseLent(void* opaque, uint8_t* data);

    // Bytes per row of a plane `columns` pixels wide, its border included.
    static qint64 rowBytes(qint64 columns);
    // A picture frame of that size in the layout above, or null.
    IfFrame* allocPicture(int width, int height);
    bool open(int format);
    void close();
    bool lend(AVFrame* picture);
    IfFrame* takePicture(AVFrame* picture);
    IfFrame* lentPicture(AVFrame* picture);
    IfFrame* copyPicture(AVFrame* picture);
    // The picture converted (and scaled) into a new frame of the given size.
    IfFrame* convertPicture(AVFrame* picture, int width, int height, int flags);
    void stamp(IfFrame* frame, qint64 number);

    IfFrameAllocator* m_allocator;
    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_picture = nullptr;
    int m_format = 0;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    int m_requestedWidth = 0;
    int m_requestedHeight = 0;
    qint64 m_nextNumber = 0;
    std::deque<Stamp> m_stamps;
    std::unordered_set<Lent*> m_lent;
};
