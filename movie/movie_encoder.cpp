/*
 * Encodes a series of square pictures, and optionally a mono soundtrack, into a movie file through
 * FFmpeg's libraries. MovieEncoder::Open builds a State, whose Open picks the container, codec and
 * pixel format, opens the encoders and the file, and writes the header. Encode converts each
 * picture into one reused frame and sends it. EncodeSound queues samples and sends them one codec
 * frame at a time. Close drains both encoders, writes the trailer and closes the file. Drain moves
 * every ready packet, rescaled to its stream's time base, into the interleaving writer.
 */
#include "movie_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "chaos_model.h"
#include "frame_palette.h"

namespace {

// Turns an FFmpeg status code into text for the error messages below.
std::string Describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct Choice {
    const char* Container;
    const char* Codec;
    AVPixelFormat Pixels;
};

// Gif, and any value outside the listed cases, falls through to the gif codec with 8-bit palette
// frames.
Choice ChoiceFor(MovieFormat format)
{
    switch (format) {
    case MovieFormat::Mp4:
        return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
    case MovieFormat::Webm:
        return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P};
    case MovieFormat::Mkv:
        // The pictures' own bytes in another order: nothing is converted, so nothing is lost.
        return {"matroska", "ffv1", AV_PIX_FMT_BGR0};
    case MovieFormat::Gif:
        break;
    }
    return {"gif", "gif", AV_PIX_FMT_PAL8};
}

// Settings chosen so that encoding keeps up with the sweep on two cores while the picture's fine
// dots stay visible; the .mkv is lossless anyway. Empty when all were taken, else the refused one.
std::string Tune(MovieFormat format, AVCodecContext* codec)
{
    std::vector<std::pair<const char*, const char*>> options;
    switch (format) {
    case MovieFormat::Mp4:
        options = {{"preset", "veryfast"}, {"crf", "20"}};
        break;
    case MovieFormat::Webm:
        // b=0 together with crf puts VP9 in constant-quality mode, while realtime and cpu-used 8
        // favour speed.
        options = {{"b", "0"}, {"crf", "30"}, {"deadline", "realtime"}, {"cpu-used", "8"}, {"row-mt", "1"}};
        break;
    case MovieFormat::Mkv:
        // Version 3 cuts a picture into slices that the encoder's threads share.
        options = {{"level", "3"}, {"slices", "4"}};
        break;
    case MovieFormat::Gif:
        break;
    }
    // AV_OPT_SEARCH_CHILDREN lets encoder-private options such as crf reach the codec's private
    // context; the first option that is refused ends the loop.
    for (auto [name, value] : options)
        if (av_opt_set(codec, name, value, AV_OPT_SEARCH_CHILDREN) < 0)
            return std::string(name) + "=" + value;
    return {};
}

struct SoundChoice {
    const char* Codec;
    AVSampleFormat Samples;
};

// With one channel, planar and interleaved floats have the same layout, which lets SendSound copy
// floats straight into both the AAC and the Opus frame.
SoundChoice SoundChoiceFor(MovieFormat format)
{
    switch (format) {
    case MovieFormat::Mp4:
        return {"aac", AV_SAMPLE_FMT_FLTP};
    case MovieFormat::Webm:
        return {"libopus", AV_SAMPLE_FMT_FLT};
    case MovieFormat::Mkv:
        return {"flac", AV_SAMPLE_FMT_S16};
    case MovieFormat::Gif:
        break;
    }
    // No sound for GIF: OpenSound sees the null codec and reports MovieSoundtrackProblem.
    return {nullptr, AV_SAMPLE_FMT_NONE};
}

}  // namespace

// The sound stream of a movie with a soundtrack: samples gathered until the codec's frame is full.
struct SoundStream {
    AVCodecContext* Codec = nullptr;
    AVStream* Stream = nullptr;
    AVFrame* Frame = nullptr;
    // Mono samples not yet sent, kept across EncodeSound calls until a full codec frame is ready.
    std::vector<float> Pending;
    // Counted in samples, to match the sound codec's 1/rate time base.
    std::int64_t NextPts = 0;

    // The stream belongs to the container and is freed along with it, so only the frame and codec
    // context are freed here.
    ~SoundStream()
    {
        av_frame_free(&Frame);
        avcodec_free_context(&Codec);
    }
};

