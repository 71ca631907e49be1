#include "audio_output.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "library_chatter.h"

namespace {

int StreamCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags, void* self)
{
    static_cast<AudioOutput*>(self)->Fill(static_cast<float*>(output), std::int32_t(frames));
    return paContinue;
}

// Rates to ask for, in order. The synthesizer is built for the rate the stream gets, so any of
// them works; 44.1 kHz first because it is what the SoundFonts were sampled at.
constexpr double Rates[] = {44100.0, 48000.0};

}  // namespace

AudioOutput& AudioOutput::Instance()
{
    // Never destroyed: the audio thread may still call into it while the process exits.
    static auto* output = new AudioOutput;
    return *output;
}

bool AudioOutput::Open()
{
    std::lock_guard lock(openMutex_);
    if (openTried_)
        return running_.load();
    openTried_ = true;

    SilenceAudioLibraryChatter();
    if (Pa_Initialize() != paNoError)
        return false;
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (info == nullptr) {
        Pa_Terminate();
        return false;
    }
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = 2;
    parameters.sampleFormat = paFloat32;
    parameters.suggestedLatency = info->defaultLowOutputLatency;
    for (const double rate : Rates) {
        PaStream* stream = nullptr;
        if (Pa_OpenStream(&stream, nullptr, &parameters, rate, paFramesPerBufferUnspecified, paNoFlag,
                          StreamCallback, this) != paNoError)
            continue;
        if (Pa_StartStream(stream) != paNoError) {
            Pa_CloseStream(stream);
            continue;
        }
        stream_ = stream;
        sampleRate_.store(std::int32_t(rate), std::memory_order_release);
        running_.store(true, std::memory_order_release);
        std::atexit(AbortAtExit);
        return true;
    }
    Pa_Terminate();
    return false;
}

void AudioOutput::OpenInBackground()
{
    if (backgroundStarted_.exchange(true))
        return;
    std::thread([this] { Open(); }).detach();
}

void AudioOutput::AbortAtExit()
{
    // The program never closes its output, but the audio thread must stop before the libraries
    // it calls into are torn down. If the stream is being opened right now, leave it alone.
    AudioOutput& output = Instance();
    std::unique_lock lock(output.openMutex_, std::try_to_lock);
    if (lock.owns_lock() && output.stream_ != nullptr) {
        output.running_.store(false);
        Pa_AbortStream(output.stream_);
    }
}

void AudioOutput::Attach(AudioSource* source) { source_.store(source); }

void AudioOutput::Detach(AudioSource* source)
{
    AudioSource* expected = source;
    source_.compare_exchange_strong(expected, nullptr);
    // Sequentially consistent with Fill: once source_ is null here, a callback that still saw the
    // old source has raised rendering_ before reading it, so this wait covers it.
    while (rendering_.load())
        std::this_thread::yield();
}

void AudioOutput::Fill(float* stereo, std::int32_t frames)
{
    rendering_.store(true);
    if (AudioSource* source = source_.load())
        source->Render(stereo, frames);
    else
        std::fill(stereo, stereo + 2 * std::int64_t(frames), 0.0f);
    rendering_.store(false);

    const std::uint64_t request = toneRequest_.load(std::memory_order_acquire);
    if (request != toneServing_) {
        toneServing_ = request;
        toneServingFrequency_ = toneFrequency_.load(std::memory_order_relaxed);
        toneServingFrames_ = toneFrames_.load(std::memory_order_relaxed);
        tonePosition_ = 0;
    }
    if (toneDone_.load(std::memory_order_relaxed) == toneServing_)
        return;
    const std::int32_t rate = sampleRate_.load(std::memory_order_relaxed);
    for (std::int32_t i = 0; i < frames && tonePosition_ < toneServingFrames_; ++i, ++tonePosition_) {
        const float sample = ToneSample(tonePosition_, toneServingFrequency_, rate);
        stereo[2 * i] += sample;
        stereo[2 * i + 1] += sample;
    }
    if (tonePosition_ >= toneServingFrames_)
        toneDone_.store(toneServing_, std::memory_order_release);
}

bool AudioOutput::PlayTone(std::int32_t frequencyHz, std::int32_t durationMs)
{
    if (!IsRunning())
        return false;
    toneFrequency_.store(frequencyHz, std::memory_order_relaxed);
    toneFrames_.store(ToneFrameCount(durationMs, SampleRate()), std::memory_order_relaxed);
    const std::uint64_t request = toneRequest_.fetch_add(1, std::memory_order_release) + 1;
    // A stalled stream must not hang the window: give up a second after the tone should be over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(durationMs) +
                          std::chrono::seconds(1);
    while (toneDone_.load(std::memory_order_acquire) != request) {
        if (std::chrono::steady_clock::now() > deadline || !IsRunning())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
