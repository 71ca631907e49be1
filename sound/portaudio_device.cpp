#include "portaudio_device.h"

#include <portaudio.h>

#include <atomic>
#include <chrono>

#include "library_chatter.h"

namespace {

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What PortAudio hands to the callbacks of one stream.
struct StreamContext {
    AudioStreamClient* Client;
    std::atomic<std::int64_t> LastCallbackNs{NowNs()};
};

int StreamCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags, void* data)
{
    auto* context = static_cast<StreamContext*>(data);
    context->LastCallbackNs.store(NowNs(), std::memory_order_relaxed);
    const bool more = context->Client->Fill(static_cast<float*>(output), std::int32_t(frames));
    return more ? paContinue : paAbort;
}

void StreamFinished(void* data)
{
    static_cast<StreamContext*>(data)->Client->Finished();
}

class PortAudioDevice;

class PortAudioStream final : public AudioStream {
public:
    PortAudioStream(PortAudioDevice& device, PaStream* stream, std::unique_ptr<StreamContext> context,
                    std::int32_t sampleRate, bool onJack)
        : device_(device), stream_(stream), context_(std::move(context)), sampleRate_(sampleRate), onJack_(onJack)
    {}
    ~PortAudioStream() override;
    std::int32_t SampleRate() const override { return sampleRate_; }

private:
    PortAudioDevice& device_;
    PaStream* const stream_;
    std::unique_ptr<StreamContext> context_;
    const std::int32_t sampleRate_;
    const bool onJack_;
};

class PortAudioDevice final : public AudioDevice {
public:
    std::unique_ptr<AudioStream> Open(AudioStreamClient& client, std::span<const std::int32_t> rates) override
    {
        if (wedged_)
            return nullptr;
        // PortAudio lists the outputs only when it starts, and a restarted audio server is a new
        // output: every attempt starts the library afresh.
        if (initialized_)
            Pa_Terminate();
        SilenceAudioLibraryChatter();
        initialized_ = Pa_Initialize() == paNoError;
        if (!initialized_)
            return nullptr;
        const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
        const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
        if (info == nullptr)
            return nullptr;
        const PaHostApiInfo* hostApi = Pa_GetHostApiInfo(info->hostApi);
        const bool onJack = hostApi != nullptr && hostApi->type == paJACK;
        PaStreamParameters parameters{};
        parameters.device = device;
        parameters.channelCount = 2;
        parameters.sampleFormat = paFloat32;
        parameters.suggestedLatency = info->defaultLowOutputLatency;
        for (const std::int32_t rate : rates) {
            auto context = std::make_unique<StreamContext>();
            context->Client = &client;
            PaStream* stream = nullptr;
            if (Pa_OpenStream(&stream, nullptr, &parameters, double(rate), paFramesPerBufferUnspecified, paNoFlag,
                              StreamCallback, context.get()) != paNoError)
                continue;
            client.Starting(rate);
            if (Pa_SetStreamFinishedCallback(stream, StreamFinished) != paNoError ||
                Pa_StartStream(stream) != paNoError) {
                Pa_CloseStream(stream);
                continue;
            }
            return std::make_unique<PortAudioStream>(*this, stream, std::move(context), rate, onJack);
        }
        return nullptr;
    }

    // PortAudio's JACK back end cannot let go of a stream whose server has gone: stopping it waits
    // ten minutes for the server's answer, and shutting the library down afterwards fails an
    // assertion inside it that ends the process. Such a stream is left as it is, and with it the
    // library: there is no output for the rest of the run.
    void GiveUpTheLibrary() { wedged_ = true; }

private:
    bool initialized_ = false;
    bool wedged_ = false;
};

PortAudioStream::~PortAudioStream()
{
    if (onJack_) {
        // A stream whose callbacks still come stops at once; one whose server is gone never does.
        const bool served = Pa_IsStreamActive(stream_) == 1 &&
                            NowNs() - context_->LastCallbackNs.load(std::memory_order_relaxed) < 500'000'000;
        if (!served) {
            device_.GiveUpTheLibrary();
            context_.release();  // PortAudio keeps pointing at it
            return;
        }
    }
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
}

}  // namespace

std::unique_ptr<AudioDevice> PortAudioDefaultOutput()
{
    return std::make_unique<PortAudioDevice>();
}