struct MovieEncoder::State {
    MovieFormat Format = MovieFormat::Mkv;
    AVFormatContext* Container = nullptr;
    AVCodecContext* Codec = nullptr;
    AVStream* Stream = nullptr;
    AVFrame* Frame = nullptr;
    AVPacket* Packet = nullptr;
    SwsContext* Scaler = nullptr;
    PalettedPicture Paletted;
    // Picture counter in the 1/fps time base, so each frame's pts is its index.
    std::int64_t NextPts = 0;
    // True from a successful avio_open until Close's avio_closep, so the destructor closes an
    // abandoned file exactly once.
    bool FileOpen = false;
    std::unique_ptr<SoundStream> Sound;

    ~State()
    {
        Sound.reset();
        sws_freeContext(Scaler);
        av_packet_free(&Packet);
        av_frame_free(&Frame);
        avcodec_free_context(&Codec);
        if (Container) {
            if (FileOpen)
                avio_closep(&Container->pb);
            avformat_free_context(Container);
        }
    }

    bool Open(const std::string& file, int fps, const std::string& comment, std::string& error);
    bool OpenSound(std::string& error);
    // Encodes the pending samples a codec frame at a time; at the end (`last`) the rest too.
    bool SendSound(bool last, std::string& error);
    // Writes every packet `codec` has ready into `stream`.
    bool Drain(AVCodecContext* codec, AVStream* stream, std::string& error);
    bool Fill(const TColor* pixels, std::string& error);
    // Sends `frame` (null to drain) and writes every packet the codec has ready.
    bool Send(AVFrame* frame, std::string& error);
};

bool MovieEncoder::State::Open(const std::string& file, int fps, const std::string& comment, std::string& error)
{
    const Choice choice = ChoiceFor(Format);
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.Codec);
    if (!codec) {
        error = std::string("this system's FFmpeg has no ") + choice.Codec + " encoder";
        return false;
    }
    int status = avformat_alloc_output_context2(&Container, nullptr, choice.Container, file.c_str());
    if (status < 0 || !Container) {
        error = std::string("this system's FFmpeg cannot write ") + choice.Container + " files";
        return false;
    }
    // No random identifiers and no date in the file: the same sweep makes the same movie, from
    // the window or the renderer, today or tomorrow.
    Container->flags |= AVFMT_FLAG_BITEXACT;
    Stream = avformat_new_stream(Container, nullptr);
    Codec = avcodec_alloc_context3(codec);
    Frame = av_frame_alloc();
    Packet = av_packet_alloc();
    // After a failed allocation the State destructor frees the others, since the av_*_free calls
    // accept null.
    if (!Stream || !Codec || !Frame || !Packet) {
        error = "out of memory";
        return false;
    }
    Codec->width = PictureSize;
    Codec->height = PictureSize;
    Codec->pix_fmt = choice.Pixels;
    // One tick per frame: at 30 fps a frame lasts 1/30 s.
    Codec->time_base = AVRational{1, fps};
    Codec->framerate = AVRational{fps, 1};
    // A thread_count of 0 lets the codec choose its own number of threads.
    Codec->thread_count = 0;
    if (choice.Pixels == AV_PIX_FMT_YUV420P) {
        // What swscale's default conversion produces, said in the stream so that players undo it.
        Codec->colorspace = AVCOL_SPC_SMPTE170M;
        Codec->color_primaries = AVCOL_PRI_SMPTE170M;
        Codec->color_trc = AVCOL_TRC_SMPTE170M;
        Codec->color_range = AVCOL_RANGE_MPEG;
    }
    // Containers that store codec headers once ask for them as extradata, and this flag has the
    // encoder put them there.
    if (Container->oformat->flags & AVFMT_GLOBALHEADER)
        Codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Options are set before avcodec_open2, which reads them when the encoder starts.
    if (std::string refused = Tune(Format, Codec); !refused.empty()) {
        error = std::string("the ") + choice.Codec + " encoder does not take " + refused;
        return false;
    }
    if ((status = avcodec_open2(Codec, codec, nullptr)) < 0) {
        error = std::string("cannot start the ") + choice.Codec + " encoder: " + Describe(status);
        return false;
    }
    // Copied after opening, once the encoder has filled in its extradata and final parameters.
    if ((status = avcodec_parameters_from_context(Stream->codecpar, Codec)) < 0) {
        error = "cannot describe the video stream: " + Describe(status);
        return false;
    }
    // avformat_write_header may still change the stream's time base, which is why Drain rescales
    // each packet from the codec's time base.
    Stream->time_base = Codec->time_base;
    Stream->avg_frame_rate = Codec->framerate;

    Frame->format = Codec->pix_fmt;
    Frame->width = PictureSize;
    Frame->height = PictureSize;
    // For PAL8 this also allocates the 1024-byte palette plane that Fill copies the 256 entries
    // into (data[1]).
    if ((status = av_frame_get_buffer(Frame, 0)) < 0) {
        error = "out of memory";
        return false;
    }
    if (choice.Pixels == AV_PIX_FMT_YUV420P) {
        // Same size in and out, so swscale changes only the colour format, from the pictures' rgb0
        // bytes to planar YUV.
        Scaler = sws_getContext(PictureSize, PictureSize, AV_PIX_FMT_RGB0, PictureSize, PictureSize, AV_PIX_FMT_YUV420P,
                                SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!Scaler) {
            error = "cannot convert the pictures to yuv420p";
            return false;
        }
    }

    // The sound stream must exist before avformat_write_header, so it is added here, after the
    // video stream, as stream 1.
    if (Sound && !OpenSound(error))
        return false;
    // Metadata must also be in place before the header is written.
    if (!comment.empty())
        av_dict_set(&Container->metadata, "comment", comment.c_str(), 0);
    if ((status = avio_open(&Container->pb, file.c_str(), AVIO_FLAG_WRITE)) < 0) {
        error = "cannot open " + file + ": " + Describe(status);
        return false;
    }
    // Set as soon as the file opens, so that a failing header still leaves the file for the
    // destructor to close.
    FileOpen = true;
    if ((status = avformat_write_header(Container, nullptr)) < 0) {
        error = "cannot write the movie's header: " + Describe(status);
        return false;
    }
    return true;
}

