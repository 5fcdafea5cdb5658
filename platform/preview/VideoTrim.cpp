/*
 * Trims a video in place by copying packets, not decoding them. trimVideo checks the range against
 * the input's length, asks FileReplacement for a temporary path, and has writeTrimmed fill it
 * before committing it over the original. writeTrimmed builds an output of the same container with
 * one stream per copied input stream, writes the header, lets Copier move the packets, then writes
 * the trailer. Copier keeps one StreamProgress per input stream and stops once every copied stream
 * is done. InputFile, OutputFile and Packet free their libav objects on every return path, so each
 * early `return fail(...)` needs no cleanup.
 */
#include "platform/preview/VideoTrim.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/preview/FileReplacement.hpp"

namespace preview {

namespace fs = std::filesystem;

namespace {

// The buffer is zero-filled, so the returned text ends at its first zero byte whatever av_strerror
// writes.
std::string avText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Lets callers report and return false in one statement; a null `error` drops the text.
bool fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

// Owns an opened input; the destructor closes it however the owning function returns.
struct InputFile {
    AVFormatContext* context = nullptr;
    ~InputFile() { avformat_close_input(&context); }
};

// Owns an output being written; the io context exists only for formats that do their own file
// writing (no AVFMT_NOFILE), so only those close it here, which covers the failure paths that
// leave it open.
struct OutputFile {
    AVFormatContext* context = nullptr;
    ~OutputFile() {
        if (!context)
            return;
        if (!(context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

// One packet reused for the whole copy loop and freed when the loop's scope ends.
struct Packet {
    AVPacket* packet = av_packet_alloc();
    ~Packet() { av_packet_free(&packet); }
};

bool openInput(const fs::path& path, InputFile& input, std::string* error) {
    int code = avformat_open_input(&input.context, path.c_str(), nullptr, nullptr);
    if (code < 0)
        return fail(error, "cannot open " + path.native() + ": " + avText(code));
    // Reading the stream info fills in the codec parameters and the length that hasVideo, the
    // duration checks and addStreams rely on.
    code = avformat_find_stream_info(input.context, nullptr);
    if (code < 0)
        return fail(error, "cannot read the streams of " + path.native() + ": " + avText(code));
    return true;
}

bool hasVideo(const AVFormatContext* context) {
    for (unsigned i = 0; i < context->nb_streams; ++i)
        if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            return true;
    return false;
}

// Attached pictures (cover art) are video streams holding a single picture and are left out; data
// and other streams are dropped too, so their entry in the map stays -1.
bool isCopied(const AVStream* stream) {
    auto type = stream->codecpar->codec_type;
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return false;
    return type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO ||
           type == AVMEDIA_TYPE_SUBTITLE;
}

// The same container as the input: by the file's extension, else by the input's format name.
bool openOutput(const AVFormatContext* input, const fs::path& temporary, OutputFile& output,
                std::string* error) {
    // First the muxer is guessed from the temporary file's extension.
    avformat_alloc_output_context2(&output.context, nullptr, nullptr, temporary.c_str());
    if (!output.context) {
        std::string name = input->iformat->name;
        // The input format name can be a comma-separated list such as "mov,mp4,m4a,3gp,3g2,mj2";
        // only the first name, here "mov", is a muxer name.
        name = name.substr(0, name.find(','));
        avformat_alloc_output_context2(&output.context, nullptr, name.c_str(), temporary.c_str());
    }
    if (!output.context)
        return fail(error, "cannot write this kind of video");
    return true;
}

void copyStreamSideData(const AVStream* from, AVStream* to) {
    // The display matrix (a phone video's rotation) travels here.
    for (int i = 0; i < from->nb_side_data; ++i) {
        const AVPacketSideData& data = from->side_data[i];
        // When no side data can be allocated, that entry is skipped rather than failing the trim.
        if (uint8_t* copy = av_stream_new_side_data(to, data.type, data.size))
            std::memcpy(copy, data.data, data.size);
    }
}

// Output streams for the copied input streams; `map[i]` is the output index of input stream i,
// or -1.
bool addStreams(const AVFormatContext* input, AVFormatContext* output, std::vector<int>& map,
                std::string* error) {
    map.assign(input->nb_streams, -1);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* from = input->streams[i];
        if (!isCopied(from))
            continue;
        AVStream* to = avformat_new_stream(output, nullptr);
        if (!to || avcodec_parameters_copy(to->codecpar, from->codecpar) < 0)
            return fail(error, "cannot copy a stream");
        // A codec tag valid in the input container may name another codec in the output's tag
        // table; then it is cleared and the muxer chooses its own.
        unsigned tag = from->codecpar->codec_tag;
        if (output->oformat->codec_tag &&
            av_codec_get_id(output->oformat->codec_tag, tag) != from->codecpar->codec_id)
            to->codecpar->codec_tag = 0;
        // The time base is only a request: the muxer may change it in avformat_write_header, which
        // is why take rescales into the output stream's time base.
        to->time_base = from->time_base;
        to->disposition = from->disposition;
        av_dict_copy(&to->metadata, from->metadata, 0);
        copyStreamSideData(from, to);
        map[i] = to->index;
    }
    av_dict_copy(&output->metadata, input->metadata, 0);
    return true;
}

// `started` turns true with a stream's first kept packet; `done` means no later packet of that
// stream will be kept.
struct StreamProgress {
    bool started = false;
    bool done = false;
};

class Copier {
  public:
    Copier(AVFormatContext* input, AVFormatContext* output, std::vector<int> map, double start,
           double end)
        : input_(input), output_(output), map_(std::move(map)), progress_(map_.size()) {
        // Bounds are in AV_TIME_BASE units and offset by the file's start time, so the range
        // counts from the file's first moment: a start time of 1.4 s and a start of 2.5 s give
        // start_ = 3 900 000.
        std::int64_t base = input->start_time == AV_NOPTS_VALUE ? 0 : input->start_time;
        start_ = base + static_cast<std::int64_t>(std::llround(start * AV_TIME_BASE));
        end_ = base + static_cast<std::int64_t>(std::llround(end * AV_TIME_BASE));
        // Streams that are not copied start as done, so allDone waits only for copied ones.
        for (std::size_t i = 0; i < map_.size(); ++i)
            progress_[i].done = map_[i] < 0;
    }

    bool run(std::string* error) {
        // Stream -1 means the time is in AV_TIME_BASE units, and AVSEEK_FLAG_BACKWARD lands on a
        // key frame at or before it; the result is not checked, since take drops packets before
        // the start wherever reading begins.
        if (start_ > 0)
            av_seek_frame(input_, -1, start_, AVSEEK_FLAG_BACKWARD);
        Packet packet;
        while (!allDone()) {
            int code = av_read_frame(input_, packet.packet);
            if (code == AVERROR_EOF)
                break;
            if (code < 0)
                return fail(error, "cannot read the video: " + avText(code));
            // av_interleaved_write_frame takes the packet's data; av_packet_unref then clears
            // packets that were not written.
            bool keep = take(*packet.packet);
            if (keep) {
                code = av_interleaved_write_frame(output_, packet.packet);
                if (code < 0)
                    return fail(error, "cannot write the video: " + avText(code));
                ++written_;
            }
            av_packet_unref(packet.packet);
        }
        // Zero written packets, for example when no packet has a timestamp or every packet lies
        // past the end, is reported as a failure rather than an empty file.
        if (written_ == 0)
            return fail(error, "nothing of the video lies in that range");
        return true;
    }

  private:
    bool allDone() const {
        for (const auto& stream : progress_)
            if (!stream.done)
                return false;
        return true;
    }

    // Whether to write the packet; shifts its times when so.
    bool take(AVPacket& packet) {
        auto index = static_cast<std::size_t>(packet.stream_index);
        // Streams the demuxer adds after the map was built fall outside it and are skipped.
        if (index >= map_.size() || map_[index] < 0 || progress_[index].done)
            return false;
        const AVStream* stream = input_->streams[index];
        AVRational base = stream->time_base;
        // The presentation time decides; the decoding time is used when it is missing, and a
        // packet with neither cannot be placed.
        std::int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
        if (time == AV_NOPTS_VALUE)
            return false;
        // Converted per packet because each stream has its own time base: 3 900 000 µs in a
        // 1/90000 base gives 351 000.
        std::int64_t start = av_rescale_q(start_, AV_TIME_BASE_Q, base);
        std::int64_t end = av_rescale_q(end_, AV_TIME_BASE_Q, base);
        bool video = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        bool key = packet.flags & AV_PKT_FLAG_KEY;
        // A non-key video packet past the end is dropped but the stream goes on, because reordered
        // frames before the end can still follow it in decoding order.
        if (time >= end) {
            // Frames after a later key frame never belong before the end.
            if (!video || key)
                progress_[index].done = true;
            return false;
        }
        auto& progress = progress_[index];
        if (!progress.started) {
            // A video must start at a key frame; the frames before the start decode it and
            // are hidden. Other streams start with the packet that holds the start.
            if (video ? !key : time + packet.duration <= start)
                return false;
            progress.started = true;
        }
        // Shifting by the start makes it time zero; video packets from the key frame before the
        // start get negative times.
        packet.pts = packet.pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : packet.pts - start;
        packet.dts = packet.dts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : packet.dts - start;
        packet.stream_index = map_[index];
        // The output index replaces the input index before the rescale reads the output stream.
        av_packet_rescale_ts(&packet, base, output_->streams[packet.stream_index]->time_base);
        // The byte position in the input means nothing in the output file.
        packet.pos = -1;
        return true;
    }

    AVFormatContext* input_;
    AVFormatContext* output_;
    std::vector<int> map_;
    std::vector<StreamProgress> progress_;
    std::int64_t start_ = 0;
    std::int64_t end_ = 0;
    std::size_t written_ = 0;
};

// The order is fixed: streams before the file is opened and the header is written, packets after
// the header, trailer last. On any failure OutputFile frees the output and the temporary path is
// never committed.
bool writeTrimmed(AVFormatContext* input, const fs::path& temporary, double start, double end,
                  std::string* error) {
    OutputFile output;
    std::vector<int> map;
    if (!openOutput(input, temporary, output, error) ||
        !addStreams(input, output.context, map, error))
        return false;
    if (!(output.context->oformat->flags & AVFMT_NOFILE)) {
        int code = avio_open(&output.context->pb, temporary.c_str(), AVIO_FLAG_WRITE);
        if (code < 0)
            return fail(error, "cannot write " + temporary.native() + ": " + avText(code));
    }
    int code = avformat_write_header(output.context, nullptr);
    if (code < 0)
        return fail(error, "cannot start the trimmed video: " + avText(code));
    Copier copier(input, output.context, std::move(map), start, end);
    if (!copier.run(error))
        return false;
    code = av_write_trailer(output.context);
    if (code < 0)
        return fail(error, "cannot finish the trimmed video: " + avText(code));
    // Closing here, not in OutputFile, lets a failed flush of the last bytes fail the trim before
    // the commit.
    if (!(output.context->oformat->flags & AVFMT_NOFILE)) {
        code = avio_closep(&output.context->pb);
        if (code < 0)
            return fail(error, "cannot write " + temporary.native() + ": " + avText(code));
    }
    return true;
}

}  // namespace

// The container length is in AV_TIME_BASE units: 65 400 000 gives 65.4 seconds.
std::optional<double> videoDuration(const fs::path& path, std::string* error) {
    InputFile input;
    if (!openInput(path, input, error))
        return std::nullopt;
    if (!hasVideo(input.context) || input.context->duration == AV_NOPTS_VALUE) {
        fail(error, path.native() + " has no video of known length");
        return std::nullopt;
    }
    return static_cast<double>(input.context->duration) / AV_TIME_BASE;
}

bool trimVideo(const fs::path& path, double start, double end, std::string* error) {
    // NaN, infinite, negative or inverted ranges are refused before the file is opened.
    if (!std::isfinite(start) || !std::isfinite(end) || start < 0 || end <= start)
        return fail(error, "the range to keep is empty");
    InputFile input;
    if (!openInput(path, input, error))
        return false;
    if (!hasVideo(input.context))
        return fail(error, path.native() + " holds no video");
    // With an unknown length the end is not clamped; copying then stops at the end of the file.
    if (input.context->duration != AV_NOPTS_VALUE) {
        double length = static_cast<double>(input.context->duration) / AV_TIME_BASE;
        if (start >= length)
            return fail(error, "the range to keep starts after the end of the video");
        end = std::min(end, length);
    }
    // The replacement is only requested once the input has passed every check, so a refused trim
    // never touches it.
    FileReplacement replacement(path);
    if (!replacement.ok())
        return fail(error, replacement.error());
    if (!writeTrimmed(input.context, replacement.path(), start, end, error))
        return false;
    if (!replacement.commit())
        return fail(error, replacement.error());
    return true;
}

}  // namespace preview
