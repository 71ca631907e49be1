#include "movie_decoding.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// The decoded picture in the program's colour layout, when its pixel format is one we can read
// without conversion (and so without loss).
bool Keep(const AVFrame* frame, std::vector<TColor>& picture)
{
    picture.resize(std::size_t(frame->width) * std::size_t(frame->height));
    for (int y = 0; y < frame->height; ++y) {
        const std::uint8_t* row = frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0];
        for (int x = 0; x < frame->width; ++x) {
            std::uint8_t r, g, b;
            if (frame->format == AV_PIX_FMT_BGR0 || frame->format == AV_PIX_FMT_BGRA) {
                b = row[4 * x];
                g = row[4 * x + 1];
                r = row[4 * x + 2];
            } else if (frame->format == AV_PIX_FMT_PAL8) {
                const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(frame->data[1])[row[x]];
                r = std::uint8_t(argb >> 16);
                g = std::uint8_t(argb >> 8);
                b = std::uint8_t(argb);
            } else {
                return false;
            }
            picture[std::size_t(y) * std::size_t(frame->width) + std::size_t(x)] = RgbColor(r, g, b);
        }
    }
    return true;
}

}  // namespace

DecodedMovie DecodeMovie(const std::string& path)
{
    DecodedMovie movie;
    AVFormatContext* container = nullptr;
    if (avformat_open_input(&container, path.c_str(), nullptr, nullptr) < 0) {
        movie.Problem = "cannot open " + path;
        return movie;
    }
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            ++movie.FrameCount;
            movie.Width = frame->width;
            movie.Height = frame->height;
            std::vector<TColor> picture;
            if (Keep(frame, picture))
                movie.Pictures.push_back(std::move(picture));
            av_frame_unref(frame);
        }
    };
    if (avformat_find_stream_info(container, nullptr) >= 0) {
        if (const AVDictionaryEntry* comment = av_dict_get(container->metadata, "comment", nullptr, 0))
            movie.Comment = comment->value;
        const AVCodec* decoder = nullptr;
        const int stream = av_find_best_stream(container, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream >= 0 && decoder) {
            codec = avcodec_alloc_context3(decoder);
            avcodec_parameters_to_context(codec, container->streams[stream]->codecpar);
            if (avcodec_open2(codec, decoder, nullptr) >= 0) {
                movie.Opened = true;
                movie.Codec = decoder->name;
                movie.FramesPerSecond = av_q2d(container->streams[stream]->avg_frame_rate);
                while (av_read_frame(container, packet) >= 0) {
                    if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                        receive();
                    av_packet_unref(packet);
                }
                avcodec_send_packet(codec, nullptr);
                receive();
            }
        }
    }
    if (!movie.Opened && movie.Problem.empty())
        movie.Problem = "no decodable video stream in " + path;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&container);
    return movie;
}