bool MovieEncoder::State::OpenSound(std::string& error)
{
    const SoundChoice choice = SoundChoiceFor(Format);
    const AVCodec* codec = choice.Codec ? avcodec_find_encoder_by_name(choice.Codec) : nullptr;
    if (!codec) {
        error = choice.Codec ? std::string("this system's FFmpeg has no ") + choice.Codec + " encoder"
                             : MovieSoundtrackProblem(Format);
        return false;
    }
    Sound->Stream = avformat_new_stream(Container, nullptr);
    Sound->Codec = avcodec_alloc_context3(codec);
    Sound->Frame = av_frame_alloc();
    if (!Sound->Stream || !Sound->Codec || !Sound->Frame) {
        error = "out of memory";
        return false;
    }
    // Each sound tick is one sample at this rate.
    const std::int32_t rate = MovieEncoder::SoundtrackRate(Format);
    Sound->Codec->sample_fmt = choice.Samples;
    Sound->Codec->sample_rate = rate;
    av_channel_layout_default(&Sound->Codec->ch_layout, 1);
    Sound->Codec->time_base = AVRational{1, rate};
    // FLAC is lossless and takes no bit rate; AAC and Opus get 128 kbit/s.
    if (Format != MovieFormat::Mkv)
        Sound->Codec->bit_rate = 128000;
    if (Container->oformat->flags & AVFMT_GLOBALHEADER)
        Sound->Codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int status = avcodec_open2(Sound->Codec, codec, nullptr);
    if (status < 0) {
        error = std::string("cannot start the ") + choice.Codec + " encoder: " + Describe(status);
        return false;
    }
    if ((status = avcodec_parameters_from_context(Sound->Stream->codecpar, Sound->Codec)) < 0) {
        error = "cannot describe the sound stream: " + Describe(status);
        return false;
    }
    Sound->Stream->time_base = Sound->Codec->time_base;
    return true;
}

