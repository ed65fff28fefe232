// The single channel view's frame sink costs the core thread that delivers a
// stream's frames (it holds the stream's notifier meanwhile): per frame one
// scale to the view's size and one conversion to 24-bit RGB. Here the
// simulator's 1920 x 1080 H.264 pictures, decoded once, go through the sink's
// own steps (QFrameResizer::scaleFrame, then QFrameUtils::toRgbBuffer into an
// image row) and through a bare swscale scale and RGB24 conversion of the
// same frames, side by side in one run, into 640 x 480 and 1280 x 720 views.
// Times are processor time of this thread per frame, median of the rounds.
//
// Usage: bench_channel_view_sink [frames (50)] [rounds (5)]

#include "IfFrame.h"
#include "OvraSimClip.h"
#include "OvraSimClipEncoder.h"
#include "OvraSimConfig.h"
#include "PixkernLibrary.h"
#include "QDecoder.h"
#include "QFramePlanes.h"
#include "QFrameResizer.h"
#include "QFrameUtils.h"
#include "QIfPtr.h"
#include "QMediaFrameAllocator.h"
#include "TestClip.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrameRate = 25;
constexpr int kFormatH264 = 5;

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<QIfPtr<IfFrame>> decodedPictures(QMediaFrameAllocator& allocator, const ovrasim::OvraSimClip& clip)
{
    std::vector<QIfPtr<IfFrame>> pictures;
    QDecoder decoder(&allocator);
    for (size_t i = 0; i < clip.packets.size(); ++i) {
        QIfPtr<IfFrame> coded;
        coded.adopt(makeCodedFrame(&allocator, clip.packets[i].data, kFormatH264, kWidth, kHeight, qint64(i) * 40));
        IfFrame* out = nullptr;
        if (coded && decoder.process(coded.get(), &out)) {
            QIfPtr<IfFrame> picture;
            picture.adopt(out);
            pictures.push_back(std::move(picture));
        }
    }
    return pictures;
}

// The sink's steps: scale into a new frame, convert into the image's rows.
double sinkPath(QMediaFrameAllocator& allocator, const std::vector<QIfPtr<IfFrame>>& pictures, QImage& image)
{
    QFrameResizer resizer;
    const double start = threadSeconds();
    for (const auto& picture : pictures) {
        IfFrame* out = nullptr;
        if (!resizer.scaleFrame(picture.get(), &allocator, &out, image.width(), image.height()))
            continue;
        QFrameUtils::toRgbBuffer(out, image.bits(), image.bytesPerLine());
        out->decRef();
    }
    return (threadSeconds() - start) / double(pictures.size());
}

// The same two steps straight on swscale, with the same filter, ranges and
// matrix, into buffers made once.
double barePath(const std::vector<QIfPtr<IfFrame>>& pictures, QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    SwsContext* scale = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_YUV420P,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr);
    SwsContext* convert = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_RGB24,
                                         SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    const int* matrix = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(scale, matrix, 0, matrix, 0, 0, 1 << 16, 1 << 16);
    sws_setColorspaceDetails(convert, matrix, 0, matrix, 1, 0, 1 << 16, 1 << 16);
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    std::vector<uint8_t> y(size_t(width) * height);
    std::vector<uint8_t> u(size_t(chromaWidth) * chromaHeight);
    std::vector<uint8_t> v(size_t(chromaWidth) * chromaHeight);
    uint8_t* const scaled[4] = {y.data(), u.data(), v.data(), nullptr};
    const int scaledStride[4] = {width, chromaWidth, chromaWidth, 0};
    uint8_t* const rgb[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int rgbStride[4] = {int(image.bytesPerLine()), 0, 0, 0};

    const double start = threadSeconds();
    for (const auto& picture : pictures) {
        QFramePlanes planes;
        if (!planes.assign(picture.get()))
            continue;
        const uint8_t* const source[4] = {planes.plane(0), planes.plane(1), planes.plane(2), nullptr};
        const int sourceStride[4] = {planes.stride(0), planes.stride(1), planes.stride(2), 0};
        sws_scale(scale, source, sourceStride, 0, planes.height(), scaled, scaledStride);
        sws_scale(convert, scaled, scaledStride, 0, height, rgb, rgbStride);
    }
    const double used = (threadSeconds() - start) / double(pictures.size());
    sws_freeContext(convert);
    sws_freeContext(scale);
    return used;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int frames = std::max(1, argc > 1 ? std::atoi(argv[1]) : 50);
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    initPixkernLibrary();

    std::printf("encoding %d frames of %dx%d H.264 as the simulator does ...\n", frames, kWidth, kHeight);
    const ovrasim::OvraSimClip clip = ovrasim::OvraSimClipEncoder::encode(
        0, kFormatH264, kWidth, kHeight, kFrameRate, frames, frames,
        ovrasim::OvraSimConfig::defaultBitRate(kWidth, kHeight));
    QMediaFrameAllocator allocator;
    const std::vector<QIfPtr<IfFrame>> pictures = decodedPictures(allocator, clip);
    if (pictures.empty()) {
        std::fprintf(stderr, "decoding failed\n");
        return 1;
    }
    std::printf("%zu pictures decoded\n", pictures.size());

    bool met = true;
    for (const QSize view : {QSize(640, 480), QSize(1280, 720)}) {
        QImage image(view, QImage::Format_RGB888);
        sinkPath(allocator, pictures, image);
        barePath(pictures, image);
        std::vector<double> sink, bare;
        for (int round = 0; round < rounds; ++round) {
            sink.push_back(sinkPath(allocator, pictures, image));
            bare.push_back(barePath(pictures, image));
        }
        const double sinkMs = median(sink) * 1000;
        const double bareMs = median(bare) * 1000;
        const double ratio = bareMs > 0 ? sinkMs / bareMs : 0;
        const bool ok = ratio <= 1.5 && sinkMs < 4.0;
        met = met && ok;
        std::printf("%4dx%-4d  sink %.3f ms/frame  bare swscale %.3f ms/frame  ratio %.2f  %s\n", view.width(),
                    view.height(), sinkMs, bareMs, ratio, ok ? "within goal" : "GOAL MISSED");
    }
    std::printf("goal (within 1.5x of bare and under 4 ms per frame): %s\n", met ? "met" : "missed");
    exitPixkernLibrary();
    return met ? 0 : 2;
}
