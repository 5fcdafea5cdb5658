/*
 * Opens a video with FFmpeg to report its duration and, when asked, its first frame as an upright
 * QImage. probeVideo opens the container and picks the best video stream. firstFrameOf feeds that
 * stream's packets to a decoder until one frame comes out; toImage converts the frame with
 * libswscale, and it is then turned by the stream's display matrix. Each FFmpeg object is held by
 * a unique_ptr with one of the deleters below, so early returns free what was allocated.
 */
#include "platform/media/VideoProbe.hpp"

#include <QTransform>
#include <cmath>
#include <memory>

#include "platform/foundation/Log.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace media {
namespace {

// The FFmpeg free functions take a pointer to the pointer and null it, so each deleter passes the
// address of its own copy.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Longer than any recording a user keeps as a memo: a header that claims more (all bits of a
// 32-bit field set, say) does not know the length.
constexpr double kLongestVideoSeconds = 7 * 24 * 3600;

// Anything outside (0, 7 days] becomes NaN, the same as unknown: 604,800 seconds passes and
// 604,801 does not.
double plausible(double seconds) {
    return seconds > 0 && seconds <= kLongestVideoSeconds ? seconds : NAN;
}

// The container's duration, else the stream's; NaN when unknown.
double durationOf(const AVFormatContext& format, const AVStream& stream) {
    // format.duration counts AV_TIME_BASE units (microseconds), so 5,000,000 gives 5 s. A stream's
    // duration counts its own time_base, so 90,000 ticks at 1/30,000 give 3 s.
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
        return plausible(double(format.duration) / AV_TIME_BASE);
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return plausible(double(stream.duration) * av_q2d(stream.time_base));
    return NAN;
}

// The rotation the player applies, in degrees clockwise.
double rotationOf(const AVStream& stream) {
    const uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    // av_display_rotation_get gives counterclockwise degrees, and the value is negated for
    // QTransform::rotate, which turns clockwise on screen. A matrix reading -90 gives a 90°
    // clockwise turn. A degenerate matrix gives NaN, which is taken as no turn.
    double degrees = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    return std::isnan(degrees) ? 0 : degrees;
}

QImage toImage(const AVFrame& frame) {
    QImage picture(frame.width, frame.height, QImage::Format_RGB32);
    std::unique_ptr<SwsContext, ScalerFreer> scaler(
        sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                       frame.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    // One packed plane is written straight into the image's pixels with the image's own stride.
    // Format_RGB32 lies in memory as B, G, R, A on little-endian machines, hence the BGRA target.
    uint8_t* planes[4] = {picture.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    return picture;
}

QImage firstFrameOf(AVFormatContext& format, int streamIndex, const std::string& path) {
    const AVStream& stream = *format.streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        return {};
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    bool draining = false;
    while (true) {
        // Receive comes first: the decoder answers EAGAIN until it has been given enough packets,
        // and the first frame it yields ends the loop.
        int got = avcodec_receive_frame(decoder.get(), frame.get());
        if (got == 0)
            break;
        if (got != AVERROR(EAGAIN) || draining) {
            foundation::logError("media: no first frame in " + path, avError(got));
            return {};
        }
        int read = av_read_frame(&format, packet.get());
        // At the end of the file a null packet starts draining, so the decoder gives up any frames
        // it held. Any further EAGAIN or end-of-stream means there is no frame.
        if (read < 0) {
            draining = true;
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        // Packets of other streams, such as audio, are dropped, and every packet is unreferenced
        // so the same packet can be reused.
        if (packet->stream_index == streamIndex)
            avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
    }
    QImage picture = toImage(*frame);
    const double degrees = rotationOf(stream);
    if (!picture.isNull() && degrees != 0)
        picture = picture.transformed(QTransform().rotate(degrees));
    return picture;
}

}  // namespace

std::optional<VideoFacts> probeVideo(const std::string& path, bool withFrame) {
    AVFormatContext* opened = nullptr;
    int result = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
    if (result < 0) {
        foundation::logError("media: cannot open the video " + path, avError(result));
        return std::nullopt;
    }
    // Wrapped only after success, because on failure avformat_open_input frees the context itself
    // and leaves opened null.
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if ((result = avformat_find_stream_info(format.get(), nullptr)) < 0) {
        foundation::logError("media: cannot read the video " + path, avError(result));
        return std::nullopt;
    }
    int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (streamIndex < 0) {
        foundation::logError("media: no video stream in " + path, avError(streamIndex));
        return std::nullopt;
    }
    VideoFacts facts;
    facts.seconds = durationOf(*format, *format->streams[streamIndex]);
    if (withFrame)
        facts.firstFrame = firstFrameOf(*format, streamIndex, path);
    return facts;
}

}  // namespace media