bool MovieEncoder::State::SendSound(bool last, std::string& error)
{
    SoundStream& sound = *Sound;
    // Encoders with frame_size 0 or a variable frame size are fed 4096 samples at a time. Others
    // need exactly frame_size samples in every frame but the last: with AAC's 1024 and 2500
    // pending, two frames go out and 452 samples wait.
    const bool anySize =
        sound.Codec->frame_size == 0 || (sound.Codec->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    const std::size_t frameSize = anySize ? 4096 : std::size_t(sound.Codec->frame_size);
    std::size_t used = 0;
    // When `last` is set, the remainder goes out as one short final frame.
    while (sound.Pending.size() - used >= frameSize || (last && used < sound.Pending.size())) {
        const std::size_t count = std::min(frameSize, sound.Pending.size() - used);
        // Each frame is unreferenced and given a new buffer, because the encoder may still hold a
        // reference to the previous one.
        av_frame_unref(sound.Frame);
        sound.Frame->format = sound.Codec->sample_fmt;
        sound.Frame->sample_rate = sound.Codec->sample_rate;
        sound.Frame->nb_samples = int(count);
        int status = av_channel_layout_copy(&sound.Frame->ch_layout, &sound.Codec->ch_layout);
        if (status >= 0)
            status = av_frame_get_buffer(sound.Frame, 0);
        if (status < 0) {
            error = "out of memory";
            return false;
        }
        const float* from = sound.Pending.data() + used;
        if (sound.Codec->sample_fmt == AV_SAMPLE_FMT_S16) {
            auto* to = reinterpret_cast<std::int16_t*>(sound.Frame->data[0]);
            for (std::size_t i = 0; i < count; ++i)
                to[i] = std::int16_t(std::lround(std::clamp(from[i] * 32767.0f, -32768.0f, 32767.0f)));
        } else {
            std::memcpy(sound.Frame->data[0], from, count * sizeof(float));
        }
        sound.Frame->pts = sound.NextPts;
        sound.NextPts += std::int64_t(count);
        used += count;
        if ((status = avcodec_send_frame(sound.Codec, sound.Frame)) < 0) {
            error = "the sound encoder refused the samples: " + Describe(status);
            return false;
        }
        if (!Drain(sound.Codec, sound.Stream, error))
            return false;
    }
    // Sent samples are erased in one step after the loop rather than frame by frame.
    sound.Pending.erase(sound.Pending.begin(), sound.Pending.begin() + std::ptrdiff_t(used));
    return true;
}

bool MovieEncoder::State::Fill(const TColor* pixels, std::string& error)
{
    // The encoder may still reference the previous picture's buffer, so the frame gets a buffer of
    // its own before it is overwritten.
    int status = av_frame_make_writable(Frame);
    if (status < 0) {
        error = "out of memory";
        return false;
    }
    switch (Format) {
    case MovieFormat::Mp4:
    case MovieFormat::Webm: {
        // 0x00BBGGRR in memory order is R, G, B, unused: swscale's rgb0.
        const std::uint8_t* source[1] = {reinterpret_cast<const std::uint8_t*>(pixels)};
        const int stride[1] = {PictureSize * 4};
        sws_scale(Scaler, source, stride, 0, PictureSize, Frame->data, Frame->linesize);
        break;
    }
    case MovieFormat::Mkv:
        for (std::int32_t y = 0; y < PictureSize; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(Frame->data[0] + std::ptrdiff_t(y) * Frame->linesize[0]);
            const TColor* from = pixels + std::ptrdiff_t(y) * PictureSize;
            for (std::int32_t x = 0; x < PictureSize; ++x) {
                // bgr0 is B, G, R, unused in memory: 0x00RRGGBB as a little-endian word.
                const TColor c = from[x];
                // For TColor 0x00BBGGRR, green stays in place, red moves to bits 16–23 and blue to
                // bits 0–7, giving 0x00RRGGBB.
                row[x] = (c & 0x00FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
            }
        }
        break;
    case MovieFormat::Gif:
        // Each picture gets a palette made from its own colours.
        ToPalette(pixels, CellCount, Paletted);
        // Rows are copied one at a time because the frame's linesize may be larger than a row of
        // PictureSize indices.
        for (std::int32_t y = 0; y < PictureSize; ++y)
            std::memcpy(Frame->data[0] + std::ptrdiff_t(y) * Frame->linesize[0],
                        Paletted.Indices.data() + std::ptrdiff_t(y) * PictureSize, PictureSize);
        std::memcpy(Frame->data[1], Paletted.Palette.data(), sizeof Paletted.Palette);
        break;
    }
    Frame->pts = NextPts++;
    return true;
}

bool MovieEncoder::State::Send(AVFrame* frame, std::string& error)
{
    // A null frame puts the encoder into draining mode, and Drain then collects the delayed
    // packets until AVERROR_EOF.
    int status = avcodec_send_frame(Codec, frame);
    if (status < 0) {
        error = "the encoder refused a picture: " + Describe(status);
        return false;
    }
    return Drain(Codec, Stream, error);
}

bool MovieEncoder::State::Drain(AVCodecContext* codec, AVStream* stream, std::string& error)
{
    int status = 0;
    // Packet is shared by the video and sound encoders; av_interleaved_write_frame takes its data
    // and leaves it empty for the next receive.
    while ((status = avcodec_receive_packet(codec, Packet)) >= 0) {
        av_packet_rescale_ts(Packet, codec->time_base, stream->time_base);
        Packet->stream_index = stream->index;
        status = av_interleaved_write_frame(Container, Packet);
        if (status < 0) {
            error = "cannot write the movie: " + Describe(status);
            return false;
        }
    }
    // EAGAIN means the encoder needs more input and EOF means it is fully drained; either one ends
    // the loop without an error.
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
        error = "the encoder failed: " + Describe(status);
        return false;
    }
    return true;
}

MovieEncoder::MovieEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}

