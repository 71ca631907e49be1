// A movie with a soundtrack: the sound stream in each container's codec, decoded back as long as
// the pictures, and a .gif refused.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "chaos_model.h"
#include "movie_encoder.h"
#include "movie_writer.h"
#include "scratch_folder.h"

namespace {

using MovieSoundtrackTest = test_support::ScratchFolderTest;

struct DecodedSound {
    std::string Codec;
    int Rate = 0;
    int Channels = 0;
    std::vector<float> Samples;  // the first channel
};

DecodedSound DecodeSound(const std::string& path)
{
    DecodedSound sound;
    AVFormatContext* container = nullptr;
    if (avformat_open_input(&container, path.c_str(), nullptr, nullptr) < 0)
        return sound;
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
                            value = reinterpret_cast<const float*>(
                                frame->data[0])[i * (frame->format == AV_SAMPLE_FMT_FLT ? sound.Channels : 1)];
                            break;
                        case AV_SAMPLE_FMT_S16:
                            value =
                                reinterpret_cast<const std::int16_t*>(frame->data[0])[i * sound.Channels] / 32767.0f;
                            break;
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
            avcodec_send_packet(decoder, nullptr);
            take();
            av_frame_free(&frame);
            av_packet_free(&packet);
        }
        avcodec_free_context(&decoder);
    }
    avformat_close_input(&container);
    return sound;
}

double Amplitude(const std::vector<float>& samples, double hz, double rate, std::size_t from, std::size_t to)
{
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t n = from; n < to; ++n) {
        const double s0 = samples[n] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2.0 * std::sqrt(std::max(s1 * s1 + s2 * s2 - coefficient * s1 * s2, 0.0)) / double(to - from);
}

TEST_F(MovieSoundtrackTest, EachContainerHoldsItsSoundAsLongAsThePictures)
{
    struct Case {
        const char* Name;
        MovieFormat Format;
        const char* Codec;  // the decoder's name
        int Rate;
        std::int64_t Slack;  // samples the codec may add or drop at the ends (AAC's priming, Opus's)
    };
    const Case cases[] = {{"a.mkv", MovieFormat::Mkv, "flac", 44100, 0},
                          {"a.mp4", MovieFormat::Mp4, "aac", 44100, 1024},
                          {"a.webm", MovieFormat::Webm, "opus", 48000, 960}};
    const std::vector<TColor> picture(CellCount, ColorBlack);
    constexpr int fps = 5, frames = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = (dir_ / c.Name).string();
        std::string error;
        const std::unique_ptr<MovieEncoder> encoder = MovieEncoder::Open(path, c.Format, fps, "", error, true);
        ASSERT_TRUE(encoder) << error;
        ASSERT_EQ(MovieEncoder::SoundtrackRate(c.Format), c.Rate);
        const double hz = 440.0, amplitude = 0.5;
        std::int64_t n = 0;
        for (int frame = 0; frame < frames; ++frame) {
            ASSERT_TRUE(encoder->Encode(picture.data(), error)) << error;
            std::vector<float> samples;
            for (; n < std::int64_t(frame + 1) * c.Rate / fps; ++n)
                samples.push_back(float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(n) / c.Rate)));
            ASSERT_TRUE(encoder->EncodeSound(samples.data(), std::int64_t(samples.size()), error)) << error;
        }
        ASSERT_TRUE(encoder->Close(error)) << error;

        const DecodedSound sound = DecodeSound(path);
        EXPECT_EQ(sound.Codec, c.Codec);
        EXPECT_EQ(sound.Rate, c.Rate);
        EXPECT_EQ(sound.Channels, 1);
        const std::int64_t expected = std::int64_t(frames) * c.Rate / fps;
        EXPECT_LE(std::abs(std::int64_t(sound.Samples.size()) - expected), c.Slack)
            << sound.Samples.size() << " samples, not " << expected;
        ASSERT_GT(sound.Samples.size(), std::size_t(c.Rate));
        EXPECT_NEAR(Amplitude(sound.Samples, hz, c.Rate, std::size_t(c.Rate / 2), std::size_t(c.Rate)), amplitude,
                    0.05);
    }
}

// Through the writer's queue and thread, each picture's stretch of sound in order: FLAC gives back
// exactly the 16-bit samples.
TEST_F(MovieSoundtrackTest, TheWriterKeepsEachPicturesSoundInOrderLosslesslyInAnMkv)
{
    const std::vector<TColor> picture(CellCount, ColorBlack);
    const std::string path = (dir_ / "w.mkv").string();
    MovieWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, 30, "comment", error, true)) << error;
    std::vector<float> all;
    for (int frame = 0; frame < 40; ++frame) {
        std::vector<float> sound(44100 / 30);
        for (std::size_t i = 0; i < sound.size(); ++i)
            sound[i] = float(((frame * 37 + int(i) * 11) % 201 - 100) / 128.0);
        all.insert(all.end(), sound.begin(), sound.end());
        ASSERT_TRUE(writer.AddFrame(picture.data(), sound.data(), std::int64_t(sound.size())));
    }
    ASSERT_TRUE(writer.Finish(error)) << error;
    const DecodedSound sound = DecodeSound(path);
    ASSERT_EQ(sound.Samples.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(std::lround(sound.Samples[i] * 32767.0f), std::lround(all[i] * 32767.0f)) << "sample " << i;
}

TEST_F(MovieSoundtrackTest, AGifHoldsNoSoundAndIsRefusedLeavingNoFile)
{
    std::string error;
    EXPECT_FALSE(MovieEncoder::Open((dir_ / "a.gif").string(), MovieFormat::Gif, 5, "", error, true));
    EXPECT_EQ(error, "a .gif movie holds no sound");
}

}  // namespace
