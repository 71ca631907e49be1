/*
 * Decodes movie and sound files with libavformat and libavcodec so tests can inspect what was
 * written. DecodeMovie opens the container, picks the best video stream and feeds its packets to a
 * decoder. It counts every frame and keeps a picture only when Keep can read the pixel format
 * directly. It also records the comment metadata, codec name, frame rate and a problem text on
 * failure. DecodeSound does the same for the best audio stream, collecting one float per sample
 * from the first channel. Both flush the decoder with a null packet before freeing everything.
 */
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
    // Sized before the format is checked; on an unsupported format the partly filled picture is
    // returned with false and the caller drops it.
    picture.resize(std::size_t(frame->width) * std::size_t(frame->height));
    for (int y = 0; y < frame->height; ++y) {
        // Rows are addressed by linesize, which can exceed the visible width because of padding.
        const std::uint8_t* row = frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0];
        for (int x = 0; x < frame->width; ++x) {
            std::uint8_t r, g, b;
            if (frame->format == AV_PIX_FMT_BGR0 || frame->format == AV_PIX_FMT_BGRA) {
                // Byte order in memory is blue, green, red, then an unused or alpha byte, which is
                // ignored.
                b = row[4 * x];
                g = row[4 * x + 1];
                r = row[4 * x + 2];
            } else if (frame->format == AV_PIX_FMT_PAL8) {
                // data[1] holds the palette as 32-bit entries with red, green and blue in the low
                // three bytes; row[x] is the index.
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
    // Drains every frame the decoder has ready. Each one counts toward FrameCount even when Keep
    // refuses it, so FrameCount can exceed Pictures.size(). Width and Height are those of the last
    // frame.
    auto receive = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            ++movie.FrameCount;
            movie.Width = frame->width;
            movie.Height = frame->height;
            std::vector<TColor> picture;
            if (Keep(frame, picture))
                movie.Pictures.push_back(std::move(picture));
            // Releases the frame's buffers so the same AVFrame can receive the next one.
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
                    // Packets of other streams, and packets the decoder refuses, are dropped
                    // without decoding.
                    if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                        receive();
                    av_packet_unref(packet);
                }
                // A null packet puts the decoder into draining mode, and the following receive
                // collects frames it was still holding back.
                avcodec_send_packet(codec, nullptr);
                receive();
            }
        }
    }
    // Two problem texts are possible: "cannot open" from the early return, or this one for any
    // later failure.
    if (!movie.Opened && movie.Problem.empty())
        movie.Problem = "no decodable video stream in " + path;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&container);
    return movie;
}

// Reports no problem text: on any failure the default-initialised sound comes back, possibly with
// Codec and rates still empty.
DecodedSound DecodeSound(const std::string& path)
{
    DecodedSound sound;
    AVFormatContext* container = nullptr;
    if (avformat_open_input(&container, path.c_str(), nullptr, nullptr) < 0)
        return sound;
    // Its result is ignored; the stream search goes ahead regardless.
    avformat_find_stream_info(container, nullptr);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(container, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index >= 0 && codec) {
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, container->streams[index]->codecpar);
        if (avcodec_open2(decoder, codec, nullptr) >= 0) {
            sound.Codec = codec->name;
            sound.Rate = decoder->sample_rate;
            sound.Channels = decoder->ch_layout.nb_channels;
            AVPacket* packet = av_packet_alloc();
            AVFrame* frame = av_frame_alloc();
            const auto take = [&] {
                while (avcodec_receive_frame(decoder, frame) >= 0) {
                    for (int i = 0; i < frame->nb_samples; ++i) {
                        float value = 0;
                        switch (frame->format) {
                        case AV_SAMPLE_FMT_FLTP:
                        case AV_SAMPLE_FMT_FLT:
                            // Interleaved FLT strides by the channel count, while planar FLTP
                            // reads plane 0 at stride 1; with stereo FLT, sample 3 is read at
                            // index 6.
                            value = reinterpret_cast<const float*>(
                                frame->data[0])[i * (frame->format == AV_SAMPLE_FMT_FLT ? sound.Channels : 1)];
                            break;
                        case AV_SAMPLE_FMT_S16:
                            // Dividing by 32767 maps 32767 to 1.0, and -32768 to slightly below
                            // -1.0.
                            value =
                                reinterpret_cast<const std::int16_t*>(frame->data[0])[i * sound.Channels] / 32767.0f;
                            break;
                        // Other formats push 0 for each sample, so Samples still grows by
                        // nb_samples per frame.
                        default:
                            break;
                        }
                        sound.Samples.push_back(value);
                    }
                }
            };
            while (av_read_frame(container, packet) >= 0) {
                if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
                    take();
                av_packet_unref(packet);
            }
            // Flushes the decoder so its last buffered samples are taken too.
            avcodec_send_packet(decoder, nullptr);
            take();
            av_frame_free(&frame);
            av_packet_free(&packet);
        }
        // Freed even when opening the decoder failed, because the context was allocated before the
        // attempt.
        avcodec_free_context(&decoder);
    }
    avformat_close_input(&container);
    return sound;
}