MovieEncoder::~MovieEncoder() = default;

std::int32_t MovieEncoder::SoundtrackRate(MovieFormat format)
{
    // Opus accepts 48000 Hz but not 44100 Hz.
    return format == MovieFormat::Webm ? 48000 : 44100;
}

std::unique_ptr<MovieEncoder> MovieEncoder::Open(const std::string& file, MovieFormat format, int fps,
                                                 const std::string& comment, std::string& error, bool soundtrack)
{
    // The libraries' notes (the x264 banner, codec details) are not for the user's terminal;
    // their errors come back as status codes and reach the user in our messages.
    av_log_set_level(AV_LOG_ERROR);
    // The SoundStream is created before State::Open, which checks for it to decide whether to open
    // a sound encoder.
    auto state = std::make_unique<State>();
    state->Format = format;
    if (soundtrack)
        state->Sound = std::make_unique<SoundStream>();
    // On failure the State destructor frees whatever was opened, and closes the file if avio_open
    // had succeeded.
    if (!state->Open(file, fps, comment, error))
        return nullptr;
    return std::unique_ptr<MovieEncoder>(new MovieEncoder(std::move(state)));
}

bool MovieEncoder::Encode(const TColor* pixels, std::string& error)
{
    return state_->Fill(pixels, error) && state_->Send(state_->Frame, error);
}

bool MovieEncoder::EncodeSound(const float* samples, std::int64_t count, std::string& error)
{
    if (!state_->Sound) {
        error = "the movie has no soundtrack";
        return false;
    }
    // The samples are appended as mono audio; anything short of a codec frame waits for the next
    // call or for Close.
    state_->Sound->Pending.insert(state_->Sound->Pending.end(), samples, samples + count);
    return state_->SendSound(false, error);
}

bool MovieEncoder::Close(std::string& error)
{
    // Video is drained first, and the interleaving writer holds packets back so that the two
    // streams stay in order.
    if (!state_->Send(nullptr, error))
        return false;
    if (state_->Sound) {
        // Sends the leftover samples as a short frame, then a null frame to drain the sound
        // encoder; AVERROR_EOF means it was already drained.
        if (!state_->SendSound(true, error))
            return false;
        const int status = avcodec_send_frame(state_->Sound->Codec, nullptr);
        if (status < 0 && status != AVERROR_EOF) {
            error = "the sound encoder failed: " + Describe(status);
            return false;
        }
        if (!state_->Drain(state_->Sound->Codec, state_->Sound->Stream, error))
            return false;
    }
    // av_write_trailer flushes the interleaving queue and finishes the container.
    int status = av_write_trailer(state_->Container);
    if (status < 0) {
        error = "cannot complete the movie: " + Describe(status);
        return false;
    }
    // Cleared before closing, so the destructor never closes the file a second time, even if
    // avio_closep reports an error.
    state_->FileOpen = false;
    if ((status = avio_closep(&state_->Container->pb)) < 0) {
        error = "cannot complete the movie: " + Describe(status);
        return false;
    }
    return true;
}
